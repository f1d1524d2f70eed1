/*
 * Puts the item's tag, its transform's a component and its opacity into one dump entry, to four
 * significant digits.
 */
#include "flows/review/QCarouselItemView.h"

#include <cstdio>

namespace quor {

void QCarouselItemView::describeAttributes(std::vector<std::string>& out) const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "index=%lld scale=%.4g alpha=%.4g", static_cast<long long>(tag()), transform().a,
                alpha());
  out.emplace_back(buf);
}

}  // namespace quor
