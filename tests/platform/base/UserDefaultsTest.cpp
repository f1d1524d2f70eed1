/*
 * Drives the shared defaults store through its setters, its saves and its reloads, and compares
 * what it holds in memory with what is on disk. Setters change memory at once; the file follows
 * when the main run loop's turn ends, or directly through synchronize. endTurn waits for the first
 * kind of save and relaunch forces a fresh read, so persistence is proved by reading back after
 * relaunch. The hook that runs before a file's rename lets tests count writes or cut one off; it
 * is set through a static function, so the tests that set it clear it again.
 */
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/AtomicFile.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

namespace fs = std::filesystem;

class UserDefaultsTest : public testing::QuorTest {
 protected:
  UserDefaults& defaults = UserDefaults::standard();

  // The main run loop's turn ends and the save it asked for is on disk.
  void endTurn() {
    // The order matters: draining the main loop is what hands the save to the background queue, so
    // waiting on that queue first could find it idle too early.
    RunLoop::main().drain();
    DispatchQueue::global().waitUntilIdle();
  }

  // The store forgets its memory and reads its file again, as a relaunch would.
  void relaunch() {
    Settings::set("APP_HOME", (appHome / "other").string());
    // The read makes the store notice that its home has moved. Without it the setting would be
    // back at its old value before the store looked, and memory would be kept.
    defaults.objectForKey("x");
    Settings::set("APP_HOME", appHome.string());
  }
};

TEST_F(UserDefaultsTest, EveryKindOfValueSurvivesSaveAndReload) {
  auto dict = nlohmann::json{{"nested", nlohmann::json::array({1, "two", nullptr})}, {"blob", jsonData("\x01\x02")}};
  // A dictionary that looks like one of the file's own tags must come back unchanged.
  auto lookalike = nlohmann::json{{"$data", "AAAA"}};
  defaults.setBool(true, "bool");
  defaults.setInteger(-42, "int");
  // 0.25 and the half second in the date below are exact in binary, so the reloaded values can be
  // compared for plain equality.
  defaults.setDouble(0.25, "double");
  defaults.setString("héllo", "string");
  // The explicit length of 5 keeps the leading zero byte; built from the literal alone, the string
  // would end there and be empty. The last byte, 0xff, is never valid in UTF-8, so this value
  // cannot pass as ordinary text.
  defaults.setData(std::string("\0PNG\xff", 5), "data");
  defaults.setDate(1767225600.5, "date");
  defaults.setObject(dict, "dict");
  defaults.setObject(lookalike, "lookalike");
  ASSERT_TRUE(defaults.synchronize());

  relaunch();
  EXPECT_TRUE(defaults.boolForKey("bool"));
  EXPECT_EQ(defaults.integerForKey("int"), -42);
  EXPECT_EQ(defaults.doubleForKey("double"), 0.25);
  EXPECT_EQ(defaults.stringForKey("string"), "héllo");
  EXPECT_EQ(defaults.dataForKey("data"), std::string("\0PNG\xff", 5));
  EXPECT_EQ(defaults.dateForKey("date"), 1767225600.5);
  EXPECT_EQ(defaults.objectForKey("dict"), dict);
  EXPECT_EQ(defaults.objectForKey("lookalike"), lookalike);
}

TEST_F(UserDefaultsTest, TheChangesOfOneTurnMakeOneWriteOffTheMainThread) {
  struct Write {
    bool onMainThread;
  };
  std::vector<Write> writes;
  std::mutex mutex;
  // Each write calls the hook once, so the vector's size is the number of writes. Returning true
  // lets the rename go ahead. The lock is there because the hook runs on a background thread.
  AtomicFile::setBeforeRenameHookForTests([&](const fs::path&) {
    std::lock_guard lock(mutex);
    writes.push_back({isMainThread()});
    return true;
  });
  defaults.setString("a", "k1");
  defaults.setString("b", "k2");
  defaults.setString("c", "k1");
  EXPECT_TRUE(writes.empty()) << "nothing is written inside the turn";
  endTurn();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_FALSE(writes[0].onMainThread);

  // Values equal to those held change nothing, so nothing is written.
  defaults.setString("c", "k1");
  defaults.setString("b", "k2");
  defaults.removeObjectForKey("never-set");
  endTurn();
  EXPECT_EQ(writes.size(), 1u);

  defaults.removeObjectForKey("k2");
  endTurn();
  EXPECT_EQ(writes.size(), 2u);
  // The hook refers to this test's local variables, so it has to be gone before they are.
  AtomicFile::setBeforeRenameHookForTests(nullptr);
  relaunch();
  EXPECT_EQ(defaults.stringForKey("k1"), "c");
  EXPECT_FALSE(defaults.objectForKey("k2"));
}

TEST_F(UserDefaultsTest, AWriteCutOffBeforeItsRenameKeepsTheOldFileAndLosesNothing) {
  defaults.setString("first", "k");
  endTurn();
  // As a crash between writing the new file and renaming it over the old one would.
  AtomicFile::setBeforeRenameHookForTests([](const fs::path&) { return false; });
  defaults.setString("second", "k");
  endTurn();
  EXPECT_EQ(defaults.stringForKey("k"), "second") << "the unsaved value stays in memory";
  EXPECT_NE(AtomicFile::read(UserDefaults::filePath())->find("first"), std::string::npos);
  AtomicFile::setBeforeRenameHookForTests(nullptr);

  // The next save carries the change that did not reach the disk.
  defaults.setString("other", "k2");
  endTurn();
  relaunch();
  EXPECT_EQ(defaults.stringForKey("k"), "second");
  EXPECT_EQ(defaults.stringForKey("k2"), "other");
}

TEST_F(UserDefaultsTest, SynchronizeWritesAtOnceAndLeavingTheAppHomeSavesFirst) {
  defaults.setString("now", "k");
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_NE(AtomicFile::read(UserDefaults::filePath())->find("now"), std::string::npos);
  defaults.setString("later", "k");
  relaunch();  // no turn ended in between
  EXPECT_EQ(defaults.stringForKey("k"), "later");
}

TEST_F(UserDefaultsTest, RemovingAndNullClearTheKey) {
  defaults.setString("v", "a");
  defaults.setString("v", "b");
  defaults.removeObjectForKey("a");
  defaults.setObject(nullptr, "b");
  ASSERT_TRUE(defaults.synchronize());
  relaunch();
  EXPECT_FALSE(defaults.objectForKey("a"));
  EXPECT_FALSE(defaults.objectForKey("b"));
  // A missing key reads as false through the boolean getter, but as no value at all through the
  // string getter.
  EXPECT_FALSE(defaults.boolForKey("a"));
  EXPECT_FALSE(defaults.stringForKey("a"));
}

TEST_F(UserDefaultsTest, TypedGettersConvertAsThePlatformDoes) {
  // What one stored value yields through three getters, with nullopt for no string form. Numbers
  // become strings (7 gives "7") while booleans and arrays do not. "YES" is true but 0 as an
  // integer; "12" is true and 12.
  struct Case {
    nlohmann::json value;
    bool asBool;
    long long asInteger;
    std::optional<std::string> asString;
  };
  const Case cases[] = {
      {true, true, 1, std::nullopt},
      {0, false, 0, "0"},
      {7, true, 7, "7"},
      {"YES", true, 0, "YES"},
      {"true", true, 0, "true"},
      {"no", false, 0, "no"},
      {"12", true, 12, "12"},
      {nlohmann::json::array(), false, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    defaults.setObject(c.value, "k");
    EXPECT_EQ(defaults.boolForKey("k"), c.asBool) << c.value;
    EXPECT_EQ(defaults.integerForKey("k"), c.asInteger) << c.value;
    EXPECT_EQ(defaults.stringForKey("k"), c.asString) << c.value;
  }
  defaults.setString("text", "k");
  EXPECT_FALSE(defaults.dataForKey("k"));
  EXPECT_FALSE(defaults.dateForKey("k"));
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsSetAsideNotOverwritten) {
  ASSERT_TRUE(AtomicFile::write(UserDefaults::filePath(), "{not json"));
  relaunch();
  EXPECT_FALSE(defaults.objectForKey("k"));
  defaults.setString("v", "k");
  ASSERT_TRUE(defaults.synchronize());
  // The save above wrote a new file at the usual path, so the old bytes survive only under the
  // added suffix.
  EXPECT_EQ(AtomicFile::read(UserDefaults::filePath().string() + ".corrupt"), "{not json");
}

TEST_F(UserDefaultsTest, ADamagedFileIsReportedAndAMissingOneIsNot) {
  relaunch();
  EXPECT_FALSE(defaults.foundDamagedFile());  // no file yet: a fresh start
  // The first text stops inside a string. The second has balanced brackets but is nested 1000
  // deep, and the store must report that as damage too.
  for (const std::string& damaged : {std::string("{\"k\": \"v"), std::string(1000, '[') + std::string(1000, ']')}) {
    SCOPED_TRACE(damaged.substr(0, 8));
    ASSERT_TRUE(AtomicFile::write(UserDefaults::filePath(), damaged));
    relaunch();
    EXPECT_TRUE(defaults.foundDamagedFile());
    EXPECT_FALSE(defaults.objectForKey("k"));
  }
}

TEST_F(UserDefaultsTest, MainAndBackgroundThreadsCanUseItTogether) {
  std::thread worker([&] {
    for (int i = 0; i < 500; ++i) {
      defaults.setInteger(i, "worker");
      // Ten direct saves, at 0, 50 and so on up to 450, overlap with the main thread's own
      // changes.
      if (i % 50 == 0) defaults.synchronize();
    }
  });
  for (int i = 0; i < 500; ++i) {
    defaults.setInteger(i, "main");
    defaults.integerForKey("worker");
  }
  worker.join();
  ASSERT_TRUE(defaults.synchronize());
  relaunch();
  // Both loops end at 499. The worker last saved at 450, so its final value reaches the disk for
  // certain only through the synchronize after the join.
  EXPECT_EQ(defaults.integerForKey("worker"), 499);
  EXPECT_EQ(defaults.integerForKey("main"), 499);
}

}  // namespace
}  // namespace quor::platform
