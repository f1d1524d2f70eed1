#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace quor::platform {

// A bar of items (a keyboard's accessory bar, for example). Custom views of its items are its
// subviews.
class Toolbar : public View {
 public:
  using View::View;

  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

  // The titles of its plain items, in order (custom views show as subviews).
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  std::vector<std::shared_ptr<BarButtonItem>> items_;
};

}  // namespace quor::platform
