#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quor::platform {

// Result codes of keychain operations, with the platform's values.
enum class KeychainStatus : int {
  Success = 0,
  ItemNotFound = -25300,
  DuplicateItem = -25299,
  Param = -50,
  IO = -36,
};

// The keychain stand-in: generic-password items (service, account, data) kept in one file
// under the app home, readable by its owner alone (0600, in a 0700 folder) and written
// atomically. Item data are secrets: nothing here logs or prints them. Safe to use from any
// thread; every call reads the file afresh, so there is no state to reset between tests.
class Keychain {
 public:
  // Adds an item; DuplicateItem when one exists for (service, account), leaving it unchanged.
  static KeychainStatus addItem(const std::string& service, const std::string& account, const std::string& data);
  // The item's data bytes, or ItemNotFound.
  static KeychainStatus copyItem(const std::string& service, const std::string& account, std::string& dataOut);
  // Replaces an existing item's data, or ItemNotFound.
  static KeychainStatus updateItem(const std::string& service, const std::string& account, const std::string& data);
  // Deletes an item, or ItemNotFound.
  static KeychainStatus deleteItem(const std::string& service, const std::string& account);

  // The folder and file that hold the items.
  static std::filesystem::path folderPath();
  static std::filesystem::path filePath();
};

}  // namespace quor::platform
