#pragma once

#include "platform/base/Export.h"

namespace quor::platform {

class LayoutBinder;

// An object a layout file is loaded for (a view controller, or a view that loads its content):
// it binds the layout's outlets and actions by name, in one place.
class QUOR_EXPORT LayoutOwner {
 public:
  virtual ~LayoutOwner() = default;
  // Called once per loaded layout, after the view tree is built and before it wakes.
  virtual void bindLayout(LayoutBinder& binder) { (void)binder; }
};

}  // namespace quor::platform
