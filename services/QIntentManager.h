#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"

namespace quor {

class QIntent;

inline constexpr const char* QIntentManagerResponseStatusKey = "status";
inline constexpr const char* QIntentManagerResponseCodeKey = "code";
inline constexpr const char* QIntentManagerIntentIdKey = "intentId";
inline constexpr const char* QIntentManagerNestedResponseStatusKey = "responseStatus";
inline constexpr const char* QIntentManager3DSNotSuccessfulResponseStatus = "403";
inline constexpr const char* QIntentManagerNotFoundErrorResponseStatus = "404";
inline constexpr const char* QIntentManagerErrorResponseStatus = "500";
inline constexpr const char* QIntentManager3DSFailedResponseCode = "1063";
inline constexpr const char* QIntentManager3DSDenyResponseCode = "1037";
inline constexpr const char* QIntentManagerCardArtKey = "cardArt";
inline constexpr const char* QIntentManagerCardArtBaseFileNameKey = "baseImageFileName";
inline constexpr const char* QIntentManagerCardBrandKey = "brand";

// The checkout intent on the service: created once the customer is signed in, updated with the
// chosen card and address (and again with a 3-D Secure result), cancelled when the checkout is
// abandoned. Every failure reaches the caller as one "QErrorDomain" error. Main thread only.
class QIntentManager {
 public:
  using Error = platform::Error;
  using SetIntentCompletion = std::function<void(const std::shared_ptr<QIntent>&, const std::optional<Error>&)>;
  using ReplyCompletion = std::function<void(const std::optional<nlohmann::json>&, const std::optional<Error>&)>;
  using CancelCompletion = ReplyCompletion;
  using Text = std::optional<std::string>;

  static std::shared_ptr<QIntentManager> sharedInstance();
  // Drops this checkout's state; the next sharedInstance() makes a fresh one.
  static void selfDestruct();

  const Text& intentIdForSession() const { return intentIdForSession_; }
  void setIntentIdForSession(Text id) { intentIdForSession_ = std::move(id); }
  const std::shared_ptr<QIntent>& intent() const { return intent_; }
  void setIntent(std::shared_ptr<QIntent> v) { intent_ = std::move(v); }
  unsigned long currentUserFlow() const { return currentUserFlow_; }
  void setCurrentUserFlow(unsigned long v) { currentUserFlow_ = v; }

  // Creates the intent from the session record's payment information; on success the shared
  // manager keeps the record and its intent id.
  void setIntentWithCompletion(SetIntentCompletion completion);
  // The two updates and the cancel use only their arguments.
  void updateIntentWithCompletion(ReplyCompletion completion, const Text& paymentInstrumentId,
                                  const Text& shippingAddressId, const Text& intentId);
  void updateIntentAfter3DSAuthenticationWithCompletion(ReplyCompletion completion, const Text& paymentInstrumentId,
                                                        const Text& shippingAddressId, const std::string& paResPayload,
                                                        const Text& intentId);
  // A success status (200 to 299): the body (none for an empty answer) and no error; a failure:
  // no body and the error of the update's ladder. Either way the shared instance is dropped
  // afterwards.
  void cancelIntentWithCompletion(CancelCompletion completion, const std::string& intentId);
  // Test seam for callers of the cancel: when installed, it replaces the request.
  void setCanceller(std::function<void(CancelCompletion, const std::string&)> canceller) {
    canceller_ = std::move(canceller);
  }

  // The failure ladders, from the transport error code, the HTTP status (0 for none) and the
  // parsed failure body.
  static long setIntentFailureCode(long transportErrorCode, long httpStatus);
  static long updateIntentFailureCode(long transportErrorCode, long httpStatus);
  static long updateIntentAfter3DSFailureCode(long transportErrorCode, long httpStatus, const nlohmann::json& body);
  // The text the signature slot is filled with; the request does not carry it.
  static constexpr const char* kSignaturePlaceholder = "UXVvcg==";

  QIntentManager() = default;

 private:
  Text intentIdForSession_;
  std::shared_ptr<QIntent> intent_;
  unsigned long currentUserFlow_ = 0;
  std::function<void(CancelCompletion, const std::string&)> canceller_;
};

}  // namespace quor
