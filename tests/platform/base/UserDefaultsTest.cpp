#include <filesystem>
#include <thread>

#include "platform/base/AtomicFile.h"
#include "platform/base/Json.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

namespace fs = std::filesystem;

class UserDefaultsTest : public testing::QuorTest {
 protected:
  UserDefaults& defaults = UserDefaults::standard();

  // The store forgets its memory and reads its file again, as a relaunch would.
  void relaunch() {
    Settings::set("APP_HOME", (appHome / "other").string());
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
  defaults.setDouble(0.25, "double");
  defaults.setString("héllo", "string");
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

TEST_F(UserDefaultsTest, OnlySynchronizeWritesAndAnInterruptedSaveKeepsTheOldFile) {
  defaults.setString("first", "k");
  relaunch();
  EXPECT_FALSE(defaults.objectForKey("k")) << "nothing is written before synchronize";

  defaults.setString("first", "k");
  ASSERT_TRUE(defaults.synchronize());
  defaults.setString("second", "k");
  AtomicFile::setBeforeRenameHookForTests([](const fs::path&) { return false; });
  EXPECT_FALSE(defaults.synchronize());
  AtomicFile::setBeforeRenameHookForTests(nullptr);
  EXPECT_EQ(defaults.stringForKey("k"), "second") << "the unsaved value stays in memory";
  relaunch();
  EXPECT_EQ(defaults.stringForKey("k"), "first");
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
  EXPECT_FALSE(defaults.boolForKey("a"));
  EXPECT_FALSE(defaults.stringForKey("a"));
}

TEST_F(UserDefaultsTest, TypedGettersConvertAsThePlatformDoes) {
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
  EXPECT_EQ(AtomicFile::read(UserDefaults::filePath().string() + ".corrupt"), "{not json");
}

TEST_F(UserDefaultsTest, ADamagedFileIsReportedAndAMissingOneIsNot) {
  relaunch();
  EXPECT_FALSE(defaults.foundDamagedFile());  // no file yet: a fresh start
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
  EXPECT_EQ(defaults.integerForKey("worker"), 499);
  EXPECT_EQ(defaults.integerForKey("main"), 499);
}

}  // namespace
}  // namespace quor::platform
