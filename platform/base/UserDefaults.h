#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quor::platform {

// The app's standard user defaults: a key-value store kept in one JSON file in the app-home
// folder ("UserDefaults.json"). Values are JSON-compatible; data and dates follow the
// conventions of platform/base/Json.h (jsonData, jsonDate). In the file, data is written as
// {"$data": "<base64>"}, a date as {"$date": <seconds since 1970>}, and a dictionary that would
// read as one of those is wrapped as {"$dict": {...}}.
//
// Changes live in memory until synchronize() writes the whole store atomically. Safe to use
// from any thread.
class UserDefaults {
 public:
  static UserDefaults& standard();

  // Absent when there is no value for the key.
  std::optional<nlohmann::json> objectForKey(const std::string& key);
  // The platform's conversions: booleans and numbers as themselves, texts such as "YES",
  // "true" or "1" as true; false when absent.
  bool boolForKey(const std::string& key);
  // Numbers (booleans as 0/1, numeric texts parsed); 0 when absent or not numeric.
  long long integerForKey(const std::string& key);
  double doubleForKey(const std::string& key);
  // Texts as themselves, numbers in their text form; absent otherwise.
  std::optional<std::string> stringForKey(const std::string& key);
  // Data values only.
  std::optional<std::string> dataForKey(const std::string& key);
  // Date values only, in seconds since 1970.
  std::optional<double> dateForKey(const std::string& key);

  // A null value removes the key, as setting nil does.
  void setObject(const nlohmann::json& value, const std::string& key);
  void setBool(bool value, const std::string& key);
  void setInteger(long long value, const std::string& key);
  void setDouble(double value, const std::string& key);
  void setString(const std::string& value, const std::string& key);
  void setData(const std::string& bytes, const std::string& key);
  void setDate(double secondsSince1970, const std::string& key);
  void removeObjectForKey(const std::string& key);

  // Writes the store to its file atomically; false when the write failed (the file then
  // keeps its previous contents and the values stay in memory for the next try).
  bool synchronize();

  // The file this store reads and writes (in the current app-home folder).
  static std::filesystem::path filePath();

  // True when the file was there but could not be read (cut short, damaged, unreadable): the
  // store then starts empty (a damaged file is kept aside as "UserDefaults.json.corrupt"), but
  // the app was not freshly installed.
  bool foundDamagedFile();

 private:
  UserDefaults() = default;
  // Loads the file on first use and whenever the app-home folder has changed. Caller holds mutex_.
  void ensureLoaded();
  void reset();

  std::mutex mutex_;
  bool loaded_ = false;
  std::filesystem::path loadedFrom_;
  nlohmann::json values_ = nlohmann::json::object();
  bool damaged_ = false;
};

}  // namespace quor::platform
