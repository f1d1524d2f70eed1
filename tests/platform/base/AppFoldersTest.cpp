/*
 * Exercises an app's private folder on disk: where it lies, the vendor identifier stored in it,
 * the bundle facts held beside it, and the atomic file writes made there. The tests steer the code
 * through process-wide state, such as the APP_HOME setting, XDG_DATA_HOME, the device profile and
 * the umask, so the order of setting, checking and restoring matters. Crashes are imitated with a
 * hook that runs just before a write's rename and can refuse it.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/base/AppFolders.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Device.h"
#include "platform/base/Settings.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

namespace fs = std::filesystem;

class AppFoldersTest : public testing::QuorTest {};

using testing::modeOf;

TEST_F(AppFoldersTest, HomeFollowsTheSettingOnEveryCallAndDocumentsIsCreatedOnDemand) {
  EXPECT_EQ(AppFolders::appHome(), appHome);
  auto other = appHome / "elsewhere";
  Settings::set("APP_HOME", other.string());
  EXPECT_EQ(AppFolders::appHome(), other);
  // Asking for the home leaves Documents uncreated; the folder appears only with the
  // documentsDirectory() call below.
  EXPECT_FALSE(fs::exists(other / "Documents"));
  EXPECT_EQ(AppFolders::documentsDirectory(), other / "Documents");
  EXPECT_TRUE(fs::is_directory(other / "Documents"));
}

// Without the setting, each program gets a home of its own under the user's data folder, so two
// apps never read each other's remembered customer, refresh token or consent.
TEST_F(AppFoldersTest, WithoutTheSettingEachProgramHasItsOwnHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // The value is copied before setenv, which may invalidate the pointer getenv returned.
  // Afterwards the pointer is only tested for null, never read through.
  const std::string previous = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", (appHome / "data").c_str(), 1);
  Settings::set("APP_HOME", "");

  // Only the last part of the program's path counts: /usr/bin/corner-shop and
  // /home/me/build/corner-shop both give data/quor-host/corner-shop, so two programs with the same
  // file name share a home.
  const auto shop = AppFolders::defaultAppHome("/usr/bin/corner-shop");
  EXPECT_EQ(shop, appHome / "data" / "quor-host" / "corner-shop");
  EXPECT_NE(AppFolders::defaultAppHome("/opt/garden/bin/garden-app"), shop);
  EXPECT_EQ(AppFolders::defaultAppHome("/home/me/build/corner-shop"), shop) << "the name is what is chosen";
  const auto own = AppFolders::appHome();
  EXPECT_EQ(own, AppFolders::defaultAppHome(AppFolders::programPath()));
  EXPECT_EQ(own.parent_path(), appHome / "data" / "quor-host");
  EXPECT_FALSE(own.filename().empty());
  EXPECT_TRUE(fs::is_directory(own));

  // The checks above are EXPECTs, which carry on after a failure, so the restore is still reached.
  // A variable that was absent is removed again rather than left empty.
  if (saved) {
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

// The vendor identifier is the app home's own: made once, kept in the home, another home's differs;
// a profile that names one (or says there is none) wins, and a spoilt file is replaced.
TEST_F(AppFoldersTest, EachAppHomeKeepsItsOwnVendorIdentifier) {
  const std::string first = Device::vendorIdentifier();
  // Thirty-six characters is the length of a hyphenated UUID: 32 digits and four hyphens.
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(Device::vendorIdentifier(), first);
  EXPECT_EQ(AtomicFile::read(appHome / "VendorIdentifier"), first);

  const auto other = appHome / "other-app";
  Settings::set("APP_HOME", other.string());
  const std::string second = Device::vendorIdentifier();
  EXPECT_EQ(second.size(), 36u);
  EXPECT_NE(second, first);
  Settings::set("APP_HOME", appHome.string());
  // Going back to the first home must bring back its identifier, so one value cached for the whole
  // process would fail here.
  EXPECT_EQ(Device::vendorIdentifier(), first);

  const auto spoilt = appHome / "spoilt-app";
  fs::create_directories(spoilt);
  ASSERT_TRUE(AtomicFile::write(spoilt / "VendorIdentifier", "not an identifier"));
  Settings::set("APP_HOME", spoilt.string());
  const std::string made = Device::vendorIdentifier();
  EXPECT_EQ(made.size(), 36u);
  // The replacement has to be written back too; otherwise the next run would find the spoilt text
  // again.
  EXPECT_EQ(AtomicFile::read(spoilt / "VendorIdentifier"), made);

  auto profile = DeviceProfile::phone();
  profile.vendorIdentifier = "6C2B1F4E-8A1D-4F0B-9C3E-2D7A5B9E1F00";
  Device::setProfile(profile);
  EXPECT_EQ(Device::vendorIdentifier(), "6C2B1F4E-8A1D-4F0B-9C3E-2D7A5B9E1F00");
  profile.vendorIdentifier = std::string();
  Device::setProfile(profile);
  EXPECT_EQ(Device::vendorIdentifier(), "");
}

TEST_F(AppFoldersTest, BundleFactsAreAbsentUntilSet) {
  EXPECT_FALSE(AppFolders::bundleIdentifier());
  AppFolders::setBundleIdentifier("com.example.shop");
  AppFolders::setDisplayName("Shop");
  EXPECT_EQ(AppFolders::bundleIdentifier(), "com.example.shop");
  EXPECT_EQ(AppFolders::displayName(), "Shop");
  EXPECT_FALSE(AppFolders::bundleVersion());
  // Passing nullopt puts the fact back to absent.
  AppFolders::setBundleIdentifier(std::nullopt);
  EXPECT_FALSE(AppFolders::bundleIdentifier());
}

TEST_F(AppFoldersTest, AtomicWriteInterruptedBeforeRenameLeavesTheOldContents) {
  auto file = appHome / "value.txt";
  ASSERT_TRUE(AtomicFile::write(file, "old value"));
  // Returning false abandons the write after its temporary file is made but before the rename, so
  // the target is never touched and write() reports failure.
  AtomicFile::setBeforeRenameHookForTests([](const fs::path&) { return false; });
  EXPECT_FALSE(AtomicFile::write(file, "new value that never lands"));
  AtomicFile::setBeforeRenameHookForTests(nullptr);
  EXPECT_EQ(AtomicFile::read(file), "old value");
  // The stray temporary file a crash leaves does not disturb the next write.
  ASSERT_TRUE(AtomicFile::write(file, "newer"));
  EXPECT_EQ(AtomicFile::read(file), "newer");
}

TEST_F(AppFoldersTest, StaleTemporaryFilesOfInterruptedWritesAreRemoved) {
  // write() does not create missing parent folders, so Keychain has to exist before a write into
  // it can get as far as the hook.
  fs::create_directories(appHome / "Keychain");
  AtomicFile::setBeforeRenameHookForTests([](const fs::path&) { return false; });
  EXPECT_FALSE(AtomicFile::write(appHome / "UserDefaults.json", "{}"));
  EXPECT_FALSE(AtomicFile::write(appHome / "Keychain" / "keychain.json", "{}"));
  AtomicFile::setBeforeRenameHookForTests(nullptr);
  // Files that merely look alike are not ours to remove.
  ASSERT_TRUE(AtomicFile::write(appHome / "notes.tmp-later", "kept"));
  ASSERT_TRUE(AtomicFile::write(appHome / ".hidden.tmp-xyz", "kept"));
  // Counts leftovers in the home and its subfolders. The two lookalikes also contain ".tmp-", so
  // they are excluded by name; the interrupted writes above leave one file in the home and one in
  // Keychain, hence 2.
  auto temporaries = [&] {
    int n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(appHome)) {
      const std::string name = entry.path().filename().string();
      n += name.find(".tmp-") != std::string::npos && name != "notes.tmp-later" && name != ".hidden.tmp-xyz";
    }
    return n;
  };
  EXPECT_EQ(temporaries(), 2);

  // A write under way while the folder is cleaned keeps its temporary file.
  bool landed = false;
  // The cleaning runs inside a third write, between its temporary file and its rename. Were that
  // live file removed, the rename would have nothing to move and the write would fail. The count
  // of 0 afterwards shows that the Keychain leftover went as well.
  AtomicFile::setBeforeRenameHookForTests([&](const fs::path&) {
    AtomicFile::removeStaleTemporaryFiles(appHome);
    return true;
  });
  landed = AtomicFile::write(appHome / "value.txt", "during");
  AtomicFile::setBeforeRenameHookForTests(nullptr);
  EXPECT_TRUE(landed);
  EXPECT_EQ(AtomicFile::read(appHome / "value.txt"), "during");
  EXPECT_EQ(temporaries(), 0);
  EXPECT_TRUE(fs::exists(appHome / "notes.tmp-later"));
  EXPECT_TRUE(fs::exists(appHome / ".hidden.tmp-xyz"));
}

TEST_F(AppFoldersTest, AtomicWriteSetsTheExactModeAndFailsCleanly) {
  auto file = appHome / "secret";
  // With the umask cleared, no permission bits are masked off, so 0600 can come only from the
  // requested mode. The mask belongs to the whole process, so the result is kept in a variable and
  // the mask restored before an ASSERT can leave the test.
  mode_t old = ::umask(0);
  // The explicit length of 3 keeps the zero byte and the "b"; built from the bare literal, the
  // string would end after "a".
  bool ok = AtomicFile::write(file, std::string("a\0b", 3), mode_t{0600});
  ::umask(old);
  ASSERT_TRUE(ok);
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(AtomicFile::read(file), std::string("a\0b", 3));

  std::string error;
  EXPECT_FALSE(AtomicFile::write(appHome / "missing" / "file", "x", std::nullopt, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(AtomicFile::read(appHome / "missing" / "file"));
}

}  // namespace
}  // namespace quor::platform
