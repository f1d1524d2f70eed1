/*
 * Keeps data by service and account in one JSON document under the app home. Each operation on an
 * item takes the same mutex, loads the whole list and looks the item up; a change edits that
 * loaded copy and queues the whole list to be written again. The lock is held from load to save,
 * so one change in this process cannot overwrite another. A list that cannot be read ends the
 * operation before anything is written. Access control is stored with the item and checked where
 * its data is copied out.
 */
#include "platform/base/Keychain.h"

#include <sys/stat.h>

#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/base/AppFolders.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Base64.h"
#include "platform/base/Json.h"
#include "platform/kits/Biometrics.h"

namespace quor::platform {

namespace {

// File form: {"items": [{"service": ..., "account": ..., "data": "<base64>"
// [, "accessControl": "biometryCurrentSet"]}]}.
constexpr const char* kAccessControlKey = "accessControl";
constexpr const char* kBiometryCurrentSet = "biometryCurrentSet";
std::mutex& keychainMutex() {
  static std::mutex m;
  return m;
}

// Makes the folder if needed and sets it to owner-only access on each save, even if it already
// existed. The result rests on is_directory, because create_directories also returns false for a
// folder that is already there.
bool ensurePrivateFolder() {
  auto folder = Keychain::folderPath();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) return false;
  return ::chmod(folder.c_str(), 0700) == 0;
}

// The items on disk, or absent when the file exists but cannot be read as a keychain (so that
// no write replaces it with an empty one).
std::optional<nlohmann::json> loadItems() {
  auto path = Keychain::filePath();
  // Narrow a file whose mode was widened behind our back.
  ::chmod(path.c_str(), 0600);
  // The newest items, queued for the disk or on it.
  auto text = AtomicFile::read(path);
  // No file yet means an empty keychain, which lets the first addItem succeed. A file that exists
  // but gave no text is a failure, which the callers report as IO.
  if (!text) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return nlohmann::json::array();
    return std::nullopt;
  }
  auto parsed = parseJsonText(*text);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("items") || !parsed["items"].is_array()) {
    return std::nullopt;
  }
  return parsed["items"];
}

// Queued for the background writer: no caller waits for the disk, the next read already sees
// the items, and the requests sent from now on wait for them (a token must be kept before the
// service that issued it is asked anything more).
bool saveItems(const nlohmann::json& items) {
  // False means that nothing was queued. True means that the write was queued, not that it has
  // reached the disk.
  if (!ensurePrivateFolder()) return false;
  nlohmann::json doc{{"items", items}};
  // By default dump throws on a string that is not valid UTF-8; with replace, the bad bytes are
  // written as the replacement character.
  AtomicFile::writeSoon(Keychain::filePath(), doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                        {.mode = mode_t{0600}, .precedesRequests = true});
  return true;
}

// Both names must match exactly. Entries that are not objects, or lack either name as a string,
// are passed over but stay in the list and are written back with it. The iterator points into
// `items`, so it must be used before the list grows or shrinks.
nlohmann::json::iterator findItem(nlohmann::json& items, const std::string& service, const std::string& account) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (!it->is_object()) continue;
    auto s = it->find("service");
    auto a = it->find("account");
    if (s != it->end() && a != it->end() && s->is_string() && a->is_string() && *s == service && *a == account) {
      return it;
    }
  }
  return items.end();
}

// Anything but a plain item reads as protected, so a damaged attribute never opens an item.
KeychainAccessControl accessControlOf(const nlohmann::json& item) {
  // The key's presence alone decides: even {"accessControl": null} reads as BiometryCurrentSet.
  auto it = item.find(kAccessControlKey);
  if (it == item.end()) return KeychainAccessControl::None;
  return KeychainAccessControl::BiometryCurrentSet;
}

void setAccessControl(nlohmann::json& item, KeychainAccessControl accessControl) {
  // None is stored by removing the key, since accessControlOf takes any value under it as
  // protection.
  if (accessControl == KeychainAccessControl::None) {
    item.erase(kAccessControlKey);
  } else {
    item[kAccessControlKey] = kBiometryCurrentSet;
  }
}

}  // namespace

std::filesystem::path Keychain::folderPath() { return AppFolders::appHome() / "Keychain"; }
std::filesystem::path Keychain::filePath() { return folderPath() / "keychain.json"; }

KeychainStatus Keychain::addItem(const std::string& service, const std::string& account, const std::string& data,
                                 KeychainAccessControl accessControl) {
  std::lock_guard<std::mutex> lock(keychainMutex());
  auto items = loadItems();
  if (!items) return KeychainStatus::IO;
  // An existing item is never overwritten here; updateItem does that. This keeps each service and
  // account pair to one item.
  if (findItem(*items, service, account) != items->end()) return KeychainStatus::DuplicateItem;
  // The data may be any bytes, while JSON strings must be UTF-8, hence the Base64.
  nlohmann::json item{{"service", service}, {"account", account}, {"data", Base64::encode(data)}};
  setAccessControl(item, accessControl);
  items->push_back(std::move(item));
  return saveItems(*items) ? KeychainStatus::Success : KeychainStatus::IO;
}

KeychainStatus Keychain::copyItem(const std::string& service, const std::string& account, std::string& dataOut,
                                  const AuthenticationContext* context) {
  std::lock_guard<std::mutex> lock(keychainMutex());
  auto items = loadItems();
  if (!items) return KeychainStatus::IO;
  auto it = findItem(*items, service, account);
  if (it == items->end()) return KeychainStatus::ItemNotFound;
  // The context is asked only after the item is found and proves to be protected, so a missing or
  // unprotected item never spends an evaluation. A protected item without a context fails.
  if (accessControlOf(*it) != KeychainAccessControl::None &&
      (context == nullptr || !context->spendPassedBiometricEvaluation())) {
    return KeychainStatus::AuthFailed;
  }
  auto data = it->contains("data") && (*it)["data"].is_string() ? Base64::decode((*it)["data"].get<std::string>())
                                                                : std::nullopt;
  // Data that is missing, not a string or not decodable gives IO. On every failure `dataOut` keeps
  // what it held.
  if (!data) return KeychainStatus::IO;
  dataOut = std::move(*data);
  return KeychainStatus::Success;
}

// Needs no context even for a protected item, because none of its data is handed out.
KeychainStatus Keychain::containsItem(const std::string& service, const std::string& account) {
  std::lock_guard<std::mutex> lock(keychainMutex());
  auto items = loadItems();
  if (!items) return KeychainStatus::IO;
  return findItem(*items, service, account) == items->end() ? KeychainStatus::ItemNotFound : KeychainStatus::Success;
}

std::optional<KeychainAccessControl> Keychain::accessControlOfItem(const std::string& service,
                                                                   const std::string& account) {
  std::lock_guard<std::mutex> lock(keychainMutex());
  auto items = loadItems();
  // Absent stands for an unreadable list as well as for no such item; an item found without
  // protection gives None instead.
  if (!items) return std::nullopt;
  auto it = findItem(*items, service, account);
  if (it == items->end()) return std::nullopt;
  return accessControlOf(*it);
}

KeychainStatus Keychain::updateItem(const std::string& service, const std::string& account, const std::string& data,
                                    std::optional<KeychainAccessControl> accessControl) {
  std::lock_guard<std::mutex> lock(keychainMutex());
  auto items = loadItems();
  if (!items) return KeychainStatus::IO;
  auto it = findItem(*items, service, account);
  if (it == items->end()) return KeychainStatus::ItemNotFound;
  (*it)["data"] = Base64::encode(data);
  // Leaving the argument out keeps the item's present protection, whereas passing None removes it.
  if (accessControl) setAccessControl(*it, *accessControl);
  return saveItems(*items) ? KeychainStatus::Success : KeychainStatus::IO;
}

KeychainStatus Keychain::deleteItem(const std::string& service, const std::string& account) {
  std::lock_guard<std::mutex> lock(keychainMutex());
  auto items = loadItems();
  if (!items) return KeychainStatus::IO;
  auto it = findItem(*items, service, account);
  if (it == items->end()) return KeychainStatus::ItemNotFound;
  // Deleting the last item leaves a file with an empty "items" array, which loads as an empty
  // keychain.
  items->erase(it);
  return saveItems(*items) ? KeychainStatus::Success : KeychainStatus::IO;
}

}  // namespace quor::platform
