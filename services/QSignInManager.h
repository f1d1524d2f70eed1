#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"

namespace quor::platform {
class AuthenticationContext;
}

namespace quor {

class QChallengeInfo;
class QChallengeAnswer;

// Stored values of the returning-customer choices.
inline constexpr const char* kQUserOptedForRememberMe = "userOptedForRememberMe";
inline constexpr const char* kQUserDeclinedRememberMe = "userDeclinedRememberMe";
inline constexpr const char* kQUserAllowsTouchID = "UserAllowsTouchID";
inline constexpr const char* kQUserDoesNotAllowTouchID = "UserDoesNotAllowTouchID";
inline constexpr const char* kQUserDecidedOnTouchIDFeature = "UserDecidedOnTouchIDFeature";
inline constexpr const char* kQUserDidNotDecideOnTouchIDFeature = "UserDidNotDecideOnTouchIDFeature";
// The user id the answer check sends.
inline constexpr const char* kQChallengeUserId = "ARMGUID";
// The reply header that carries the server session's length.
inline constexpr const char* kQTokenExpiresInHeader = "Q-TOKEN.EXPIRES-IN";

// Opens a customer's session: the three OAuth token grants (password, stored refresh token,
// answers to security questions), the answer check, and the small persisted choices of a
// returning customer. Main thread only.
class QSignInManager : public std::enable_shared_from_this<QSignInManager> {
 public:
  using Text = std::optional<std::string>;
  // The grant result: exactly one of error, challenge, accept-new-terms, or none (success).
  using GrantCompletion =
      std::function<void(const std::optional<platform::Error>& error, const std::shared_ptr<QChallengeInfo>& challenge,
                         bool acceptNewTerms, const std::optional<nlohmann::json>& tncEntryInfo)>;

  static std::shared_ptr<QSignInManager> sharedInstance();
  static void selfDestruct();

  // Token grants and the answer check; every completion runs on the main queue.
  void createAccessTokenForGrantTypeCredentialsWithUser(const std::string& user, const std::string& password,
                                                        GrantCompletion completion);
  // The stored refresh token is read through `context`, whose biometric evaluation must have just
  // passed; otherwise nothing is sent and the completion gets the generic sign-in failure.
  void createAccessTokenForGrantTypeRefreshTokenWithCompletion(GrantCompletion completion,
                                                               const platform::AuthenticationContext& context);
  void createAccessTokenForGrantTypeChallengeWithInfo(const std::shared_ptr<QChallengeInfo>& info,
                                                      const std::shared_ptr<QChallengeAnswer>& answer1,
                                                      const std::shared_ptr<QChallengeAnswer>& answer2,
                                                      GrantCompletion completion);
  void verifyChallengerAnswer(const std::shared_ptr<QChallengeInfo>& info,
                              const std::shared_ptr<QChallengeAnswer>& answer1,
                              const std::shared_ptr<QChallengeAnswer>& answer2, GrantCompletion completion);

  // The older combined sign-in (nothing in the library calls it): one error value or none.
  void loginAndAuthenticateWithCompletion(std::function<void(const std::optional<platform::Error>&)> completion,
                                          const std::string& username, const std::string& password);

  // Steps shared with other operations.
  void parseTokenAttributesForOauthFlowFromDictionary(const nlohmann::json& reply);
  void activateSDKAndInitiateSession();
  void determineFlowForSignInCompletionBlock(const GrantCompletion& completion, const nlohmann::json& reply);
  std::shared_ptr<QChallengeInfo> getChallengeInfoFromDictionary(const nlohmann::json& reply);

  // Returning-customer choices.
  bool isUserRememberedByDefault() const;
  void setRememberMeDefaultBehaviourForUser(bool remember);
  bool hasUserRememberedEmailAddress() const;
  Text showEmailAddressForReturnedUser() const;
  void rememberUserEmailAddress(const Text& userName);
  // Forgets the remembered user name, and with it the refresh token (kept only for a remembered
  // customer).
  void resetKeyChainList();
  void setTouchIDFeatureAllowedFlag(bool allowed);
  bool getTouchIDFeatureAllowedFlag() const;
  static bool didUserAcceptTouchID();
  void setTouchIDFeatureDecisionMadeFlag(bool decided);
  bool getTouchIDFeatureDecisionMadeFlag() const;
  void resetTouchIDChoicesInKeychain();
  // Deletes the stored refresh token unless biometric sign-in is allowed and a user name is
  // remembered: the only case in which a token is kept.
  void discardRefreshTokenUnlessKeptForBiometricSignIn();
  void showReturningUserSignInPageOnSuccessCheckout();
  bool hasUserEverDoneCheckoutWithZol() const;
  static bool doesDeviceSupportTouchID();
  static bool isEmailFormatValid(const Text& email);
  static bool isPasswordFormatValid(const Text& password);

  // The names a new customer's identity lookup was made with.
  const Text& userNameAfterIdentityLookup() const { return userNameAfterIdentityLookup_; }
  void setUserNameAfterIdentityLookup(Text v) { userNameAfterIdentityLookup_ = std::move(v); }
  const Text& usersFirstNameAfterIdentityLookup() const { return usersFirstNameAfterIdentityLookup_; }
  void setUsersFirstNameAfterIdentityLookup(Text v) { usersFirstNameAfterIdentityLookup_ = std::move(v); }
  const Text& userslastNameAfterIdentityLookup() const { return userslastNameAfterIdentityLookup_; }
  void setUserslastNameAfterIdentityLookup(Text v) { userslastNameAfterIdentityLookup_ = std::move(v); }

  // Service code tables (see QSignInErrorMap).
  static std::optional<platform::Error> determineSignInErrorForCode(const Text& code);
  static platform::Error determineChallengeErrorForCode(const Text& code);
  // An error of "QErrorDomain" with no user information.
  static platform::Error errorWithCode(long code);

 private:
  QSignInManager() = default;
  void afterTokenGrant(const nlohmann::json& reply, const GrantCompletion& completion);
  void askCheckoutButtonToResetImage();
  // The challenge record of a reply: the reply itself when it carries the question, else its
  // nested "challengeInfo".
  std::shared_ptr<QChallengeInfo> challengeRecordOf(const nlohmann::json& reply) const;
  nlohmann::json answerList(const std::shared_ptr<QChallengeAnswer>& answer1,
                            const std::shared_ptr<QChallengeAnswer>& answer2) const;

  Text userNameAfterIdentityLookup_;
  Text usersFirstNameAfterIdentityLookup_;
  Text userslastNameAfterIdentityLookup_;

 public:
  // ---- One-time codes: the password reset by code, the step-up by code, the reset link ----
  using ErrorCompletion = std::function<void(const std::optional<platform::Error>& error)>;
  // The reset-code check: an error, or a challenge record, or neither (signed in).
  using VerifyTokenCompletion = std::function<void(const std::optional<platform::Error>& error,
                                                   const std::shared_ptr<QChallengeInfo>& challenge)>;
  // The step-up code check: an error, or whether new terms must be accepted (with the reply's
  // "tncEntryInfo" as received).
  using StepUpCheckCompletion = std::function<void(const std::optional<platform::Error>& error, bool acceptNewTerms,
                                                   const std::optional<nlohmann::json>& tncEntryInfo)>;

  void sendOTPForgotPasswordEmail(const std::string& userName, ErrorCompletion completion);
  void verifyOTPCodeWithUsername(const std::string& userName, const std::string& otpCode,
                                 VerifyTokenCompletion completion);
  void resetPasswordWithNewPassword(const std::string& password, ErrorCompletion completion);
  void generateStepupOTPWithUserName(const std::string& userName, ErrorCompletion completion);
  void verifyStepupOTPWithToken(const std::string& code, const std::string& emailAddress,
                                StepUpCheckCompletion completion);
  // The older reset by e-mail link; no screen that is opened calls it.
  void sendForgotPasswordEmail(const std::string& userName, ErrorCompletion completion);
  // Turns a passed reset-code check reply into its result; a nil completion is allowed.
  void determineFlowForVerifyTokenBlock(const VerifyTokenCompletion& completion, const nlohmann::json& reply);
};

}  // namespace quor
