/*
 * Keeps texts in the platform keychain, each item addressed by the service name and the caller's
 * key. Nothing is cached, so every call goes to the keychain. Reads turn any status but success
 * into absent or false, and the status of adds and deletes is dropped.
 */
#include "records/QKeychainWrapper.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Keychain.h"

namespace quor {

std::string QKeychainWrapper::serviceName() {
  auto id = platform::AppFolders::bundleIdentifier();
  // The service name is part of each item's address: items stored under another name are not
  // found.
  return id && !id->empty() ? *id : std::string(kQKeychainFallbackService);
}

void QKeychainWrapper::storeValue(const std::string& value, const std::string& key) {
  (void)platform::Keychain::addItem(serviceName(), key, value);
}

std::optional<std::string> QKeychainWrapper::getValueForKey(const std::string& key,
                                                            const platform::AuthenticationContext* context) {
  std::string data;
  if (platform::Keychain::copyItem(serviceName(), key, data, context) != platform::KeychainStatus::Success) {
    return std::nullopt;
  }
  return data;
}

bool QKeychainWrapper::hasValueForKey(const std::string& key) {
  return platform::Keychain::containsItem(serviceName(), key) == platform::KeychainStatus::Success;
}

void QKeychainWrapper::deleteValueWithKey(const std::string& key) {
  (void)platform::Keychain::deleteItem(serviceName(), key);
}

void QKeychainWrapper::replaceValue(const std::string& value, const std::string& key,
                                    platform::KeychainAccessControl accessControl) {
  const auto service = serviceName();
  // Only a missing item leads to an add; after any other status nothing more is written.
  if (platform::Keychain::updateItem(service, key, value, accessControl) == platform::KeychainStatus::ItemNotFound) {
    (void)platform::Keychain::addItem(service, key, value, accessControl);
  }
}

}  // namespace quor
