/*
 * Registers the logo view for layout files, once per process however often it is asked, and
 * describes a logo as lit only at full alpha.
 */
#include "flows/review/QCardLogoImageView.h"

#include <mutex>

#include "platform/ui/ViewClassRegistry.h"

namespace quor {

void QCardLogoImageView::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] { platform::ViewClassRegistry::registerClass<QCardLogoImageView>("QCardLogoImageView"); });
}

void QCardLogoImageView::describeAttributes(std::vector<std::string>& out) const {
  platform::ImageView::describeAttributes(out);
  out.push_back(alpha() >= 1.0 ? "lit" : "dimmed");
}

}  // namespace quor
