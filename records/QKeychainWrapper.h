#pragma once

#include <optional>
#include <string>

#include "platform/base/Keychain.h"

namespace quor::platform {
class AuthenticationContext;
}

namespace quor {

// Generic-password items of the persisted-values store, one per key. The item's service is
// the host app's bundle identifier (or kQKeychainFallbackService when it has none); values are
// secrets and are never logged.
class QKeychainWrapper {
 public:
  // Adds an item; an existing item for the key is left unchanged (callers delete first).
  static void storeValue(const std::string& value, const std::string& key);
  // The item's text, or absent when there is none or the read fails (a biometry-protected item
  // read without a context whose biometric evaluation just passed).
  static std::optional<std::string> getValueForKey(const std::string& key,
                                                   const platform::AuthenticationContext* context = nullptr);
  // Whether an item exists, without reading it.
  static bool hasValueForKey(const std::string& key);
  static void deleteValueWithKey(const std::string& key);
  // Leaves exactly one item holding the value, with the given access control: the existing item
  // is updated in place (one atomic write), or a new one added.
  static void replaceValue(const std::string& value, const std::string& key,
                           platform::KeychainAccessControl accessControl = platform::KeychainAccessControl::None);

  static std::string serviceName();
};

inline constexpr const char* kQKeychainFallbackService = "com.quor.riduvori.QuorCheckoutLibrary";

}  // namespace quor
