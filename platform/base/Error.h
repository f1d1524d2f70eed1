#pragma once

#include <any>
#include <map>
#include <string>

#include "platform/base/Export.h"

namespace quor::platform {

// User information of an error: texts under the keys below, anything else by its own key.
using ErrorUserInfo = std::map<std::string, std::any>;

inline constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* kLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";
inline constexpr const char* kLocalizedRecoverySuggestionErrorKey = "NSLocalizedRecoverySuggestion";
// The address a failed request went to (text).
inline constexpr const char* kErrorFailingURLStringKey = "NSErrorFailingURLStringKey";
// A further error that caused this one (an Error).
inline constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";

// An error value: a domain, an integer code and user information. Plain value semantics.
class QUOR_EXPORT Error {
 public:
  Error() = default;
  Error(std::string domain, long code, ErrorUserInfo userInfo = {})
      : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

  const std::string& domain() const { return domain_; }
  long code() const { return code_; }
  const ErrorUserInfo& userInfo() const { return userInfo_; }
  void setUserInfoValue(const std::string& key, std::any value) { userInfo_[key] = std::move(value); }

  // The user-information value under `key` when it holds a T.
  template <typename T>
  const T* value(const std::string& key) const {
    auto it = userInfo_.find(key);
    return it == userInfo_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  // The text under `key`, or the empty text.
  std::string stringValue(const std::string& key) const {
    const std::string* s = value<std::string>(key);
    return s ? *s : std::string();
  }

  // The description in the user information, else a generic text naming domain and code.
  std::string localizedDescription() const {
    if (const std::string* s = value<std::string>(kLocalizedDescriptionKey)) return *s;
    return "The operation couldn\u2019t be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
  }

 private:
  std::string domain_;
  long code_ = 0;
  ErrorUserInfo userInfo_;
};

}  // namespace quor::platform
