/*
 * Checks secret storage by service and account: its status codes, the biometric gate on protected
 * items, and the file behind it. A protected read needs a context whose biometric evaluation has
 * passed, and the read uses that pass up. The sensor is shared and answers as scripted, so a case
 * sets the answer first, then evaluates, then waits for the global queue before it reads. File
 * checks wait for queued writes, because storing happens off the calling thread.
 */
#include <sys/stat.h>

#include "platform/base/AtomicFile.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Keychain.h"
#include "platform/base/UserDefaults.h"
#include "platform/kits/Biometrics.h"
#include "tests/support/BiometricContext.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

class KeychainTest : public testing::QuorTest {};

using testing::modeOf;

TEST_F(KeychainTest, AddCopyUpdateDeleteWithThePlatformsStatusCodes) {
  std::string out;
  EXPECT_EQ(Keychain::copyItem("svc", "token", out), KeychainStatus::ItemNotFound);
  EXPECT_EQ(Keychain::updateItem("svc", "token", "x"), KeychainStatus::ItemNotFound);
  EXPECT_EQ(Keychain::deleteItem("svc", "token"), KeychainStatus::ItemNotFound);

  // Seven bytes with a zero in the middle; the length is given so that the part after the zero is
  // stored and compared too.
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

TEST_F(KeychainTest, ABiometryProtectedItemOpensOnlyOnceForEachPassedEvaluation) {
  ASSERT_EQ(Keychain::addItem("svc", "rt", "token", KeychainAccessControl::BiometryCurrentSet),
            KeychainStatus::Success);
  // Asking whether a protected item exists needs no evaluation; only reading its value does.
  EXPECT_EQ(Keychain::containsItem("svc", "rt"), KeychainStatus::Success);
  EXPECT_EQ(Keychain::containsItem("svc", "none"), KeychainStatus::ItemNotFound);

  std::string out;
  // The refusal is AuthFailed and not ItemNotFound, so a caller can tell a locked item from an
  // absent one.
  EXPECT_EQ(Keychain::copyItem("svc", "rt", out), KeychainStatus::AuthFailed);
  AuthenticationContext untried;
  EXPECT_EQ(Keychain::copyItem("svc", "rt", out, &untried), KeychainStatus::AuthFailed);

  // A failed or cancelled evaluation, and one of another policy, open nothing.
  auto& sensor = Biometrics::shared();
  sensor.setAvailable(true);
  for (std::optional<int> answer : {std::optional<int>(kAuthenticationErrorAuthenticationFailed),
                                    std::optional<int>(kAuthenticationErrorUserCancel)}) {
    sensor.scriptAnswer(answer);
    AuthenticationContext failed;
    failed.evaluatePolicy(AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics, "r", {});
    // The outcome arrives through the global queue. Without the wait, the read could meet an
    // unfinished evaluation instead of a failed one.
    DispatchQueue::global().waitUntilIdle();
    EXPECT_EQ(Keychain::copyItem("svc", "rt", out, &failed), KeychainStatus::AuthFailed);
  }
  // An empty answer carries no error, so the refusal below is due to the policy and not to a
  // failed evaluation.
  sensor.scriptAnswer(std::nullopt);
  AuthenticationContext passcode;
  passcode.evaluatePolicy(AuthenticationPolicy::DeviceOwnerAuthentication, "r", {});
  DispatchQueue::global().waitUntilIdle();
  EXPECT_EQ(Keychain::copyItem("svc", "rt", out, &passcode), KeychainStatus::AuthFailed);
  // The refused reads have left the output string untouched.
  EXPECT_TRUE(out.empty());

  auto passed = testing::passedBiometricContext();
  EXPECT_TRUE(passed.hasPassedBiometricEvaluation());
  ASSERT_EQ(Keychain::copyItem("svc", "rt", out, &passed), KeychainStatus::Success);
  EXPECT_EQ(out, "token");
  // Spent by the read; a new evaluation that fails forgets an earlier pass too.
  EXPECT_EQ(Keychain::copyItem("svc", "rt", out, &passed), KeychainStatus::AuthFailed);
  auto again = testing::passedBiometricContext();
  // The context holds an unspent pass at this point, so the refusal below shows that the cancelled
  // evaluation took it away.
  sensor.scriptAnswer(kAuthenticationErrorUserCancel);
  again.evaluatePolicy(AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics, "r", {});
  DispatchQueue::global().waitUntilIdle();
  EXPECT_EQ(Keychain::copyItem("svc", "rt", out, &again), KeychainStatus::AuthFailed);

  // An update keeps the attribute unless told otherwise; a plain item needs no context.
  ASSERT_EQ(Keychain::updateItem("svc", "rt", "token-2"), KeychainStatus::Success);
  EXPECT_EQ(Keychain::accessControlOfItem("svc", "rt"), KeychainAccessControl::BiometryCurrentSet);
  EXPECT_EQ(Keychain::copyItem("svc", "rt", out), KeychainStatus::AuthFailed);
  ASSERT_EQ(Keychain::addItem("svc", "plain", "p"), KeychainStatus::Success);
  // The context that was never evaluated does no harm to an unprotected item.
  EXPECT_EQ(Keychain::copyItem("svc", "plain", out, &untried), KeychainStatus::Success);
  EXPECT_EQ(Keychain::deleteItem("svc", "rt"), KeychainStatus::Success);
}

TEST_F(KeychainTest, FileIsOwnerOnlyAndApartFromUserDefaults) {
  // With the mask at zero the modes checked below are those the code asks for. Under a mask of
  // 077, a file created as 0666 would still end up as 0600 and hide a mistake.
  mode_t old = ::umask(0);
  auto status = Keychain::addItem("svc", "acct", "secret-value");
  // The mask belongs to the whole process, so putting it back before the write is done could let
  // the file be created under the old one.
  AtomicFile::waitForQueuedWrites();  // the file is written off the calling thread
  ::umask(old);
  // Asserted after the mask is restored, since a failed ASSERT returns at once and would leave the
  // mask at zero.
  ASSERT_EQ(status, KeychainStatus::Success);
  EXPECT_EQ(modeOf(Keychain::folderPath()), 0700u);
  EXPECT_EQ(modeOf(Keychain::filePath()), 0600u);
  EXPECT_NE(Keychain::filePath(), UserDefaults::filePath());
  UserDefaults::standard().setString("plain", "other");
  // Puts the defaults on disk, so that the search below has a file to read.
  UserDefaults::standard().synchronize();
  auto defaultsText = AtomicFile::read(UserDefaults::filePath());
  ASSERT_TRUE(defaultsText);
  EXPECT_EQ(defaultsText->find("secret-value"), std::string::npos);
}

TEST_F(KeychainTest, AnUnreadableFileFailsEveryCallWithoutBeingReplaced) {
  std::filesystem::create_directories(Keychain::folderPath());
  // The damaged file is in place before the first keychain call of this case. An add that took it
  // for an empty store would overwrite it and lose whatever it held.
  ASSERT_TRUE(AtomicFile::write(Keychain::filePath(), "garbage", mode_t{0600}));
  std::string out;
  EXPECT_EQ(Keychain::addItem("svc", "acct", "v"), KeychainStatus::IO);
  EXPECT_EQ(Keychain::copyItem("svc", "acct", out), KeychainStatus::IO);
  EXPECT_EQ(AtomicFile::read(Keychain::filePath()), "garbage");
}

}  // namespace
}  // namespace quor::platform
