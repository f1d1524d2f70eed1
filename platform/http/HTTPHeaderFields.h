#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quor::platform {

// Header names compare without regard to case (HTTP field names are case-insensitive); the
// spelling first set is the one kept and sent.
struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char ca = lower(static_cast<unsigned char>(a[i]));
      const unsigned char cb = lower(static_cast<unsigned char>(b[i]));
      if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
  }

 private:
  static unsigned char lower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
  }
};

using HTTPHeaderFields = std::map<std::string, std::string, CaseInsensitiveLess>;

// Sets a field (keeping the spelling it was first set with) or, for an absent value, removes it.
inline void setHeaderField(HTTPHeaderFields& fields, const std::optional<std::string>& value,
                           const std::string& field) {
  if (!value) {
    fields.erase(field);
    return;
  }
  auto it = fields.find(field);
  if (it != fields.end()) {
    it->second = *value;
  } else {
    fields.emplace(field, *value);
  }
}

inline std::optional<std::string> headerField(const HTTPHeaderFields& fields, const std::string& field) {
  auto it = fields.find(field);
  if (it == fields.end()) return std::nullopt;
  return it->second;
}

}  // namespace quor::platform
