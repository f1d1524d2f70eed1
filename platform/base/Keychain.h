#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quor::platform {

class AuthenticationContext;

// Result codes of keychain operations, with the platform's values.
enum class KeychainStatus : int {
  Success = 0,
  ItemNotFound = -25300,
  DuplicateItem = -25299,
  AuthFailed = -25293,
  Param = -50,
  IO = -36,
};

// An item's access-control attribute. A biometry-protected item's data can be read only through
// an authentication context whose biometric evaluation has just passed; anything else gets
// AuthFailed. Writing, deleting and asking whether the item exists need no evaluation.
enum class KeychainAccessControl { None, BiometryCurrentSet };

// The keychain stand-in: generic-password items (service, account, data) kept in one file
// under the app home, readable by its owner alone (0600, in a 0700 folder) and written
// atomically. Item data are secrets: nothing here logs or prints them. Safe to use from any
// thread; every call reads the file afresh, so there is no state to reset between tests.
//
// A change returns once it is queued for the disk (AtomicFile::writeSoon): the calls after it see
// it at once, and requests sent after it wait until it is on disk. A write that then fails keeps
// the change for this process only, as user defaults keep unsaved changes.
class Keychain {
 public:
  // Adds an item; DuplicateItem when one exists for (service, account), leaving it unchanged.
  static KeychainStatus addItem(const std::string& service, const std::string& account, const std::string& data,
                                KeychainAccessControl accessControl = KeychainAccessControl::None);
  // The item's data bytes, or ItemNotFound. A biometry-protected item needs `context` with a
  // passed biometric evaluation, which the read spends; otherwise AuthFailed.
  static KeychainStatus copyItem(const std::string& service, const std::string& account, std::string& dataOut,
                                 const AuthenticationContext* context = nullptr);
  // Success when the item exists (its data are not read), or ItemNotFound.
  static KeychainStatus containsItem(const std::string& service, const std::string& account);
  // Replaces an existing item's data, or ItemNotFound. The item keeps its access control unless
  // one is given.
  static KeychainStatus updateItem(const std::string& service, const std::string& account, const std::string& data,
                                   std::optional<KeychainAccessControl> accessControl = std::nullopt);
  static std::optional<KeychainAccessControl> accessControlOfItem(const std::string& service,
                                                                  const std::string& account);
  // Deletes an item, or ItemNotFound.
  static KeychainStatus deleteItem(const std::string& service, const std::string& account);

  // The folder and file that hold the items.
  static std::filesystem::path folderPath();
  static std::filesystem::path filePath();
};

}  // namespace quor::platform
