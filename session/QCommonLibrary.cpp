#include "session/QCommonLibrary.h"

#include <mutex>

namespace quor {

std::shared_ptr<QCommonLibrary> QCommonLibrary::sharedInstance() {
  // Stateless, so it needs no reset between tests.
  static std::once_flag once;
  static std::shared_ptr<QCommonLibrary> instance;
  std::call_once(once, [] { instance = std::make_shared<QCommonLibrary>(); });
  return instance;
}

}  // namespace quor
