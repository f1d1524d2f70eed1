#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"
#include "platform/base/Geometry.h"
#include "platform/ui/GestureRecognizer.h"
#include "records/QSessionController.h"

namespace quor::platform {
template <typename T>
class SingletonSlot;
class ActionSheet;
class AuthenticationContext;
class AlertController;
class AlertView;
class Image;
class View;
class ViewController;
}  // namespace quor::platform

namespace quor {

class QChallengeInfo;
class QLocalSessionMonitor;
class QLocale;
class QNavigationController;
class QViewController;
class QuorCheckoutButtonDelegate;
class QuorLibraryDelegate;

// The checkout-session controller: owns the checkout's navigation stack, the session flags and
// the one alert on screen; starts, presents, watches and ends a checkout and shows every error
// the screens hand it. One exists at a time; a close replaces it with a fresh one. The layers
// below the session reach it through QSessionController (its status values, device facts and the
// merchant key are declared there).
class QSDKManager : public std::enable_shared_from_this<QSDKManager>,
                    public platform::GestureRecognizerDelegate,
                    public QSessionController {
 public:
  using MerchantStatusCompletion = std::function<void(std::int32_t status, std::optional<platform::Error> error)>;

  static constexpr const char* kNotificationLogout = "NotificationLogout";
  static constexpr std::int64_t kSandboxBannerTag = 10001;

  // --- the one instance
  static std::shared_ptr<QSDKManager> sharedInstance();
  static bool hasInstance();
  // The current session controller, without creating one.
  static std::shared_ptr<QSDKManager> existingInstance();
  // Replaces the session controller with a fresh one; only the merchant banner image carries over.
  static void selfDestruct();
  static void updateVisitIDIfNeeded();

  QSDKManager();
  ~QSDKManager() override;

  // --- start and presentation
  void loadInitialViewController();
  void modifyNavBarForSandbox() override;
  std::shared_ptr<platform::ViewController> fetchBaseViewControllerForSDK();
  void presentViewControllerandObservers();
  void applicationWillResignActive();
  void applicationDidBecomeActive();
  void applicationWillEnterForeground();
  void applicationDidEnterBackground() {}
  void applicationWillTerminate() {}
  double sdkNavBarHeight() const override;
  double keyBoardCorrectionForiPad() const override;
  void adjustGUIForNonRomanLanguageIfApplicable() override;
  std::optional<std::string> getRememberedUserName() const override;
  // The supported locales whose country the merchant configuration accepts for shipping, or for
  // billing (none while the configuration names no list).
  std::vector<std::shared_ptr<QLocale>> acceptedShippingLocales() const override;
  std::vector<std::shared_ptr<QLocale>> acceptedBillingLocales() const override;

  // --- status and endings
  void setCurrentSDKStatus(std::int32_t status) override;
  std::int32_t currentSDKStatus() const override { return currentSDKStatus_; }
  // The touch recogniser's question: extends the session and never takes the touch.
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                           const platform::Touch& touch) override;
  void gestureNoOp() {}
  void sessionExpire();
  void cancelIntentIfApplicableWithCompletionHandler(std::function<void()> completion);
  void closeSDKWithCompletionHandler(CloseCompletion completion) override;
  void closeSDKWithError(const platform::Error& error) override;
  void cancelCheckout() override;
  void logoutAndGoToSignIn() override;
  void kickUserToSignIn() override;
  void perishManagers();
  void resignSelfFromAnyDelegation();
  void dismissSharedAlertView();
  void dismissSharedActionSheet();
  void dismissSharedAlertController();
  // The central presenter's last alert (stored as the shared alert or not), when still up.
  void dismissPresenterAlert();

  // --- errors
  void handleError(const std::optional<platform::Error>& error) override;

  // --- merchant status: asks the service whether the merchant is active (100 to 105 and an error);
  // a check installed with setMerchantStatusCheck answers instead (tests).
  void checkForMerchantConfigurationAndRenderCheckoutButton(MerchantStatusCompletion completion);
  void setMerchantStatusCheck(std::function<void(MerchantStatusCompletion)> check) {
    merchantStatusCheck_ = std::move(check);
  }

  // --- crash capture and device-information upload (QSDKManagerCrashReporting.cpp)
  using CrashReportCompletion =
      std::function<void(bool success, std::optional<platform::Error> error, nlohmann::json answer)>;
  // The crash marker: the merchant API key current at the crash.
  void storeCrashReportInKeyChain(const std::optional<std::string>& value);
  void resetKeyChainListForCrashReporting();
  // (NO, none) for an empty marker; (YES, the marker) otherwise, an absent one included.
  void hasSDKCrashedPreviously(const std::function<void(bool, std::optional<std::string>)>& completion);
  // Sends the previous crash's report once; success removes the marker and the record.
  static void handlePreviousCrash();
  // The stored crash record, or none when there is no readable file.
  static std::optional<nlohmann::json> updateCrashLogsToServer();
  static void appCrashedPreviouslyAndReportToServer(const nlohmann::json& crashReport);
  static void crashReportWithCompletion(CrashReportCompletion completion, const nlohmann::json& crashReport);
  static void removeCrashlogsFile();
  static void createDeviceInfoAndSentToServer();
  static void createDevice(std::function<void(std::optional<platform::Error>)> completion);

  // --- conversion events, QSDKManagerAdEvents.cpp (fire and forget; nothing with non-essential cookies refused)
  // The host app's analytics class gets "logEvent:" on the next turn, unless the merchant's
  // delegate switches it off; the ad ping follows in every case.
  static void logFBEvent(const std::string& eventName);
  // The ad ping alone: only for a country with a source identifier and a known event name.
  static void logGoogleAdTrackingEventForCategory(const std::string& eventName);
  // The ad service's category for an event name, none for a name it does not count.
  static std::optional<std::string> googleAdTrackingCategoryForEvent(const std::string& eventName);

  // --- properties
  bool suppressTouchIDLogin() const override { return suppressTouchIDLogin_; }
  void setSuppressTouchIDLogin(bool v) override { suppressTouchIDLogin_ = v; }
  bool shouldShowTouchIdPrompt() const override { return shouldShowTouchIdPrompt_; }
  void setShouldShowTouchIdPrompt(bool v) override { shouldShowTouchIdPrompt_ = v; }
  bool sdkPresented() const override { return sdkPresented_; }
  void setSdkPresented(bool v) { sdkPresented_ = v; }
  bool oAuthFlowEnabled() const override { return oAuthFlowEnabled_; }
  void setOAuthFlowEnabled(bool v) override { oAuthFlowEnabled_ = v; }
  bool restrictedAccess() const override { return restrictedAccess_; }
  void setRestrictedAccess(bool v) override { restrictedAccess_ = v; }
  std::int32_t currentMerchantAPIStatus() const override { return currentMerchantAPIStatus_; }
  void setCurrentMerchantAPIStatus(std::int32_t v) { currentMerchantAPIStatus_ = v; }
  float btnWidth() const { return btnWidth_; }
  void setBtnWidth(float v) { btnWidth_ = v; }
  float btnHeight() const { return btnHeight_; }
  void setBtnHeight(float v) { btnHeight_ = v; }
  std::weak_ptr<QuorCheckoutButtonDelegate> checkoutButtonDelegate() const override { return checkoutButtonDelegate_; }
  void setCheckoutButtonDelegate(const std::shared_ptr<QuorCheckoutButtonDelegate>& v) { checkoutButtonDelegate_ = v; }
  std::shared_ptr<QNavigationController> navVC() const;
  void setNavVC(std::shared_ptr<QNavigationController> v);
  const std::optional<double>& timeOfSignUpScreenLoad() const { return timeOfSignUpScreenLoad_; }
  void setTimeOfSignUpScreenLoad(std::optional<double> v) override { timeOfSignUpScreenLoad_ = v; }
  const std::optional<std::string>& merchantHeaderURL() const override { return merchantHeaderURL_; }
  void setMerchantHeaderURL(std::optional<std::string> v) { merchantHeaderURL_ = std::move(v); }
  std::shared_ptr<platform::Image> merchantHeaderImage() const override { return merchantHeaderImage_; }
  void setMerchantHeaderImage(std::shared_ptr<platform::Image> v) { merchantHeaderImage_ = std::move(v); }
  std::weak_ptr<QuorLibraryDelegate> quorLibrarydelegate() const override { return quorLibrarydelegate_; }
  void setQuorLibrarydelegate(const std::shared_ptr<QuorLibraryDelegate>& v) { quorLibrarydelegate_ = v; }
  std::int64_t quorButtonType() const override { return quorButtonType_; }
  void setQuorButtonType(std::int64_t v) { quorButtonType_ = v; }
  std::shared_ptr<platform::AlertController> sharedAlertController() const { return sharedAlertController_; }
  void setSharedAlertController(std::shared_ptr<platform::AlertController> v) override {
    sharedAlertController_ = std::move(v);
  }
  std::shared_ptr<platform::AlertView> sharedAlertView() const { return sharedAlertView_; }
  void setSharedAlertView(std::shared_ptr<platform::AlertView> v) { sharedAlertView_ = std::move(v); }
  std::shared_ptr<platform::ActionSheet> sharedActionSheet() const { return sharedActionSheet_; }
  void setSharedActionSheet(std::shared_ptr<platform::ActionSheet> v) { sharedActionSheet_ = std::move(v); }
  const std::optional<std::string>& sdkVisitId() const { return sdkVisitId_; }
  void setSdkVisitId(std::optional<std::string> v) { sdkVisitId_ = std::move(v); }
  std::shared_ptr<QLocalSessionMonitor> localSessionMonitor() const { return localSessionMonitor_; }
  // Stops the monitor held so far before keeping the new one.
  void setLocalSessionMonitor(std::shared_ptr<QLocalSessionMonitor> monitor);
  const std::optional<std::string>& cardArtBaseFileName() const { return cardArtBaseFileName_; }
  void setCardArtBaseFileName(std::optional<std::string> v) override { cardArtBaseFileName_ = std::move(v); }
  const std::function<void()>& accessTokenExtensionBlock() const { return accessTokenExtensionBlock_; }
  void setAccessTokenExtensionBlock(std::function<void()> v) { accessTokenExtensionBlock_ = std::move(v); }
  std::shared_ptr<platform::View> splashScreenView() const { return splashScreenView_; }
  void setSplashScreenView(std::shared_ptr<platform::View> v) { splashScreenView_ = std::move(v); }
  // The touch recogniser added to the key window while a session is active (null otherwise).
  std::shared_ptr<platform::GestureRecognizer> touchRecognizer() const { return touchRecognizer_; }

  // --- biometric sign-in sign-in: the system prompt and the opt-in question (session/QSDKManagerBiometrics.cpp)
  // The success block receives the context whose evaluation passed (BiometricSuccess): the only
  // key to the stored refresh token, spent by one read.
  // One system prompt with the reason "Sign In to Quor Riduvori" and the fallback "More Options".
  // A device that cannot evaluate gets the failure at once, with the system's error; a request
  // while a prompt shows is dropped (neither block runs). The blocks run on the system's reply
  // queue, not the main thread.
  void setUpBiometricAuthenticationWithSuccess(BiometricSuccess success, BiometricFailure failure) override;
  bool isBiometricPromptShowing() const { return biometricPromptShowing_; }
  // The opt-in alert "Touch ID", presented on `presenter` (system 8.0 or later; below, nothing
  // and no completion): "Not Now" records biometric sign-in as not allowed (dropping the stored
  // refresh token), "Allow" as allowed; both record the decision, then the completion runs.
  void showTouchIDAlert(const std::shared_ptr<platform::ViewController>& presenter,
                        std::function<void()> completion) override;

  // --- express sign-in services (session/QSDKManagerExpress.cpp): the express panel's sign-ins,
  // which build the checkout's stack, route after sign-in and present. Main thread only.
  using ExpressCompletion = std::function<void(const std::optional<platform::Error>& error)>;
  using ExpressStageCompletion = std::function<void(const std::optional<platform::Error>& error, std::int32_t stage)>;
  // Stages of the refresh-token sign-in.
  static constexpr std::int32_t kExpressStageBiometricPassed = 0, kExpressStageBiometricFailed = 1,
                                kExpressStageGrantPassed = 2, kExpressStageGrantFailed = 3,
                                kExpressStageIntentCreated = 4, kExpressStageIntentFailed = 5;
  // While a checkout stack exists (or a Touch ID prompt is pending) an entry sends nothing and
  // opens nothing, but still answers once: the password sign-in with
  // kQErrorExpressCheckoutInProgress, the refresh-token sign-in with it at stage 1.
  void loadForgotViewController();
  bool rememberedUserNameIsEmail() const;
  // Completion: the grant's error; nothing when the checkout opened or routed on; the intent's
  // error when the intent failed (that error was already shown and the checkout closed).
  void signInForQuorExpressCheckout(const std::string& userName, const std::string& password,
                                    ExpressCompletion completion);
  void setIntentCallForEXOwithcontroller(std::shared_ptr<QViewController> root, ExpressCompletion completion);
  // Completion: once per stage reached, always on the main thread.
  void signInForQuorExpressCheckoutWithRefreshTokenWithcompletion(ExpressStageCompletion completion);

 private:
  static platform::SingletonSlot<QSDKManager>& slot();
  // Express: the stack becomes `root` alone and the checkout is presented, unless the root is
  // empty or a welcome page still waiting for its next screen.
  void presentExpressRoot(const std::shared_ptr<QViewController>& root);
  void expressPasswordGrantAnswered(const std::string& userName, const std::optional<platform::Error>& error,
                                    const std::shared_ptr<QChallengeInfo>& challenge, bool acceptNewTerms,
                                    const std::optional<nlohmann::json>& tncEntryInfo, ExpressCompletion completion);
  void expressRefreshGrantAnswered(const std::optional<platform::Error>& error,
                                   const std::shared_ptr<QChallengeInfo>& challenge, bool acceptNewTerms,
                                   const std::optional<nlohmann::json>& tncEntryInfo,
                                   ExpressStageCompletion completion);
  void init();
  void internalUpdateVisitID();
  void removePrivacyCover();
  void removeTouchRecognizer();
  void stopObservingApplication();
  void reportAbandonment(std::int32_t type);
  std::shared_ptr<platform::View> navView() const;

  bool suppressTouchIDLogin_ = false;
  bool shouldShowTouchIdPrompt_ = false;
  bool sdkPresented_ = false;
  bool oAuthFlowEnabled_ = false;
  bool restrictedAccess_ = false;
  std::int32_t currentSDKStatus_ = kStatusNone;
  std::int32_t currentMerchantAPIStatus_ = 0;
  float btnWidth_ = 0;
  float btnHeight_ = 0;
  std::weak_ptr<QuorCheckoutButtonDelegate> checkoutButtonDelegate_;
  std::shared_ptr<QNavigationController> navVC_;
  std::optional<double> timeOfSignUpScreenLoad_;
  std::optional<std::string> merchantHeaderURL_;
  std::shared_ptr<platform::Image> merchantHeaderImage_;
  std::weak_ptr<QuorLibraryDelegate> quorLibrarydelegate_;
  std::int64_t quorButtonType_ = 0;
  std::shared_ptr<platform::AlertController> sharedAlertController_;
  std::shared_ptr<platform::AlertView> sharedAlertView_;
  std::shared_ptr<platform::AlertView> presenterAlert_;
  std::shared_ptr<platform::ActionSheet> sharedActionSheet_;
  std::optional<std::string> sdkVisitId_;
  std::shared_ptr<QLocalSessionMonitor> localSessionMonitor_;
  std::optional<std::string> cardArtBaseFileName_;
  std::function<void()> accessTokenExtensionBlock_;
  std::shared_ptr<platform::View> splashScreenView_;
  std::optional<std::uint64_t> backgroundTask_;
  std::shared_ptr<platform::GestureRecognizer> touchRecognizer_;
  std::function<void(MerchantStatusCompletion)> merchantStatusCheck_;
  std::atomic<bool> biometricPromptShowing_{false};
};

}  // namespace quor
