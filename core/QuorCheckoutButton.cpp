/*
 * Decides whether the device's system is recent enough by splitting version texts at their dots
 * and comparing the parts as numbers.
 */
#include "core/QuorCheckoutButton.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/base/Device.h"

namespace quor {

namespace {

std::vector<long> versionParts(const std::string& text) {
  std::vector<long> parts;
  std::size_t start = 0;
  // The "<=" lets an empty last piece count: "6." gives 6 and 0, and an empty text gives a single
  // 0.
  while (start <= text.size()) {
    auto dot = text.find('.', start);
    auto piece = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    parts.push_back(std::strtol(piece.c_str(), nullptr, 10));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

}  // namespace

int QuorCheckoutButton::compareVersions(const std::string& a, const std::string& b) {
  auto pa = versionParts(a), pb = versionParts(b);
  const auto n = std::max(pa.size(), pb.size());
  // Padding makes "6" equal to "6.0".
  pa.resize(n, 0);
  pb.resize(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // The first differing part decides, so "10.0" is above "6.0" although it sorts lower as text.
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  }
  return 0;
}

bool QuorCheckoutButton::isOSSupported() {
  return compareVersions(platform::Device::current().systemVersion, "6.0") >= 0;
}

}  // namespace quor
