#pragma once

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace quor::platform {

class BarButtonItem;

// A bar of items; custom item views are its subviews.
class Toolbar : public View {
 public:
  using View::View;

  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  std::vector<std::shared_ptr<BarButtonItem>> items_;
};

}  // namespace quor::platform
