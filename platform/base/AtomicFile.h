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
class AtomicFile {
 public:
  // Writes `bytes` to a temporary file in the same folder, flushes it to disk and renames it
  // over `path`. With `mode` the file is created with exactly those permission bits (the
  // umask does not widen or narrow them). Returns false (and leaves `path` untouched) on any
  // failure; `error` receives a short description when given.
  static bool write(const std::filesystem::path& path, std::string_view bytes,
                    std::optional<mode_t> mode = std::nullopt, std::string* error = nullptr);

  // Removes, in `folder` and the folders below it, the temporary files of writes that never
  // finished (a crash or a kill between writing and renaming). Writes under way in this process
  // are left alone.
  static void removeStaleTemporaryFiles(const std::filesystem::path& folder);

  // Reads a whole file; absent when it does not exist or cannot be read.
  static std::optional<std::string> read(const std::filesystem::path& path);

  // Tests only: called after the temporary file is written and flushed, before the rename;
  // returning false makes the write fail there, as a crash at that moment would.
  static void setBeforeRenameHookForTests(std::function<bool(const std::filesystem::path& tmp)> hook);
};

}  // namespace quor::platform
