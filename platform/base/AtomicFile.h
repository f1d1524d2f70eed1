#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quor::platform {

// Every file the library persists is written through here, so that a crash or a failed write
// leaves either the old contents or the new ones, never a torn file.
//
// A write flushes the file and its folder to disk (1.5 to 13 ms, more on a busy disk), which the
// main thread must not wait for: it queues its writes (`writeSoon`) for a background writer. Queued
// writes run one at a time in the order queued, so the writes of one file land in order, and a
// synchronous `write` of a file waits for that file's queued writes first. Until a queued write has
// run, `read` answers its bytes, so a read right after a write sees the new contents.
class AtomicFile {
 public:
  // Writes `bytes` to a temporary file in the same folder, flushes it to disk and renames it
  // over `path`, on the calling thread. With `mode` the file is created with exactly those
  // permission bits (the umask does not widen or narrow them). Returns false (and leaves `path`
  // untouched) on any failure; `error` receives a short description when given.
  static bool write(const std::filesystem::path& path, std::string_view bytes,
                    std::optional<mode_t> mode = std::nullopt, std::string* error = nullptr);

  struct QueuedWrite {
    std::optional<mode_t> mode;
    // The write is one that requests must not overtake (see `afterWritesThatPrecedeRequests`).
    bool precedesRequests = false;
  };
  // Queues the write for the background writer and returns at once; any thread. A queued write
  // superseded by a later one of the same file before it ran is skipped. One that fails leaves the
  // file as it was, and `read` answers the queued bytes for the rest of the process (as unsaved
  // changes stay in memory), until a later write of that file succeeds.
  static void writeSoon(const std::filesystem::path& path, std::string bytes, QueuedWrite options);
  static void writeSoon(const std::filesystem::path& path, std::string bytes) {
    writeSoon(path, std::move(bytes), QueuedWrite{});
  }
  // Runs `then` once every write queued so far with `precedesRequests` has reached the disk: at
  // once on the calling thread when none is waiting, else on the writer's thread.
  static void afterWritesThatPrecedeRequests(std::function<void()> then);
  // Waits until every write queued so far has run (tests, resets, a stopping process).
  static void waitForQueuedWrites();

  // Removes, in `folder` and the folders below it, the temporary files of writes that never
  // finished (a crash or a kill between writing and renaming). Writes under way in this process
  // are left alone.
  static void removeStaleTemporaryFiles(const std::filesystem::path& folder);

  // Reads a whole file (its newest queued bytes while a queued write of it waits); absent when it
  // does not exist or cannot be read.
  static std::optional<std::string> read(const std::filesystem::path& path);

  // Tests only: called after the temporary file is written and flushed, before the rename;
  // returning false makes the write fail there, as a crash at that moment would.
  static void setBeforeRenameHookForTests(std::function<bool(const std::filesystem::path& tmp)> hook);

  // Tests only: told of every disk flush and rename, on the thread that makes it, just before,
  // with the file written (or its folder, for the flush that makes a rename durable).
  enum class DiskStep { Flush, Rename };
  static void setDiskStepObserverForTests(
      std::function<void(DiskStep step, const std::filesystem::path& file)> observer);
};

}  // namespace quor::platform
