#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Error.h"
#include "records/QValidSDKVersionInfo.h"
#include "session/QCommonLibrary.h"

namespace quor {

class QSDKManager;
class QuorLibraryDelegate;
class QuorPaymentInfo;

// Set to 1 by the button set-up and the custom-flow entry; nothing in the library reads it.
extern unsigned char startGATracking;

// The merchant's door into a checkout: the supported-version gate, the input checks and the
// start of the session.
class QMCommLibrary : public QCommonLibrary, public std::enable_shared_from_this<QMCommLibrary> {
 public:
  using Completion = std::function<void(std::optional<platform::Error>)>;

  static std::shared_ptr<QMCommLibrary> sharedInstance();

  void checkoutWithPayment(const std::shared_ptr<QuorPaymentInfo>& paymentInfo);
  bool checkIfSDKVersionIsSupported();
  void proceedFurtherOnSuccessSDKVersionCheck(const std::shared_ptr<QuorPaymentInfo>& paymentInfo);
  bool validateMerchantandPaymentInfo(const std::shared_ptr<QuorPaymentInfo>& paymentInfo);
  void checkForExpressCheckout(const std::shared_ptr<QuorPaymentInfo>& paymentInfo, Completion completion);
  // Observer of "NotificationLogout": returns the customer to sign-in 0.3 s later.
  void logoutUser();

  std::shared_ptr<QuorLibraryDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<QuorLibraryDelegate>& delegate) { delegate_ = delegate; }
  std::int32_t quorServer() const { return quorServer_; }
  void setQuorServer(std::int32_t server) { quorServer_ = server; }

  // The merchant-facing errors of the version gate and the operating-system check.
  static platform::Error sdkVersionError();
  static platform::Error osVersionError();
  // Code 511 when a backend base address setting is not https (loopback excepted): a checkout
  // never starts then, rather than sending passwords in the clear.
  static std::optional<platform::Error> backendAddressError();

  QMCommLibrary() = default;

 private:
  // Refetches a list whose fetch failed, then runs `next` (at once when no refetch is due).
  void withFreshVersionList(std::function<void()> next);
  void observeLogoutOfCurrentSessionController();
  void reportFailure(const platform::Error& error);

  std::weak_ptr<QuorLibraryDelegate> delegate_;
  std::int32_t quorServer_ = 0;
  // The controllers this library observes "NotificationLogout" of (main thread), with the
  // address each registration names as sender.
  struct LogoutObservation {
    std::weak_ptr<QSDKManager> controller;
    const void* sender;
  };
  std::vector<LogoutObservation> logoutObservations_;
};

}  // namespace quor
