/*
 * The first caller runs platform::warmUpLibraries directly but only queues the layout preloading,
 * so start does not wait for the layout files to load.
 */
#include "session/QLibraryWarmUp.h"

#include <mutex>

#include "platform/base/DispatchQueue.h"
#include "platform/base/WarmUp.h"
#include "platform/ui/LayoutLoader.h"

namespace quor::QLibraryWarmUp {

void start() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::warmUpLibraries();
    platform::DispatchQueue::global().async([] { platform::LayoutLoader::preloadBundleLayouts(); });
  });
}

}  // namespace quor::QLibraryWarmUp
