#include "platform/base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/ResetRegistry.h"

namespace quor::platform {

namespace {

std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}

std::function<bool(const std::filesystem::path&)>& hookSlot() {
  static std::function<bool(const std::filesystem::path&)> hook;
  static std::once_flag registered;
  std::call_once(registered, [] {
    registerResetHook("AtomicFile", [] {
      std::lock_guard<std::mutex> lock(hookMutex());
      hookSlot() = nullptr;
    });
  });
  return hook;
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

}  // namespace

void AtomicFile::setBeforeRenameHookForTests(std::function<bool(const std::filesystem::path&)> hook) {
  auto& slot = hookSlot();
  std::lock_guard<std::mutex> lock(hookMutex());
  slot = std::move(hook);
}

bool AtomicFile::write(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode,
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
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return fail(error, "cannot rename onto " + path.string(), err);
  }
  // Make the rename itself durable.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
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
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

}  // namespace quor::platform
