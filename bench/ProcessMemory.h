#pragma once

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace quor::bench {

// This process's resident size in kilobytes.
inline long residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The allocator's bytes in use, in kilobytes: the live objects alone.
inline long heapKilobytes() { return static_cast<long>(mallinfo2().uordblks / 1024); }

// A line of /proc/self/status in kilobytes ("RssAnon", "RssFile"): the resident size split into
// memory the process made (heap, stacks) and pages of mapped files (the program and its libraries).
inline long statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}

}  // namespace quor::bench
