#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quor::platform {

// The app's standard user defaults: a key-value store kept in one JSON file in the app-home
// folder ("UserDefaults.json"). Values are JSON-compatible; data and dates follow the
// conventions of platform/base/Json.h (jsonData, jsonDate). In the file, data is written as
// {"$data": "<base64>"}, a date as {"$date": <seconds since 1970>}, and a dictionary that would
// read as one of those is wrapped as {"$dict": {...}}.
//
// Changes live in memory and are saved by themselves: a change (a value that differs from the
// one held) asks for a save at the end of the main run loop's turn, so the changes of one turn
// make one write at most, and the write (the whole store, atomically replaced and flushed to
// disk) runs off the main thread, saves in the order they were taken. A failed write keeps the
// old file; the values stay in memory and go out with the next save. Safe to use from any
// thread.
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

  // Writes what has not been saved yet and waits until it is on disk (tests, and the store
  // itself before it leaves an app home or the process ends); false when a write failed (the
  // file then keeps its previous contents and the values stay in memory for the next try).
  // Blocks the calling thread: the checkout never calls it on the main thread.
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
  // Before a call reads or changes the store (without mutex_): when the app-home folder has
  // changed, what the previous one has not saved yet is written there first.
  void followAppHome();
  void reset();

  // One save: the whole store as the file holds it, taken at one moment.
  struct Snapshot {
    std::filesystem::path path;
    std::string text;
    std::uint64_t change = 0;
  };
  // A value changed: a save at the end of this turn of the main run loop. Caller holds mutex_.
  void changed();
  // The end of the turn: the changes since the last save become a snapshot for the writer.
  void endOfTurn();
  // Takes the snapshot of what is not saved yet, if anything. Caller holds mutex_.
  void takeSnapshot();
  // Writes the snapshots taken so far, in order (the writer; any thread).
  bool writeSnapshots();

  std::mutex mutex_;  // the values and the bookkeeping of saves
  bool loaded_ = false;
  std::filesystem::path loadedFrom_;
  nlohmann::json values_ = nlohmann::json::object();
  bool damaged_ = false;
  std::set<std::filesystem::path> setAside_;  // unreadable files, moved aside by their next save
  std::uint64_t changes_ = 0;     // changes made
  std::uint64_t snapshotted_ = 0;  // changes already in a snapshot
  bool turnPending_ = false;       // a save is asked for at the end of this turn
  std::vector<Snapshot> snapshots_;  // taken, not written yet, oldest first

  std::mutex writeMutex_;  // one writer at a time; taken before mutex_, never inside it
  bool lastWriteSucceeded_ = true;
};

}  // namespace quor::platform
