#include <sys/stat.h>

#include "platform/base/AtomicFile.h"
#include "platform/base/Keychain.h"
#include "platform/base/UserDefaults.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

class KeychainTest : public testing::QuorTest {};

mode_t modeOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

TEST_F(KeychainTest, AddCopyUpdateDeleteWithThePlatformsStatusCodes) {
  std::string out;
  EXPECT_EQ(Keychain::copyItem("svc", "token", out), KeychainStatus::ItemNotFound);
  EXPECT_EQ(Keychain::updateItem("svc", "token", "x"), KeychainStatus::ItemNotFound);
  EXPECT_EQ(Keychain::deleteItem("svc", "token"), KeychainStatus::ItemNotFound);

  const std::string secret("s3cr\0et", 7);
  EXPECT_EQ(Keychain::addItem("svc", "token", secret), KeychainStatus::Success);
  // An add that finds an existing item fails and leaves it unchanged.
  EXPECT_EQ(Keychain::addItem("svc", "token", "other"), KeychainStatus::DuplicateItem);
  ASSERT_EQ(Keychain::copyItem("svc", "token", out), KeychainStatus::Success);
  EXPECT_EQ(out, secret);

  // Items are told apart by service and account together.
  EXPECT_EQ(Keychain::addItem("svc2", "token", "b"), KeychainStatus::Success);
  EXPECT_EQ(Keychain::addItem("svc", "token2", "c"), KeychainStatus::Success);

  EXPECT_EQ(Keychain::updateItem("svc", "token", "new"), KeychainStatus::Success);
  ASSERT_EQ(Keychain::copyItem("svc", "token", out), KeychainStatus::Success);
  EXPECT_EQ(out, "new");
  EXPECT_EQ(Keychain::deleteItem("svc", "token"), KeychainStatus::Success);
  EXPECT_EQ(Keychain::copyItem("svc", "token", out), KeychainStatus::ItemNotFound);
  ASSERT_EQ(Keychain::copyItem("svc2", "token", out), KeychainStatus::Success);
  EXPECT_EQ(out, "b");
}

TEST_F(KeychainTest, FileIsOwnerOnlyAndApartFromUserDefaults) {
  mode_t old = ::umask(0);
  auto status = Keychain::addItem("svc", "acct", "secret-value");
  ::umask(old);
  ASSERT_EQ(status, KeychainStatus::Success);
  EXPECT_EQ(modeOf(Keychain::folderPath()), 0700u);
  EXPECT_EQ(modeOf(Keychain::filePath()), 0600u);
  EXPECT_NE(Keychain::filePath(), UserDefaults::filePath());
  UserDefaults::standard().synchronize();
  auto defaultsText = AtomicFile::read(UserDefaults::filePath());
  ASSERT_TRUE(defaultsText);
  EXPECT_EQ(defaultsText->find("secret-value"), std::string::npos);
}

TEST_F(KeychainTest, AnUnreadableFileFailsEveryCallWithoutBeingReplaced) {
  std::filesystem::create_directories(Keychain::folderPath());
  ASSERT_TRUE(AtomicFile::write(Keychain::filePath(), "garbage", mode_t{0600}));
  std::string out;
  EXPECT_EQ(Keychain::addItem("svc", "acct", "v"), KeychainStatus::IO);
  EXPECT_EQ(Keychain::copyItem("svc", "acct", out), KeychainStatus::IO);
  EXPECT_EQ(AtomicFile::read(Keychain::filePath()), "garbage");
}

}  // namespace
}  // namespace quor::platform
