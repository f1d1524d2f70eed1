/*
 * Plays back scripted biometric prompts. evaluatePolicy() clears any earlier pass, checks the
 * sensor, takes the next scripted answer and hands a closure to holdOrRun(), which queues it on
 * the global queue or keeps it until releaseHeldAnswers(). The outcome is fixed at the call, so
 * holding delays only its delivery. The script lives in the shared Biometrics under its mutex,
 * while the pass flag lives in a state block with its own mutex, shared by copies of a context.
 */
#include "platform/kits/Biometrics.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetRegistry.h"

namespace quor::platform {

namespace {
// The code is kept as given even when it has no text of its own: -5, for example, gets the general
// "Authentication failed."
AuthenticationError errorFor(int code) {
  AuthenticationError e;
  e.code = code;
  switch (code) {
    case kAuthenticationErrorBiometryNotAvailable:
      e.description = "Biometry is not available on this device.";
      break;
    case kAuthenticationErrorBiometryNotEnrolled:
      e.description = "No identities are enrolled.";
      break;
    case kAuthenticationErrorUserCancel:
      e.description = "Canceled by user.";
      break;
    case kAuthenticationErrorUserFallback:
      e.description = "Fallback authentication mechanism selected.";
      break;
    case kAuthenticationErrorAuthenticationFailed:
      e.description = "Application retry limit exceeded.";
      break;
    case kAuthenticationErrorBiometryLockout:
      e.description = "Biometry is locked out.";
      break;
    default:
      e.description = "Authentication failed.";
      break;
  }
  return e;
}
}  // namespace

// The instance is never deleted, so the raw pointer captured by the reset hook stays valid until
// the process ends.
Biometrics& Biometrics::shared() {
  static Biometrics* b = [] {
    auto* made = new Biometrics;
    registerResetHook("Biometrics", [made] { made->reset(); });
    return made;
  }();
  return *b;
}

void Biometrics::setAvailable(bool available) {
  std::lock_guard lock(mutex_);
  available_ = available;
}
bool Biometrics::isAvailable() const {
  std::lock_guard lock(mutex_);
  return available_;
}
void Biometrics::setEnrolled(bool enrolled) {
  std::lock_guard lock(mutex_);
  enrolled_ = enrolled;
}
bool Biometrics::isEnrolled() const {
  std::lock_guard lock(mutex_);
  return enrolled_;
}
void Biometrics::scriptAnswer(std::optional<int> errorCode) {
  std::lock_guard lock(mutex_);
  answers_.push_back(errorCode);
}
// The two optional layers differ: an empty outer one means nothing was scripted, an empty inner
// one means a scripted success.
std::optional<std::optional<int>> Biometrics::takeAnswer() {
  std::lock_guard lock(mutex_);
  if (answers_.empty()) return std::nullopt;
  auto a = answers_.front();
  answers_.pop_front();
  return a;
}
void Biometrics::recordEvaluation(Evaluation evaluation) {
  std::lock_guard lock(mutex_);
  evaluations_.push_back(std::move(evaluation));
}
std::vector<Biometrics::Evaluation> Biometrics::evaluations() const {
  std::lock_guard lock(mutex_);
  return evaluations_;
}
void Biometrics::setHoldsAnswers(bool hold) {
  std::lock_guard lock(mutex_);
  holdsAnswers_ = hold;
}
// The flag is tested and the answer stored under one lock, so an answer cannot be added to the
// held list on the strength of a hold that a release has already ended.
void Biometrics::holdOrRun(std::function<void()> answer) {
  {
    std::lock_guard lock(mutex_);
    if (holdsAnswers_) {
      heldAnswers_.push_back(std::move(answer));
      return;
    }
  }
  DispatchQueue::global().async(std::move(answer));
}
void Biometrics::releaseHeldAnswers() {
  std::vector<std::function<void()>> answers;
  {
    std::lock_guard lock(mutex_);
    holdsAnswers_ = false;
    answers.swap(heldAnswers_);
  }
  for (auto& answer : answers) DispatchQueue::global().async(std::move(answer));
}
// Held answers are discarded, so their replies never run. Enrolled returns to true, which leaves
// availability as the only switch to set before an evaluation can succeed.
void Biometrics::reset() {
  std::lock_guard lock(mutex_);
  holdsAnswers_ = false;
  heldAnswers_.clear();
  available_ = false;
  enrolled_ = true;
  answers_.clear();
  evaluations_.clear();
}

AuthenticationContext::AuthenticationContext() : state_(std::make_shared<EvaluationState>()) {}

bool AuthenticationContext::hasPassedBiometricEvaluation() const {
  std::lock_guard lock(state_->mutex);
  return state_->passed;
}

// Reading and clearing under one lock means two concurrent callers cannot both spend the same
// pass.
bool AuthenticationContext::spendPassedBiometricEvaluation() const {
  std::lock_guard lock(state_->mutex);
  const bool passed = state_->passed;
  state_->passed = false;
  return passed;
}

void AuthenticationContext::invalidate() const {
  std::lock_guard lock(state_->mutex);
  state_->passed = false;
}

bool AuthenticationContext::canEvaluatePolicy(AuthenticationPolicy policy, AuthenticationError* error) const {
  (void)policy;
  auto& b = Biometrics::shared();
  // Availability is tested before enrollment, so a sensor that is neither available nor enrolled
  // reports -6, not -7.
  int code = !b.isAvailable()  ? kAuthenticationErrorBiometryNotAvailable
             : !b.isEnrolled() ? kAuthenticationErrorBiometryNotEnrolled
                               : 0;
  if (code != 0 && error) *error = errorFor(code);
  return code == 0;
}

void AuthenticationContext::evaluatePolicy(AuthenticationPolicy policy, const std::string& localizedReason,
                                           Reply reply) const {
  AuthenticationError cannot;
  std::optional<int> outcome;
  // A new evaluation forgets any earlier pass, whatever it answers.
  invalidate();
  if (!canEvaluatePolicy(policy, &cannot)) {
    outcome = cannot.code;
  } else {
    Biometrics::shared().recordEvaluation({localizedReason, fallbackTitle_});
    auto scripted = Biometrics::shared().takeAnswer();
    // An empty outcome means success, so a missing script has to be turned into an explicit -2
    // here.
    outcome = scripted ? *scripted : std::optional<int>(kAuthenticationErrorUserCancel);
  }
  const bool biometric = policy == AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics;
  // The closure holds the state block and not the context, so the context may be destroyed before
  // the answer arrives.
  Biometrics::shared().holdOrRun([reply = std::move(reply), outcome, biometric, state = state_] {
    // Success under DeviceOwnerAuthentication still replies true but leaves the pass flag unset.
    if (!outcome && biometric) {
      // Marked before the reply runs, so the reply may read a protected item at once.
      std::lock_guard lock(state->mutex);
      state->passed = true;
    }
    if (!reply) return;
    if (outcome)
      reply(false, errorFor(*outcome));
    else
      reply(true, std::nullopt);
  });
}

}  // namespace quor::platform
