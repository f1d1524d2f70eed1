/*
 * Checks the queued side of atomic file writing: reads see queued bytes at once, the disk catches
 * up in order on another thread, and a request can be held back until chosen writes have landed.
 * The fixture reads the file directly as well as through AtomicFile, so the tests can tell what is
 * promised from what is stored. Tests wait for the queue before looking at the disk.
 */
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/base/AtomicFile.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/MainThread.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

class AtomicFileTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    file = appHome / "value.txt";
    // The observer can be called from the writing thread, so the list is guarded by the mutex.
    // Only steps taken on the main thread are recorded.
    AtomicFile::setDiskStepObserverForTests([this](AtomicFile::DiskStep, const std::filesystem::path& path) {
      std::lock_guard lock(mutex);
      if (isMainThread()) mainThreadSteps.push_back(path);
    });
  }

  // What the disk holds, past the queue.
  std::string onDisk() const {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  std::filesystem::path file;
  std::mutex mutex;
  std::vector<std::filesystem::path> mainThreadSteps;
};

TEST_F(AtomicFileTest, QueuedWritesAreReadAtOnceAndLandInOrderOffTheMainThread) {
  AtomicFile::writeSoon(file, "1");
  AtomicFile::writeSoon(file, "2", {.mode = mode_t{0600}, .precedesRequests = false});
  EXPECT_EQ(AtomicFile::read(file), "2");
  AtomicFile::waitForQueuedWrites();
  EXPECT_EQ(onDisk(), "2");
  EXPECT_EQ(testing::modeOf(file), 0600u);
  {
    std::lock_guard lock(mutex);
    // The message is evaluated only when the check fails, that is when the list has an element, so
    // front() is never called on an empty list.
    EXPECT_TRUE(mainThreadSteps.empty()) << mainThreadSteps.front();
  }
  // A write on the caller's thread comes after the file's queued ones.
  AtomicFile::writeSoon(file, "3");
  ASSERT_TRUE(AtomicFile::write(file, "4"));
  DispatchQueue::global().waitUntilIdle();
  EXPECT_EQ(onDisk(), "4");
  EXPECT_EQ(AtomicFile::read(file), "4");
}

TEST_F(AtomicFileTest, AFailedQueuedWriteKeepsTheOldFileAndItsBytesForReads) {
  ASSERT_TRUE(AtomicFile::write(file, "old"));
  AtomicFile::setBeforeRenameHookForTests([](const std::filesystem::path&) { return false; });  // a crash there
  AtomicFile::writeSoon(file, "new");
  AtomicFile::waitForQueuedWrites();
  EXPECT_EQ(onDisk(), "old");
  // The failed write's bytes still answer reads although the disk holds "old"; the next successful
  // write brings the two together.
  EXPECT_EQ(AtomicFile::read(file), "new");
  AtomicFile::setBeforeRenameHookForTests(nullptr);
  AtomicFile::writeSoon(file, "newer");
  AtomicFile::waitForQueuedWrites();
  EXPECT_EQ(onDisk(), "newer");
  EXPECT_EQ(AtomicFile::read(file), "newer");
}

TEST_F(AtomicFileTest, RequestsWaitOnlyForTheWritesThatMustPrecedeThem) {
  // The writer is held just before its first rename.
  std::mutex gate;
  std::condition_variable opened;
  bool open = false;
  AtomicFile::setBeforeRenameHookForTests([&](const std::filesystem::path&) {
    std::unique_lock lock(gate);
    opened.wait(lock, [&] { return open; });
    return true;
  });
  AtomicFile::writeSoon(appHome / "picture", "logo");
  bool sent = false;
  // The picture is still held at the gate, yet the callback has already run when this call
  // returns, so a plain bool is enough here.
  AtomicFile::afterWritesThatPrecedeRequests([&] { sent = true; });
  EXPECT_TRUE(sent) << "a picture need not be on disk before a request";

  // This write queues behind the held picture, so its callback cannot run until the gate opens.
  AtomicFile::writeSoon(file, "token", {.mode = std::nullopt, .precedesRequests = true});
  std::mutex sentMutex;
  std::condition_variable sentChanged;
  bool tokenRequestSent = false, sentOnMainThread = true;
  AtomicFile::afterWritesThatPrecedeRequests([&] {
    std::lock_guard lock(sentMutex);
    tokenRequestSent = true;
    sentOnMainThread = isMainThread();
    sentChanged.notify_all();
  });
  {
    std::lock_guard lock(sentMutex);
    EXPECT_FALSE(tokenRequestSent);
  }
  {
    // The flag changes under the mutex the writer waits with, so the wake-up cannot slip between
    // its check and its sleep.
    std::lock_guard lock(gate);
    open = true;
  }
  opened.notify_all();
  std::unique_lock lock(sentMutex);
  // The ten seconds are only an upper limit, turning a lost callback into a failure instead of a
  // hang.
  ASSERT_TRUE(sentChanged.wait_for(lock, std::chrono::seconds(10), [&] { return tokenRequestSent; }));
  EXPECT_FALSE(sentOnMainThread);
  EXPECT_EQ(onDisk(), "token");
}

}  // namespace
}  // namespace quor::platform
