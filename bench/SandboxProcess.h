#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace quor::bench {

// The sandbox program in a process of its own: the resident size and the CPU time measured here
// are then the client's alone. (The in-process sandbox's worker threads each warm up an
// allocator arena of their own over the first few tens of thousands of requests.)
class SandboxProcess {
 public:
  // `arguments` go to the program as they are (`--tls CERT KEY`, `--record FILE`).
  explicit SandboxProcess(const std::vector<std::string>& arguments = {}) {
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quor-sandbox").string();
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const bool spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output_ = fdopen(out[0], "r");
    if (!spawned || !output_) return;
    // "quor-sandbox listening on http://127.0.0.1:PORT" (https with --tls)
    char line[256] = {};
    if (!std::fgets(line, sizeof line, output_)) return;
    std::string text(line);
    const std::size_t at = text.find("http");
    if (at != std::string::npos) baseURL_ = text.substr(at, text.find_first_of("\r\n", at) - at);
  }
  ~SandboxProcess() { stop(); }
  // Ends the program (a process-lifetime owner calls it before exit).
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (output_) std::fclose(output_);
    output_ = nullptr;
  }
  const std::string& baseURL() const { return baseURL_; }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  std::string baseURL_;
};

}  // namespace quor::bench
