#pragma once

#include "platform/ui/Font.h"

namespace quor {

// The one place that decides the library's typography: two faces of one system family.
class QFontManager {
 public:
  static platform::Font SDKFont(double size);
  static platform::Font SDKBoldFont(double size);
};

}  // namespace quor
