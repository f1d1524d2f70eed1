#include "platform/base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetRegistry.h"

namespace quor::platform {

namespace {

std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}

using DiskStepObserver = std::function<void(AtomicFile::DiskStep, const std::filesystem::path&)>;

DiskStepObserver& diskStepSlot() {
  static DiskStepObserver observer;
  return observer;
}

std::function<bool(const std::filesystem::path&)>& hookSlot() {
  static std::function<bool(const std::filesystem::path&)> hook;
  static std::once_flag registered;
  std::call_once(registered, [] {
    registerResetHook("AtomicFile", [] {
      std::lock_guard<std::mutex> lock(hookMutex());
      hookSlot() = nullptr;
      diskStepSlot() = nullptr;
    });
  });
  return hook;
}

void aboutTo(AtomicFile::DiskStep step, const std::filesystem::path& file) {
  DiskStepObserver observer;
  {
    hookSlot();  // registers the reset
    std::lock_guard<std::mutex> lock(hookMutex());
    observer = diskStepSlot();
  }
  if (observer) observer(step, file);
}

bool fail(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
  return false;
}

constexpr std::string_view kTemporaryMark = ".tmp-";

// Temporary files this process is writing now: never stale.
std::mutex& inFlightMutex() {
  static std::mutex m;
  return m;
}
std::set<std::string>& inFlight() {
  static std::set<std::string> files;
  return files;
}

struct InFlight {
  std::string path;
  explicit InFlight(std::string p) : path(std::move(p)) {
    std::lock_guard<std::mutex> lock(inFlightMutex());
    inFlight().insert(path);
  }
  ~InFlight() {
    std::lock_guard<std::mutex> lock(inFlightMutex());
    inFlight().erase(path);
  }
};

// The name write() gives a temporary file: "." + target name + ".tmp-" + hex digits.
bool isTemporaryName(const std::string& name) {
  const auto mark = name.rfind(kTemporaryMark);
  if (name.empty() || name.front() != '.' || mark == std::string::npos || mark < 2) return false;
  const std::string suffix = name.substr(mark + kTemporaryMark.size());
  return !suffix.empty() && suffix.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string randomSuffix() {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  std::ostringstream out;
  out << std::hex << gen();
  return out.str();
}

bool writeNow(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode,
              std::string* error) {
  const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  const auto tmp = folder / ("." + path.filename().string() + std::string(kTemporaryMark) + randomSuffix());
  const InFlight marked(tmp.string());
  const mode_t createMode = mode.value_or(0644);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
  if (fd < 0) return fail(error, "cannot create " + tmp.string(), errno);
  auto abandon = [&](const std::string& what, int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(error, what, err);
  };
  // The umask may have narrowed or the caller's mode may be stricter than usual: set it exactly.
  if (mode && ::fchmod(fd, *mode) != 0) return abandon("cannot set mode", errno);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("cannot write " + tmp.string(), errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  aboutTo(AtomicFile::DiskStep::Flush, path);
  if (::fsync(fd) != 0) return abandon("cannot flush " + tmp.string(), errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return fail(error, "cannot close " + tmp.string(), err);
  }
  std::function<bool(const std::filesystem::path&)> hook;
  {
    auto& slot = hookSlot();
    std::lock_guard<std::mutex> lock(hookMutex());
    hook = slot;
  }
  if (hook && !hook(tmp)) {
    // A simulated crash: the temporary file stays behind, as it would after a real one.
    if (error) *error = "interrupted before rename";
    return false;
  }
  aboutTo(AtomicFile::DiskStep::Rename, path);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return fail(error, "cannot rename onto " + path.string(), err);
  }
  // Make the rename itself durable.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    aboutTo(AtomicFile::DiskStep::Flush, folder);
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// The background writer's queue, and the newest queued bytes of each file with a write in it
// (or whose last queued write failed).
struct WriteQueue {
  struct Job {
    std::uint64_t number;
    std::filesystem::path path;
    std::shared_ptr<const std::string> bytes;
    std::optional<mode_t> mode;
  };
  struct QueuedFile {
    std::shared_ptr<const std::string> bytes;
    std::uint64_t newest = 0;  // the number of the file's newest queued write
  };
  struct Waiter {
    std::uint64_t after;
    std::function<void()> then;
  };

  std::mutex mutex;
  std::condition_variable progressed;
  std::deque<Job> jobs;
  bool writing = false;  // a thread is running the jobs
  std::uint64_t queued = 0, done = 0;  // write numbers; jobs finish in number order
  std::uint64_t newestPrecedingRequests = 0;
  std::map<std::string, QueuedFile> files;
  std::vector<Waiter> waiters;

  // Runs the queued jobs on this thread until none is left, unless another thread already does.
  void run() {
    std::unique_lock lock(mutex);
    if (writing) return;
    writing = true;
    while (!jobs.empty()) {
      Job job = std::move(jobs.front());
      jobs.pop_front();
      const std::string key = job.path.string();
      auto file = files.find(key);
      const bool superseded = file != files.end() && file->second.newest > job.number;
      lock.unlock();
      const bool written = superseded || writeNow(job.path, *job.bytes, job.mode, nullptr);
      lock.lock();
      file = files.find(key);
      // The file now holds what was queued last, unless the write failed: then its bytes stay to
      // be read (and go out with the file's next write).
      if (written && !superseded && file != files.end() && file->second.newest == job.number) files.erase(file);
      done = job.number;
      std::vector<std::function<void()>> ready;
      std::erase_if(waiters, [&](Waiter& w) {
        if (w.after > done) return false;
        ready.push_back(std::move(w.then));
        return true;
      });
      progressed.notify_all();
      if (!ready.empty()) {
        lock.unlock();
        for (auto& then : ready) then();
        lock.lock();
      }
    }
    writing = false;
    progressed.notify_all();
  }

  // Waits until the writes numbered up to `number` have run. The writer does them (a worker runs
  // it for every queued write), never the waiting thread, which may be the main thread.
  void waitUntilDone(std::uint64_t number) {
    std::unique_lock lock(mutex);
    progressed.wait(lock, [&] { return done >= number; });
  }
};

WriteQueue& writeQueue() {
  static WriteQueue* queue = [] {
    auto* made = new WriteQueue();  // lives for the process
    // A stopping process waits for its queued writes (the global queue's workers live to the end).
    std::atexit([] { AtomicFile::waitForQueuedWrites(); });
    registerResetHook("AtomicFileQueue", [made] {
      AtomicFile::waitForQueuedWrites();
      std::lock_guard lock(made->mutex);
      made->files.clear();
    });
    return made;
  }();
  return *queue;
}

}  // namespace

void AtomicFile::setBeforeRenameHookForTests(std::function<bool(const std::filesystem::path&)> hook) {
  auto& slot = hookSlot();
  std::lock_guard<std::mutex> lock(hookMutex());
  slot = std::move(hook);
}

void AtomicFile::setDiskStepObserverForTests(std::function<void(DiskStep, const std::filesystem::path&)> observer) {
  hookSlot();  // registers the reset
  std::lock_guard<std::mutex> lock(hookMutex());
  diskStepSlot() = std::move(observer);
}

bool AtomicFile::write(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode,
                       std::string* error) {
  auto& queue = writeQueue();
  const std::string key = path.string();
  std::uint64_t queuedBefore = 0;
  {
    std::lock_guard lock(queue.mutex);
    if (auto file = queue.files.find(key); file != queue.files.end()) queuedBefore = file->second.newest;
  }
  // The file's queued writes land first, so that this one is the last.
  if (queuedBefore > 0) queue.waitUntilDone(queuedBefore);
  if (!writeNow(path, bytes, mode, error)) return false;
  std::lock_guard lock(queue.mutex);
  // Written over a queued write that had failed: the file holds the newest bytes again.
  if (auto file = queue.files.find(key); file != queue.files.end() && file->second.newest <= queue.done) {
    queue.files.erase(file);
  }
  return true;
}

void AtomicFile::writeSoon(const std::filesystem::path& path, std::string bytes, QueuedWrite options) {
  auto& queue = writeQueue();
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  {
    std::lock_guard lock(queue.mutex);
    const std::uint64_t number = ++queue.queued;
    queue.files[path.string()] = {shared, number};
    if (options.precedesRequests) queue.newestPrecedingRequests = number;
    queue.jobs.push_back({number, path, std::move(shared), options.mode});
  }
  DispatchQueue::global().async([] { writeQueue().run(); });
}

void AtomicFile::afterWritesThatPrecedeRequests(std::function<void()> then) {
  auto& queue = writeQueue();
  {
    std::lock_guard lock(queue.mutex);
    if (queue.done < queue.newestPrecedingRequests) {
      queue.waiters.push_back({queue.newestPrecedingRequests, std::move(then)});
      return;
    }
  }
  then();
}

void AtomicFile::waitForQueuedWrites() {
  auto& queue = writeQueue();
  std::uint64_t last = 0;
  {
    std::lock_guard lock(queue.mutex);
    last = queue.queued;
  }
  queue.waitUntilDone(last);
}

void AtomicFile::removeStaleTemporaryFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> stale;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || !isTemporaryName(it->path().filename().string())) continue;
    stale.push_back(it->path());
  }
  std::lock_guard<std::mutex> lock(inFlightMutex());
  for (const auto& path : stale) {
    if (!inFlight().count(path.string())) std::filesystem::remove(path, ec);
  }
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& path) {
  {
    auto& queue = writeQueue();
    std::lock_guard lock(queue.mutex);
    if (auto file = queue.files.find(path.string()); file != queue.files.end()) return *file->second.bytes;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

}  // namespace quor::platform
