/*
 * Queues one background job whose digest, pattern and date results are dropped; the once flag
 * guards the queueing, so returning does not mean the libraries are ready.
 */
#include "platform/base/WarmUp.h"

#include <mutex>

#include "platform/base/DateFormatter.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Md5.h"
#include "platform/base/Regex.h"

namespace quor::platform {

void warmUpLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    DispatchQueue::global().async([] {
      (void)Md5::hex("");
      (void)Regex::make("[\\p{L}\\p{Nd}\\p{Zs}]");
      (void)DateFormatter::parse("2000/01/01", "yyyy/MM/dd", "en_US_POSIX");
    });
  });
}

}  // namespace quor::platform
