/*
 * Signs a customer in and keeps the returning-customer choices. Requests go out through
 * QDataAccessManager; a success handler reads the reply's "status" and reports signed in, a
 * further challenge, new terms or an error, while a failure handler takes its code from a
 * QSignInErrorMap ladder. The grant handlers also feed QTokenManager and the session controller,
 * and that state has to be set before the completion runs, because the completion may act on it.
 * The choices are plain strings in QDataStorageManager. Both halves meet in the refresh token,
 * which is deleted when the e-mail is forgotten or biometric sign-in is refused.
 */
#include "services/QSignInManager.h"

#include <cstdlib>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/MainThread.h"
#include "platform/base/Singleton.h"
#include "platform/kits/Biometrics.h"
#include "records/QChallengeAnswer.h"
#include "records/QChallengeInfo.h"
#include "records/QDataStorageManager.h"
#include "records/QErrorCodes.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "records/QuorCheckoutButtonDelegate.h"
#include "services/QDataAccessManager.h"
#include "services/QReply.h"
#include "services/QSecurityManager.h"
#include "services/QSignInErrorMap.h"
#include "services/QTokenManager.h"
#include "services/analytics/QGATracking.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "text/QStringAddition.h"
#include "text/QValidator.h"

namespace quor {

namespace {

// The slot is a function-local static, so it is built on first use and does not depend on the
// initialization order of other globals.
platform::SingletonSlot<QSignInManager>& signInManagerSlot() {
  static platform::SingletonSlot<QSignInManager> slot("QSignInManager");
  return slot;
}

using platform::q_nilOrObjectForKey;
using platform::q_stringForKey;

// A password grant answered after its session was dropped: the generic sign-in failure.
constexpr long kGrantForDroppedSessionCode = kQErrorSignInUnexpected;

// Whether the checkout a grant was asked for is still the one running: a checkout that closed has
// been replaced by a fresh session controller (or is closing), and a late reply must not touch it.
bool grantCheckoutStillRuns(const std::weak_ptr<QSessionController>& askedFor) {
  // Three conditions must hold: a controller exists, it is the very object the request was made
  // under, and it is not closed. An expired weak pointer locks to null, which cannot equal the
  // non-null running controller, so a replaced checkout fails the second test.
  auto running = QSessionController::existingInstance();
  return running && running == askedFor.lock() &&
         running->currentSDKStatus() != QSessionController::kStatusClosed;
}
// A refresh-token grant whose token the keychain would not give: the same generic failure.
constexpr long kGrantWithoutRefreshTokenCode = kQErrorSignInUnexpected;

// A missing entry and an entry that is not a JSON string both give nullopt. The yes/no getters
// below compare this result with a constant, so both cases count as "not that constant" instead of
// throwing from get.
std::optional<std::string> storedText(const char* key) {
  auto value = QDataStorageManager::retrieveObjectForKey(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// Wraps the text as a JSON string, the one form storedText accepts back.
void storeText(const std::string& value, const char* key) {
  QDataStorageManager::storeObject(nlohmann::json(value), key);
}

}  // namespace

// The instance has to be owned by a shared_ptr, since the request methods call shared_from_this,
// which throws std::bad_weak_ptr on an object without such an owner.
std::shared_ptr<QSignInManager> QSignInManager::sharedInstance() {
  return signInManagerSlot().get([] { return std::shared_ptr<QSignInManager>(new QSignInManager()); });
}

// Drops only the slot's reference. The two grants that capture the manager weakly then find it
// gone, unless someone else holds it, and answer with kGrantForDroppedSessionCode; the handlers
// that capture it strongly keep the old object alive until they are released.
void QSignInManager::selfDestruct() { signInManagerSlot().reset(); }

platform::Error QSignInManager::errorWithCode(long code) { return platform::Error(kQSignInErrorDomain, code); }

// An unknown code stays absent here, so the caller must choose its own fallback; the challenge
// variant below always yields an error.
std::optional<platform::Error> QSignInManager::determineSignInErrorForCode(const Text& code) {
  if (auto mapped = QSignInErrorMap::determineSignInErrorForCode(code)) return errorWithCode(*mapped);
  return std::nullopt;
}

platform::Error QSignInManager::determineChallengeErrorForCode(const Text& code) {
  return errorWithCode(QSignInErrorMap::determineChallengeErrorForCode(code));
}

// ---- Token grants ----

void QSignInManager::createAccessTokenForGrantTypeCredentialsWithUser(const std::string& user,
                                                                      const std::string& password,
                                                                      GrantCompletion completion) {
  QUOR_ASSERT_MAIN_THREAD();
  // Held weakly, so a pending request does not keep a dropped manager alive, and the reply can
  // tell that it was dropped.
  std::weak_ptr<QSignInManager> weak = shared_from_this();
  // Taken before the request leaves, because the handler needs the controller of this moment to
  // compare with the one running when the reply arrives.
  std::weak_ptr<QSessionController> askedFor = QSessionController::sharedInstance();
  QDataAccessManager::sharedInstance()->createAccessTokenWithUsername(
      user, password,
      [weak, askedFor, completion](const auto&, const auto&, const auto& body) {
        // The checkout test comes before anything is read or written. Past this point the handler
        // changes login type, session status, locale and tokens, all of which would otherwise land
        // in a different checkout.
        auto self = weak.lock();
        if (!self || !grantCheckoutStillRuns(askedFor)) {
          // The checkout this grant was for has ended (its managers were dropped): the reply
          // changes nothing of the next one; the caller still hears the end.
          if (completion) completion(errorWithCode(kGrantForDroppedSessionCode), nullptr, false, std::nullopt);
          return;
        }
        const nlohmann::json reply = reply::json(body);
        QGATracking::sharedInstance()->setLogintype(1);
        auto sdk = QSessionController::sharedInstance();
        // Must be set before determineFlowForSignInCompletionBlock, because
        // getChallengeInfoFromDictionary consults this flag when the reply is a challenge.
        sdk->setOAuthFlowEnabled(true);
        self->activateSDKAndInitiateSession();
        sdk->setRestrictedAccess(false);
        QLocaleManager::sharedInstance()->setUserLocaleFromLocaleString(q_stringForKey(reply, "locale"));
        // The old refresh token goes before the reply is read into the token manager; in the
        // reverse order the deletion could remove what the reply had just supplied.
        QTokenManager::sharedInstance()->deleteRefreshToken();
        self->parseTokenAttributesForOauthFlowFromDictionary(reply);
        // Comes last, so the completion sees tokens, locale and session status already updated.
        self->determineFlowForSignInCompletionBlock(completion, reply);
      },
      [completion](const auto&, const auto& response, const auto& error, const auto& body) {
        const long code = QSignInErrorMap::tokenGrantFailure(reply::failure(response, error, body));
        if (completion) completion(errorWithCode(code), nullptr, false, std::nullopt);
      });
}

void QSignInManager::createAccessTokenForGrantTypeRefreshTokenWithCompletion(
    GrantCompletion completion, const platform::AuthenticationContext& context) {
  QUOR_ASSERT_MAIN_THREAD();
  auto self = shared_from_this();
  // Fetched before anything is sent, with the caller's authentication context; an absent token
  // ends the sign-in locally with the generic failure.
  auto refreshToken = QTokenManager::sharedInstance()->fetchRefreshToken(context);
  if (!refreshToken) {
    // The keychain refused the token (no passed evaluation) or holds none: nothing is sent.
    platform::DispatchQueue::main().async([completion] {
      if (completion) completion(errorWithCode(kGrantWithoutRefreshTokenCode), nullptr, false, std::nullopt);
    });
    return;
  }
  std::weak_ptr<QSignInManager> weak = self;
  std::weak_ptr<QSessionController> askedFor = QSessionController::sharedInstance();
  QDataAccessManager::sharedInstance()->createAccessTokenForGrantTypeRefreshTokenWithSuccess(
      [weak, askedFor, completion](const auto&, const auto&, const auto& body) {
        auto self = weak.lock();
        if (!self || !grantCheckoutStillRuns(askedFor)) {
          // As for the password grant: a checkout that has ended takes nothing from its reply.
          if (completion) completion(errorWithCode(kGrantForDroppedSessionCode), nullptr, false, std::nullopt);
          return;
        }
        const nlohmann::json reply = reply::json(body);
        // Type 2 marks the refresh-token grant for tracking; the password grant and the combined
        // sign-in set 1.
        QGATracking::sharedInstance()->setLogintype(2);
        auto sdk = QSessionController::sharedInstance();
        sdk->setOAuthFlowEnabled(true);
        self->activateSDKAndInitiateSession();
        // The password grant sets false at this point. Access stays restricted after a
        // refresh-token sign-in until a later step, such as a passed challenge, lifts it.
        sdk->setRestrictedAccess(true);
        QLocaleManager::sharedInstance()->setUserLocaleFromLocaleString(q_stringForKey(reply, "locale"));
        // Unlike the password grant, the stored refresh token is not deleted first: it is the
        // credential this sign-in was made with.
        self->parseTokenAttributesForOauthFlowFromDictionary(reply);
        self->determineFlowForSignInCompletionBlock(completion, reply);
        QuorAdTrackingManager::addCampaignEvent("LOGIN");
      },
      [completion](const auto&, const auto& response, const auto& error, const auto& body) {
        const long code = QSignInErrorMap::tokenGrantFailure(reply::failure(response, error, body));
        if (completion) completion(errorWithCode(code), nullptr, false, std::nullopt);
      },
      refreshToken);
}

// Keeps the answers in order, first before second. Without a first answer the list is empty even
// if a second is given; with only the first it has one entry.
nlohmann::json QSignInManager::answerList(const std::shared_ptr<QChallengeAnswer>& answer1,
                                          const std::shared_ptr<QChallengeAnswer>& answer2) const {
  nlohmann::json list = nlohmann::json::array();
  if (!answer1) return list;
  list.push_back(answer1->convertToDictionary());
  if (answer2) list.push_back(answer2->convertToDictionary());
  return list;
}

void QSignInManager::createAccessTokenForGrantTypeChallengeWithInfo(const std::shared_ptr<QChallengeInfo>& info,
                                                                    const std::shared_ptr<QChallengeAnswer>& answer1,
                                                                    const std::shared_ptr<QChallengeAnswer>& answer2,
                                                                    GrantCompletion completion) {
  QUOR_ASSERT_MAIN_THREAD();
  auto self = shared_from_this();
  // A null info becomes a default record, so the request is still sent, with that record's default
  // fields. The copy also spares the argument list below any null checks.
  const QChallengeInfo record = info ? *info : QChallengeInfo();
  QDataAccessManager::sharedInstance()->verifyOTPChallengeWithSuccess(
      [self, completion](const auto&, const auto&, const auto& body) {
        const nlohmann::json reply = reply::json(body);
        // Runs before the completion check, so the tokens of the reply are taken over even when
        // nobody waits for the result.
        self->parseTokenAttributesForOauthFlowFromDictionary(reply);
        const auto status = q_stringForKey(reply, "status");
        // Without a completion the handler stops here, and the restricted-access flag keeps its
        // value too.
        if (!completion) return;
        // Both spellings count as passed here, whereas determineFlowForSignInCompletionBlock
        // accepts only "LOGIN_SUCCESS". A missing status is an empty optional, equals none of the
        // literals and ends in kQErrorChallengeFailed.
        if (status == "LOGIN_SUCCESS" || status == "SUCCESS") {
          QSessionController::sharedInstance()->setRestrictedAccess(false);
          completion(std::nullopt, nullptr, false, std::nullopt);
        } else if (status == "CHALLENGE") {
          // The service may ask another question after a correct answer. challengeRecordOf is used
          // directly because the tokens were read above; the record therefore gets no split scope
          // list.
          completion(std::nullopt, self->challengeRecordOf(reply), false, std::nullopt);
        } else if (status == "ACCEPT_NEW_TERMS") {
          QSessionController::sharedInstance()->setRestrictedAccess(false);
          completion(std::nullopt, nullptr, true, q_nilOrObjectForKey(reply, "tncEntryInfo"));
        } else {
          completion(errorWithCode(kQErrorChallengeFailed), nullptr, false, std::nullopt);
        }
      },
      [completion](const auto&, const auto& response, const auto& error, const auto& body) {
        const long code = QSignInErrorMap::challengeGrantFailure(reply::failure(response, error, body));
        if (completion) completion(errorWithCode(code), nullptr, false, std::nullopt);
      },
      QSecurityManager::sharedInstance()->threatMetrixSessionId(), record.smChallengeToken(), record.tmSessionId(),
      record.locale(), record.targetURI(), record.correlationId(), record.eventId(), record.questionCode(),
      nonEmpty(record.questionText()) ? record.questionText() : std::optional<std::string>(""),
      answerList(answer1, answer2));
}

void QSignInManager::verifyChallengerAnswer(const std::shared_ptr<QChallengeInfo>& info,
                                            const std::shared_ptr<QChallengeAnswer>& answer1,
                                            const std::shared_ptr<QChallengeAnswer>& answer2,
                                            GrantCompletion completion) {
  QUOR_ASSERT_MAIN_THREAD();
  // Captured strongly, so the manager outlives the request and self can be used in the handler
  // without a check.
  auto self = shared_from_this();
  const QChallengeInfo record = info ? *info : QChallengeInfo();
  QDataAccessManager::sharedInstance()->verifyChallengeAnswerWithSuccess(
      [self, completion](const auto&, const auto& response, const auto& body) {
        const nlohmann::json reply = reply::json(body);
        const auto status = q_stringForKey(reply, "status");
        // Captures the response by reference, which holds only because the lambda is called inside
        // this handler and never stored. The header is read as a leading decimal number: "1800"
        // gives 1800, text without leading digits gives 0. An absent or empty header leaves the
        // earlier expiry in place.
        auto takeSessionLength = [&response] {
          auto header = reply::header(response, kQTokenExpiresInHeader);
          if (nonEmpty(header)) {
            QTokenManager::sharedInstance()->setV2TokenExpireTime(std::strtoll(header->c_str(), nullptr, 10));
          }
        };
        if (!completion) return;
        if (status == "LOGIN_SUCCESS" || status == "SUCCESS") {
          QSessionController::sharedInstance()->setRestrictedAccess(false);
          takeSessionLength();
          completion(std::nullopt, nullptr, false, std::nullopt);
        } else if (status == "CHALLENGE") {
          completion(std::nullopt, self->challengeRecordOf(reply), false, std::nullopt);
        } else if (status == "ACCEPT_NEW_TERMS") {
          // Accepting new terms still means an opened session, so its length is taken as on
          // success; a further challenge or an error leaves the expiry alone.
          takeSessionLength();
          QSessionController::sharedInstance()->setRestrictedAccess(false);
          // Only the terms flag is handed over, whereas the token grant version also passes the
          // "tncEntryInfo" object.
          completion(std::nullopt, nullptr, true, std::nullopt);
        } else {
          completion(errorWithCode(kQErrorChallengeFailed), nullptr, false, std::nullopt);
        }
      },
      [completion](const auto&, const auto& response, const auto& error, const auto& body) {
        const long code = QSignInErrorMap::answerCheckFailure(reply::failure(response, error, body));
        if (completion) completion(errorWithCode(code), nullptr, false, std::nullopt);
      },
      QSecurityManager::sharedInstance()->threatMetrixSessionId(), record.smChallengeToken(), record.tmSessionId(),
      std::optional<std::string>(kQChallengeUserId), record.locale(), record.targetURI(), record.correlationId(),
      record.eventId(), record.questionCode(),
      nonEmpty(record.questionText()) ? record.questionText() : std::optional<std::string>(""),
      answerList(answer1, answer2));
}

void QSignInManager::loginAndAuthenticateWithCompletion(
    std::function<void(const std::optional<platform::Error>&)> completion, const std::string& username,
    const std::string& password) {
  QUOR_ASSERT_MAIN_THREAD();
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->loginAndAuthenticateWithSuccess(
      [self, completion](const auto&, const auto& response, const auto& body) {
        const nlohmann::json reply = reply::json(body);
        QGATracking::sharedInstance()->setLogintype(1);
        // Session, locale and expiry are set before the status is looked at, so they change for
        // any reply that arrives on the success path.
        self->activateSDKAndInitiateSession();
        QSessionController::sharedInstance()->setRestrictedAccess(false);
        auto header = reply::header(response, kQTokenExpiresInHeader);
        if (nonEmpty(header)) {
          QTokenManager::sharedInstance()->setV2TokenExpireTime(std::strtoll(header->c_str(), nullptr, 10));
        }
        QLocaleManager::sharedInstance()->setUserLocaleFromLocaleString(q_stringForKey(reply, "locale"));
        if (completion) {
          // This completion can carry only an error or none, so a challenge or new-terms status
          // has no form of its own here and is reported as kQErrorSignInFailed.
          if (q_stringForKey(reply, "status") == "LOGIN_SUCCESS") {
            completion(std::nullopt);
          } else {
            completion(errorWithCode(kQErrorSignInFailed));
          }
        }
        QuorAdTrackingManager::addCampaignEvent("LOGIN");
      },
      [completion](const auto&, const auto& response, const auto& error, const auto& body) {
        // The session id is cleared before the ladder runs and before the caller hears of the
        // failure, so a retry started from the completion does not begin with the old id.
        QSecurityManager::sharedInstance()->setSessionId(std::nullopt);
        const long code = QSignInErrorMap::combinedLoginFailure(reply::failure(response, error, body));
        if (completion) completion(errorWithCode(code));
      },
      username, password, QSecurityManager::sharedInstance()->threatMetrixSessionId());
}

// ---- Shared steps ----

void QSignInManager::parseTokenAttributesForOauthFlowFromDictionary(const nlohmann::json& reply) {
  QTokenManager::sharedInstance()->readFromJSONDictionary(reply);
}

void QSignInManager::activateSDKAndInitiateSession() {
  // The visit id is brought up to date before the status changes, so whoever reacts to the new
  // status finds the current visit.
  QSessionController::updateVisitIDIfNeeded();
  QSessionController::sharedInstance()->setCurrentSDKStatus(1);
}

// Exactly one of the four outcomes is reported per call. A missing or unfamiliar status falls to
// the last branch, so a reply without "status" is a failed sign-in even though the request itself
// succeeded.
void QSignInManager::determineFlowForSignInCompletionBlock(const GrantCompletion& completion,
                                                           const nlohmann::json& reply) {
  if (!completion) return;
  const auto status = q_stringForKey(reply, "status");
  if (status == "LOGIN_SUCCESS") {
    completion(std::nullopt, nullptr, false, std::nullopt);
  } else if (status == "CHALLENGE") {
    completion(std::nullopt, getChallengeInfoFromDictionary(reply), false, std::nullopt);
  } else if (status == "ACCEPT_NEW_TERMS") {
    completion(std::nullopt, nullptr, true, q_nilOrObjectForKey(reply, "tncEntryInfo"));
  } else {
    completion(errorWithCode(kQErrorSignInFailed), nullptr, false, std::nullopt);
  }
}

// The question can sit on the reply itself or under "challengeInfo". One non-empty question field
// or a sub-question list is enough to pick the reply: with only "questionCode" set to "Q1" the
// reply is read, and with none of the three the nested object is. If that is absent too, the
// record is built from an empty object.
std::shared_ptr<QChallengeInfo> QSignInManager::challengeRecordOf(const nlohmann::json& reply) const {
  const bool onReply = nonEmpty(q_stringForKey(reply, "questionText")) ||
                       nonEmpty(q_stringForKey(reply, "questionCode")) ||
                       q_nilOrObjectForKey(reply, "subQuestionList").has_value();
  if (onReply) return QChallengeInfo::initWithJSONResponse(reply);
  return QChallengeInfo::initWithJSONResponse(
      q_nilOrObjectForKey(reply, "challengeInfo").value_or(nlohmann::json::object()));
}

std::shared_ptr<QChallengeInfo> QSignInManager::getChallengeInfoFromDictionary(const nlohmann::json& reply) {
  auto info = challengeRecordOf(reply);
  if (auto scope = q_stringForKey(reply, "scope")) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Cuts the scope at each blank. For "openid email" the blank is at 6, so "openid" is stored
    // and start becomes 7; the next search finds nothing and the loop ends. Two blanks in a row
    // yield an empty entry between them.
    for (std::size_t blank = scope->find(' '); blank != std::string::npos; blank = scope->find(' ', start)) {
      parts.push_back(scope->substr(start, blank - start));
      start = blank + 1;
    }
    // The piece after the last blank has no blank behind it, so the loop never stores it; a scope
    // without blanks is stored whole here.
    parts.push_back(scope->substr(start));
    info->setScope(std::move(parts));
  }
  // The grants have already read the same reply into the token manager, so for them this is a
  // second read of identical data.
  if (QSessionController::sharedInstance()->oAuthFlowEnabled()) parseTokenAttributesForOauthFlowFromDictionary(reply);
  return info;
}

// ---- Returning-customer choices ----

bool QSignInManager::isUserRememberedByDefault() const {
  // Remembering is the default: only a stored refusal gives false, while nothing stored or any
  // other text gives true.
  return storedText(kQSDKUserRememberedByDefault) != std::optional<std::string>(kQUserDeclinedRememberMe);
}

void QSignInManager::setRememberMeDefaultBehaviourForUser(bool remember) {
  // Between the removal and the store the key is absent, which isUserRememberedByDefault reads as
  // remembered.
  QDataStorageManager::removeObjectForKey(kQSDKUserRememberedByDefault);
  storeText(remember ? kQUserOptedForRememberMe : kQUserDeclinedRememberMe, kQSDKUserRememberedByDefault);
}

bool QSignInManager::hasUserRememberedEmailAddress() const {
  auto stored = storedText(kQSDKUserLoginDetails);
  // The query has a side effect: the stored name, or its absence, is passed to tracking on each
  // call.
  QGATracking::sharedInstance()->setRememberedUserName(stored);
  return nonEmpty(stored);
}

QSignInManager::Text QSignInManager::showEmailAddressForReturnedUser() const {
  auto stored = storedText(kQSDKUserLoginDetails);
  // An empty stored address is turned into an absent one, so callers need to test only for
  // presence.
  return nonEmpty(stored) ? stored : std::nullopt;
}

void QSignInManager::askCheckoutButtonToResetImage() {
  // The controller hands out its delegate weakly; if the button's owner is gone, nothing needs
  // resetting.
  if (auto delegate = QSessionController::sharedInstance()->checkoutButtonDelegate().lock()) {
    delegate->resetCheckoutButtonImage();
  }
}

void QSignInManager::rememberUserEmailAddress(const Text& userName) {
  // Read before the store below, otherwise the comparison would see the new value. With "a"
  // stored, passing "a" leaves the button alone and passing "b" resets it; an absent name resets
  // it but leaves the stored address in place.
  const auto before = storedText(kQSDKUserLoginDetails);
  if (userName) storeText(*userName, kQSDKUserLoginDetails);
  if (!userName || userName != before) askCheckoutButtonToResetImage();
}

void QSignInManager::resetKeyChainList() {
  QDataStorageManager::removeObjectForKey(kQSDKUserLoginDetails);
  // A forgotten customer keeps no credential for biometric sign-in.
  QTokenManager::sharedInstance()->deleteRefreshToken();
  askCheckoutButtonToResetImage();
}

void QSignInManager::discardRefreshTokenUnlessKeptForBiometricSignIn() {
  // The token survives only if biometric sign-in is allowed and an address is remembered. The flag
  // is tested first, so when it is off the second call, and its update of tracking, does not
  // happen.
  if (getTouchIDFeatureAllowedFlag() && hasUserRememberedEmailAddress()) return;
  QTokenManager::sharedInstance()->deleteRefreshToken();
}

void QSignInManager::setTouchIDFeatureAllowedFlag(bool allowed) {
  QDataStorageManager::removeObjectForKey(kQSDKTouchIDFeatureAllowedItem);
  if (allowed) {
    storeText(kQUserAllowsTouchID, kQSDKTouchIDFeatureAllowedItem);
  } else {
    // A refusal removes the credential at once, before the choice is recorded, so no stored
    // refusal stands beside a usable token.
    QTokenManager::sharedInstance()->deleteRefreshToken();
    storeText(kQUserDoesNotAllowTouchID, kQSDKTouchIDFeatureAllowedItem);
  }
}

bool QSignInManager::getTouchIDFeatureAllowedFlag() const { return didUserAcceptTouchID(); }

bool QSignInManager::didUserAcceptTouchID() {
  // Consent must be explicit: an absent entry gives false, the opposite default to
  // isUserRememberedByDefault.
  return storedText(kQSDKTouchIDFeatureAllowedItem) == std::optional<std::string>(kQUserAllowsTouchID);
}

// Records whether the customer has been through the question, apart from the answer: decided but
// not allowed is a valid combination and differs from never asked.
void QSignInManager::setTouchIDFeatureDecisionMadeFlag(bool decided) {
  QDataStorageManager::removeObjectForKey(kQSDKTouchIDFeatureDecisionMadeItem);
  storeText(decided ? kQUserDecidedOnTouchIDFeature : kQUserDidNotDecideOnTouchIDFeature,
            kQSDKTouchIDFeatureDecisionMadeItem);
}

bool QSignInManager::getTouchIDFeatureDecisionMadeFlag() const {
  return storedText(kQSDKTouchIDFeatureDecisionMadeItem) == std::optional<std::string>(kQUserDecidedOnTouchIDFeature);
}

// Removes both entries instead of writing refusals, so both getters return false as for a new
// customer. The refresh token goes too, as its consent no longer exists; the remembered address
// stays.
void QSignInManager::resetTouchIDChoicesInKeychain() {
  QDataStorageManager::removeObjectForKey(kQSDKTouchIDFeatureDecisionMadeItem);
  QDataStorageManager::removeObjectForKey(kQSDKTouchIDFeatureAllowedItem);
  QTokenManager::sharedInstance()->deleteRefreshToken();
}

void QSignInManager::showReturningUserSignInPageOnSuccessCheckout() {
  // The literal has to match the one hasUserEverDoneCheckoutWithZol compares with; any other
  // stored text reads as no earlier checkout.
  storeText("YES", kQSDKSuccessZolCheckoutdetails);
}

bool QSignInManager::hasUserEverDoneCheckoutWithZol() const {
  return storedText(kQSDKSuccessZolCheckoutdetails) == std::optional<std::string>("YES");
}

bool QSignInManager::doesDeviceSupportTouchID() {
  // Asks a fresh context under the biometrics-only policy, so a device passcode alone does not
  // count.
  return platform::AuthenticationContext().canEvaluatePolicy(
      platform::AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics);
}

bool QSignInManager::isEmailFormatValid(const Text& email) { return QValidator::isValidEmail(email); }

bool QSignInManager::isPasswordFormatValid(const Text& password) {
  return QValidator::isValidPassword(password, std::string(), nullptr);
}

}  // namespace quor
