#pragma once

#include <optional>
#include <string>

#include "platform/base/DispatchQueue.h"
#include "platform/kits/Biometrics.h"

namespace quor::testing {

// A context whose biometric evaluation has just passed, as after the customer's finger on the
// sensor: the only way to read a biometry-protected keychain item (one read per context). Leaves
// the sensor's availability as it was; answers already scripted are taken first.
inline platform::AuthenticationContext passedBiometricContext() {
  auto& sensor = platform::Biometrics::shared();
  const bool wasAvailable = sensor.isAvailable();
  const bool wasEnrolled = sensor.isEnrolled();
  sensor.setAvailable(true);
  sensor.setEnrolled(true);
  sensor.scriptAnswer(std::nullopt);
  platform::AuthenticationContext context;
  context.evaluatePolicy(platform::AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics, "test read",
                         [](bool, std::optional<platform::AuthenticationError>) {});
  platform::DispatchQueue::global().waitUntilIdle();
  sensor.setAvailable(wasAvailable);
  sensor.setEnrolled(wasEnrolled);
  return context;
}

}  // namespace quor::testing
