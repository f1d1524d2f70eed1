#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quor::platform {

enum class AuthenticationPolicy { DeviceOwnerAuthenticationWithBiometrics = 1, DeviceOwnerAuthentication = 2 };

inline constexpr const char* kAuthenticationErrorDomain = "com.quor.platform.LocalAuthentication";
// The platform's error codes.
inline constexpr int kAuthenticationErrorAuthenticationFailed = -1;
inline constexpr int kAuthenticationErrorUserCancel = -2;
inline constexpr int kAuthenticationErrorUserFallback = -3;
inline constexpr int kAuthenticationErrorSystemCancel = -4;
inline constexpr int kAuthenticationErrorPasscodeNotSet = -5;
inline constexpr int kAuthenticationErrorBiometryNotAvailable = -6;
inline constexpr int kAuthenticationErrorBiometryNotEnrolled = -7;
inline constexpr int kAuthenticationErrorBiometryLockout = -8;

struct AuthenticationError {
  std::string domain = kAuthenticationErrorDomain;
  int code = 0;
  std::string description;
};

// The device's biometric sensor as tests and the host app script it. It is not available unless
// enabled; an evaluation answers the next scripted answer, and without one the customer cancels.
// Nothing signs anyone in by default.
class Biometrics {
 public:
  struct Evaluation {
    std::string reason;
    std::optional<std::string> fallbackTitle;
  };

  static Biometrics& shared();

  void setAvailable(bool available);
  bool isAvailable() const;
  void setEnrolled(bool enrolled);
  bool isEnrolled() const;
  // The next evaluation succeeds (nullopt) or fails with the error code.
  void scriptAnswer(std::optional<int> errorCode);
  std::optional<std::optional<int>> takeAnswer();
  void recordEvaluation(Evaluation evaluation);
  std::vector<Evaluation> evaluations() const;
  // While held, prompts stay on screen: their answers wait for releaseHeldAnswers().
  void setHoldsAnswers(bool hold);
  void holdOrRun(std::function<void()> answer);
  void releaseHeldAnswers();
  void reset();

 private:
  Biometrics() = default;
  mutable std::mutex mutex_;
  bool available_ = false;
  bool enrolled_ = true;
  std::deque<std::optional<int>> answers_;
  std::vector<Evaluation> evaluations_;
  bool holdsAnswers_ = false;
  std::vector<std::function<void()>> heldAnswers_;
};

// One authentication context: asks whether a policy can be evaluated and evaluates it; the reply
// comes on a background queue. Copies share one evaluation state.
//
// A context whose biometric evaluation passed unlocks one read of a keychain item protected by
// biometrics (`Keychain::copyItem`); the read spends it, so every read needs a fresh evaluation.
// Nothing else marks a context as passed.
class AuthenticationContext {
 public:
  using Reply = std::function<void(bool success, std::optional<AuthenticationError> error)>;

  AuthenticationContext();

  const std::optional<std::string>& localizedFallbackTitle() const { return fallbackTitle_; }
  void setLocalizedFallbackTitle(std::optional<std::string> title) { fallbackTitle_ = std::move(title); }

  bool canEvaluatePolicy(AuthenticationPolicy policy, AuthenticationError* error = nullptr) const;
  void evaluatePolicy(AuthenticationPolicy policy, const std::string& localizedReason, Reply reply) const;

  // Whether the last biometric evaluation passed and has not been spent or invalidated.
  bool hasPassedBiometricEvaluation() const;
  // Spends a passed evaluation: answers whether there was one (the keychain's read).
  bool spendPassedBiometricEvaluation() const;
  void invalidate() const;

 private:
  struct EvaluationState {
    std::mutex mutex;
    bool passed = false;
  };
  std::optional<std::string> fallbackTitle_;
  std::shared_ptr<EvaluationState> state_;
};

}  // namespace quor::platform
