  // ---- Account, password-recovery and security-question operations ----
  using Text = std::optional<std::string>;
  // Nothing is returned: the outcome can reach the caller only through the two callbacks. The
  // eight Text arguments share one type, so two given in the wrong order still compile. An absent
  // value and an empty string are different inputs, and so are absent termsGUIDs and a JSON null.
  void signUpUserWithSuccess(SuccessBlock success, FailureBlock failure, const Text& firstName, const Text& lastName,
                             const Text& username, const Text& password, const Text& notificationEmail,
                             const Text& countryCode, const Text& languageCode, const Text& CPFforBrazil,
                             const std::optional<nlohmann::json>& termsGUIDs) const;
  // The optional session id comes before the required username. A plain string converts to Text,
  // so swapping the two compiles.
  void identityLookupWithSuccess(SuccessBlock success, FailureBlock failure, const Text& dfpSessionId,
                                 const std::string& username) const;
  void getUpdatedTermsAndConditionsWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& service,
                                               const std::string& country, const std::string& language) const;
  // The params argument is a JSON value: a std::string passed here becomes one JSON string and is
  // not parsed into an object.
  void acceptTermsAndConditionsWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& service,
                                           const nlohmann::json& params) const;
  // The username may be absent here, while the OTP variant below requires one.
  void sendForgotPasswordEmailWithSuccess(SuccessBlock success, FailureBlock failure, const Text& username) const;
  void sendOTPForgotPasswordEmailWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& userName,
                                             const Text& sessionId, const std::string& merchantApiKey) const;
  // Takes the arguments of sendOTPForgotPasswordEmailWithSuccess in the same order, with the
  // activation token added before the merchant key.
  void verifyOTPCodeWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& userName,
                                const Text& sessionId, const std::string& activationToken,
                                const std::string& merchantApiKey) const;
  // Only the password is passed, so a caller cannot choose the account through the arguments.
  void resetPasswordWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& password) const;
  // Ten Text values in a row, told apart by position alone. verifyOTPChallengeWithSuccess takes
  // the same list without userId, the fourth.
  void verifyChallengeAnswerWithSuccess(SuccessBlock success, FailureBlock failure, const Text& dfpSessionId,
                                        const Text& smChallengeToken, const Text& tmSessionId, const Text& userId,
                                        const Text& locale, const Text& targetURI, const Text& correlationId,
                                        const Text& eventId, const Text& questionCode, const Text& questionText,
                                        const std::optional<nlohmann::json>& answerList) const;
  // The session id comes last here, but first in identityLookupWithSuccess.
  void loginAndAuthenticateWithSuccess(SuccessBlock success, FailureBlock failure, const std::string& username,
                                       const std::string& password, const Text& dfpSessionId) const;

  // ---- Token-grant and session-token operations ----
  void createAccessTokenWithUsername(const std::string& username, const std::string& password, SuccessBlock success,
                                     FailureBlock failure) const;
  void createAccessTokenForGrantTypeRefreshTokenWithSuccess(SuccessBlock success, FailureBlock failure,
                                                            const Text& refreshToken) const;
  void generateOTPChallengeForEmailAddress(const Text& emailAddress, SuccessBlock success, FailureBlock failure) const;
  // The code goes before the address, and the callbacks come last, as in
  // generateOTPChallengeForEmailAddress.
  void verifyOTPWithVerificationCodeForChallenge(const Text& code, const Text& emailAddress, SuccessBlock success,
                                                 FailureBlock failure) const;
  void verifyOTPChallengeWithSuccess(SuccessBlock success, FailureBlock failure, const Text& dfpSessionId,
                                     const Text& smChallengeToken, const Text& tmSessionId, const Text& locale,
                                     const Text& targetURI, const Text& correlationId, const Text& eventId,
                                     const Text& questionCode, const Text& questionText,
                                     const std::optional<nlohmann::json>& answerList) const;
  // The term GUIDs cannot be left out as they can at sign-up, though a JSON null still fits the
  // type.
  void createAccessTokenForGrantTypeUpdatedTermsWithSuccess(SuccessBlock success, FailureBlock failure,
                                                            const nlohmann::json& termGUIDs) const;
  // Same parameters as the refresh-token grant above, so calling the wrong one compiles.
  void createAccessTokenForGrantTypeTokenRenewalWithSuccess(SuccessBlock success, FailureBlock failure,
                                                            const Text& refreshToken) const;
  // This and the two calls below take no token, unlike the grants above that accept a
  // refreshToken.
  void renewV2TokenWithSuccess(SuccessBlock success, FailureBlock failure) const;
  void logoutV2TokenWithSuccess(SuccessBlock success, FailureBlock failure) const;
  void refreshTokenWithSuccess(SuccessBlock success, FailureBlock failure) const;
