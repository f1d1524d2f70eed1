#pragma once

#include <memory>

#include "records/QAddress.h"

namespace quor {

class QCarouselAddressView;

// Turns an address into the four lines of an address tile, by the address's country, and sets the
// tile's error texts: a shipping tile of an address the merchant does not deliver to (when the
// merchant requires shipping) names the country; a billing tile of an address the merchant does
// not take for billing says so.
class QAddressCardFormatter {
 public:
  static void formatCarouselAddressView(const std::shared_ptr<QCarouselAddressView>& view, const QAddress& address,
                                        bool asShipping);
  // The same for a shared address record; a null address leaves the tile as it is.
  static void formatCarouselAddressView(const std::shared_ptr<QCarouselAddressView>& view,
                                        const std::shared_ptr<QAddress>& address, bool asShipping) {
    if (address) formatCarouselAddressView(view, *address, asShipping);
  }
};

}  // namespace quor
