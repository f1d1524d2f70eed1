#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quor {

class QChallengeInfo;
class QViewController;

// Where an express sign-in hands the customer to the identity checks, the password reset and the
// re-authentication, in one place: the screens those areas build are made here and nowhere else
// in express checkout.
namespace QExpressHandOffs {

// The step-up choice after a challenged sign-in, for `userName`.
std::shared_ptr<QViewController> stepupOptions(const std::shared_ptr<QChallengeInfo>& challenge,
                                               const std::optional<std::string>& userName);
// The security-question screen, opened directly for a challenge without the code scope.
std::shared_ptr<QViewController> securityQuestions(const std::shared_ptr<QChallengeInfo>& challenge);
// The updated-terms screen with the terms to accept.
std::shared_ptr<QViewController> updatedTerms(const std::optional<nlohmann::json>& guids);
// The password re-authentication put in front of `next` while access is restricted.
std::shared_ptr<QViewController> reauthorizeSignIn(const std::shared_ptr<QViewController>& next);
// The password reset's e-mail screen, filled with `userName` when given.
std::shared_ptr<QViewController> forgotPasswordEmail(const std::optional<std::string>& userName);

}  // namespace QExpressHandOffs

}  // namespace quor
