#include "platform/base/UserDefaults.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/base/AppFolders.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Base64.h"
#include "platform/base/Json.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"

namespace quor::platform {

namespace {

bool looksTagged(const nlohmann::json& obj) {
  return obj.is_object() && obj.size() == 1 &&
         (obj.contains("$data") || obj.contains("$dict") || obj.contains("$date"));
}

// In-memory value -> file form.
nlohmann::json encode(const nlohmann::json& v) {
  if (v.is_binary()) return nlohmann::json{{"$data", Base64::encode(*jsonDataBytes(v))}};
  if (isJsonDate(v)) return v;
  if (v.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : v) out.push_back(encode(e));
    return out;
  }
  if (v.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = encode(it.value());
    if (looksTagged(out)) return nlohmann::json{{"$dict", out}};
    return out;
  }
  return v;
}

// File form -> in-memory value. Tagged forms that do not decode stay as written.
nlohmann::json decode(const nlohmann::json& v) {
  if (v.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : v) out.push_back(decode(e));
    return out;
  }
  if (!v.is_object()) return v;
  if (v.size() == 1 && v.contains("$data") && v["$data"].is_string()) {
    if (auto bytes = Base64::decode(v["$data"].get<std::string>())) return jsonData(*bytes);
  }
  if (isJsonDate(v)) return v;
  const nlohmann::json& inner = (v.size() == 1 && v.contains("$dict") && v["$dict"].is_object()) ? v["$dict"] : v;
  nlohmann::json out = nlohmann::json::object();
  for (auto it = inner.begin(); it != inner.end(); ++it) out[it.key()] = decode(it.value());
  return out;
}

bool textIsTrue(const std::string& s) {
  // The platform's reading of a text as a boolean: skip blanks and leading zeros and an
  // optional sign, then Y, y, T, t or a digit 1-9 means true.
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  if (i >= s.size()) return false;
  char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string numberText(const nlohmann::json& v) {
  if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
  std::ostringstream out;
  out.precision(17);
  out << v.get<double>();
  return out.str();
}

}  // namespace

UserDefaults& UserDefaults::standard() {
  static UserDefaults* instance = [] {
    auto* d = new UserDefaults();  // lives for the process; never destroyed during exit
    registerResetHook("UserDefaults", [d] { d->reset(); });
    // What the last turn changed reaches the disk before the process ends.
    std::atexit([] { standard().synchronize(); });
    return d;
  }();
  return *instance;
}

std::filesystem::path UserDefaults::filePath() { return AppFolders::appHome() / "UserDefaults.json"; }

void UserDefaults::reset() {
  // As an app that stops: what it changed is saved first.
  synchronize();
  std::lock_guard<std::mutex> lock(mutex_);
  loaded_ = false;
  loadedFrom_.clear();
  values_ = nlohmann::json::object();
  damaged_ = false;
  setAside_.clear();
  snapshotted_ = changes_;
  lastWriteSucceeded_ = true;
}

void UserDefaults::followAppHome() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!loaded_ || filePath() == loadedFrom_) return;
  }
  synchronize();
}

bool UserDefaults::foundDamagedFile() {
  followAppHome();
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  return damaged_;
}

void UserDefaults::ensureLoaded() {
  auto path = filePath();
  if (loaded_ && path == loadedFrom_) return;
  // Leaving an app home: what it has not saved yet goes there (followAppHome has written it
  // already unless another thread changed it meanwhile).
  if (loaded_) takeSnapshot();
  loaded_ = true;
  loadedFrom_ = path;
  values_ = nlohmann::json::object();
  damaged_ = false;
  // The first read of an app home starts a run there: writes an earlier run left unfinished
  // (a crash between writing and renaming) are cleared away.
  AtomicFile::removeStaleTemporaryFiles(path.parent_path());
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  auto text = AtomicFile::read(path);
  if (!text) {
    damaged_ = exists;
    return;
  }
  auto parsed = parseJsonText(*text);
  if (parsed.is_discarded() || !parsed.is_object()) {
    // Kept aside rather than overwritten: the writer moves it before the next save (a rename is
    // a disk write, which the main thread leaves to the writer).
    damaged_ = true;
    setAside_.insert(path);
    return;
  }
  values_ = decode(parsed);
}

std::optional<nlohmann::json> UserDefaults::objectForKey(const std::string& key) {
  followAppHome();
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  auto it = values_.find(key);
  if (it == values_.end() || it->is_null()) return std::nullopt;
  return *it;
}

bool UserDefaults::boolForKey(const std::string& key) {
  auto v = objectForKey(key);
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) return textIsTrue(v->get<std::string>());
  return false;
}

long long UserDefaults::integerForKey(const std::string& key) {
  auto v = objectForKey(key);
  if (!v) return 0;
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_number_integer()) return v->get<long long>();
  if (v->is_number()) return static_cast<long long>(v->get<double>());
  if (v->is_string()) return std::strtoll(v->get<std::string>().c_str(), nullptr, 10);
  return 0;
}

double UserDefaults::doubleForKey(const std::string& key) {
  auto v = objectForKey(key);
  if (!v) return 0;
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) return std::strtod(v->get<std::string>().c_str(), nullptr);
  return 0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) {
  auto v = objectForKey(key);
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return numberText(*v);
  return std::nullopt;
}

std::optional<std::string> UserDefaults::dataForKey(const std::string& key) {
  auto v = objectForKey(key);
  return v ? jsonDataBytes(*v) : std::nullopt;
}

std::optional<double> UserDefaults::dateForKey(const std::string& key) {
  auto v = objectForKey(key);
  return v ? jsonDateSeconds(*v) : std::nullopt;
}

void UserDefaults::setObject(const nlohmann::json& value, const std::string& key) {
  followAppHome();
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  auto it = values_.find(key);
  if (value.is_null()) {
    if (it == values_.end()) return;
    values_.erase(it);
  } else {
    if (it != values_.end() && *it == value) return;
    values_[key] = value;
  }
  changed();
}

void UserDefaults::setBool(bool value, const std::string& key) { setObject(value, key); }
void UserDefaults::setInteger(long long value, const std::string& key) { setObject(value, key); }
void UserDefaults::setDouble(double value, const std::string& key) { setObject(value, key); }
void UserDefaults::setString(const std::string& value, const std::string& key) { setObject(value, key); }
void UserDefaults::setData(const std::string& bytes, const std::string& key) { setObject(jsonData(bytes), key); }
void UserDefaults::setDate(double secondsSince1970, const std::string& key) {
  setObject(jsonDate(secondsSince1970), key);
}
void UserDefaults::removeObjectForKey(const std::string& key) { setObject(nullptr, key); }

void UserDefaults::changed() {
  ++changes_;
  if (turnPending_) return;
  turnPending_ = true;
  RunLoop::main().atEndOfTurn([this] { endOfTurn(); });
}

void UserDefaults::endOfTurn() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    turnPending_ = false;
    takeSnapshot();
    if (snapshots_.empty()) return;
  }
  DispatchQueue::global().async([this] { writeSnapshots(); });
}

void UserDefaults::takeSnapshot() {
  if (!loaded_ || snapshotted_ == changes_) return;
  snapshotted_ = changes_;
  snapshots_.push_back({loadedFrom_,
                        encode(values_).dump(2, ' ', false, nlohmann::json::error_handler_t::replace), changes_});
}

bool UserDefaults::writeSnapshots() {
  std::lock_guard<std::mutex> writing(writeMutex_);
  std::vector<Snapshot> pending;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending.swap(snapshots_);
  }
  for (std::size_t i = 0; i < pending.size(); ++i) {
    // Only the latest snapshot of a file needs writing.
    if (i + 1 < pending.size() && pending[i + 1].path == pending[i].path) continue;
    bool damagedFirst = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      damagedFirst = setAside_.erase(pending[i].path) > 0;
    }
    if (damagedFirst) {
      std::error_code ec;
      std::filesystem::rename(pending[i].path, pending[i].path.string() + ".corrupt", ec);
    }
    const bool written = AtomicFile::write(pending[i].path, pending[i].text);
    std::lock_guard<std::mutex> lock(mutex_);
    lastWriteSucceeded_ = written;
    // A failed write leaves its changes unsaved: the next snapshot of this file carries them.
    if (!written && pending[i].path == loadedFrom_) snapshotted_ = std::min(snapshotted_, pending[i].change - 1);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return lastWriteSucceeded_;
}

bool UserDefaults::synchronize() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    takeSnapshot();
  }
  return writeSnapshots();
}

}  // namespace quor::platform
