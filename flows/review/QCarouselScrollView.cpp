/*
 * Compares run-time types with typeid, where dynamic_cast would also accept classes derived from
 * Button.
 */
#include "flows/review/QCarouselScrollView.h"

#include <typeinfo>

#include "platform/ui/Button.h"

namespace quor {

bool QCarouselScrollView::touchesShouldCancelInContentView(platform::View& view) {
  return typeid(view) != typeid(platform::Button);
}

}  // namespace quor
