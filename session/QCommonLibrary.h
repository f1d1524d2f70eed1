#pragma once

#include <memory>

namespace quor {

// Base of the library entry; holds no state.
class QCommonLibrary {
 public:
  virtual ~QCommonLibrary() = default;
  static std::shared_ptr<QCommonLibrary> sharedInstance();
};

}  // namespace quor
