#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"

namespace quor::platform {
class AlertController;
class AuthenticationContext;
class Image;
class ViewController;
}  // namespace quor::platform

namespace quor {

class QLocale;
class QuorCheckoutButtonDelegate;
class QuorLibraryDelegate;

// The checkout-session controller as the layers below the session reach it: what the services,
// the UI layer and the screens ask of it. `QSDKManager` (session/) implements it. The statics
// marked "session layer" are declared here and defined there, so every layer reaches the one
// controller, made on first use as before, without including a header of the session layer.
class QSessionController {
 public:
  using CloseCompletion = std::function<void()>;
  // The success block receives the context whose evaluation passed: the only key to the stored
  // refresh token, spent by one read.
  using BiometricSuccess = std::function<void(const platform::AuthenticationContext& context)>;
  using BiometricFailure = std::function<void(const platform::Error& error)>;

  // Session status values. A password reset whose code was asked for is in progress but signed
  // in to nothing: it starts no inactivity monitor and counts as no active session.
  static constexpr std::int32_t kStatusNone = 0, kStatusActive = 1, kStatusSignedOut = 2, kStatusClosed = 3,
                                kStatusResetInProgress = 4;

  virtual ~QSessionController() = default;

  // --- the one instance (session layer: session/QSDKManager.cpp)
  static std::shared_ptr<QSessionController> sharedInstance();
  // The current session controller, without creating one.
  static std::shared_ptr<QSessionController> existingInstance();

  // --- device facts and the merchant key: no session state
  // The merchant API key of the session record's payment information.
  static std::optional<std::string> getMerchantAPIKey();
  static bool isIPad();
  static bool isRetina();
  static double sdkWindowWidth();
  static double sdkWindowHeight();

  // --- class operations of the session controller (session layer: they run QSDKManager's own)
  static void updateVisitIDIfNeeded();
  static void logFBEvent(const std::string& eventName);
  static void logGoogleAdTrackingEventForCategory(const std::string& eventName);

  // --- presentation
  virtual void modifyNavBarForSandbox() = 0;
  virtual double sdkNavBarHeight() const = 0;
  virtual double keyBoardCorrectionForiPad() const = 0;
  virtual void adjustGUIForNonRomanLanguageIfApplicable() = 0;
  virtual std::optional<std::string> getRememberedUserName() const = 0;
  virtual std::vector<std::shared_ptr<QLocale>> acceptedShippingLocales() const = 0;
  virtual std::vector<std::shared_ptr<QLocale>> acceptedBillingLocales() const = 0;

  // --- status, endings and errors
  virtual std::int32_t currentSDKStatus() const = 0;
  virtual void setCurrentSDKStatus(std::int32_t status) = 0;
  virtual void closeSDKWithCompletionHandler(CloseCompletion completion) = 0;
  // The close of an open checkout that an error ended: once it has closed, the merchant's delegate
  // hears checkoutFailedWithError with that error. A checkout already closing, or none open, only
  // closes (the merchant heard of its ending already, or there was none to hear of).
  virtual void closeSDKWithError(const platform::Error& error) = 0;
  virtual void cancelCheckout() = 0;
  virtual void logoutAndGoToSignIn() = 0;
  virtual void kickUserToSignIn() = 0;
  virtual void handleError(const std::optional<platform::Error>& error) = 0;

  // --- biometric sign-in
  virtual void setUpBiometricAuthenticationWithSuccess(BiometricSuccess success, BiometricFailure failure) = 0;
  virtual void showTouchIDAlert(const std::shared_ptr<platform::ViewController>& presenter,
                                std::function<void()> completion) = 0;

  // --- properties
  virtual bool suppressTouchIDLogin() const = 0;
  virtual void setSuppressTouchIDLogin(bool v) = 0;
  virtual bool shouldShowTouchIdPrompt() const = 0;
  virtual void setShouldShowTouchIdPrompt(bool v) = 0;
  virtual bool sdkPresented() const = 0;
  virtual bool oAuthFlowEnabled() const = 0;
  virtual void setOAuthFlowEnabled(bool v) = 0;
  virtual bool restrictedAccess() const = 0;
  virtual void setRestrictedAccess(bool v) = 0;
  virtual std::int32_t currentMerchantAPIStatus() const = 0;
  virtual std::weak_ptr<QuorCheckoutButtonDelegate> checkoutButtonDelegate() const = 0;
  virtual void setTimeOfSignUpScreenLoad(std::optional<double> v) = 0;
  virtual const std::optional<std::string>& merchantHeaderURL() const = 0;
  virtual std::shared_ptr<platform::Image> merchantHeaderImage() const = 0;
  virtual std::weak_ptr<QuorLibraryDelegate> quorLibrarydelegate() const = 0;
  virtual std::int64_t quorButtonType() const = 0;
  virtual void setSharedAlertController(std::shared_ptr<platform::AlertController> v) = 0;
  virtual void setCardArtBaseFileName(std::optional<std::string> v) = 0;
};

}  // namespace quor
