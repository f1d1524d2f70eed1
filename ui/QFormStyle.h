/*
 * Supplies fixed colours through inline functions, each call building a new value from channels in
 * the 0 to 255 range.
 */
#pragma once

#include "platform/ui/Color.h"

namespace quor::QFormStyle {

// The form colours every field and control draws with.
inline platform::Color borderColor() { return platform::Color::rgb255(204, 204, 204); }
inline platform::Color focusBorderColor() { return platform::Color::rgb255(2, 151, 224); }
inline platform::Color errorTextColor() { return platform::Color::rgb255(209, 19, 33); }
inline platform::Color titleTextColor() { return platform::Color::rgb255(119, 119, 119); }
inline platform::Color valueTextColor() { return platform::Color::rgb255(51, 51, 51); }
// The same grey as borderColor(), but written out separately, so changing one leaves the other
// alone.
inline platform::Color placeholderTextColor() { return platform::Color::rgb255(204, 204, 204); }

}  // namespace quor::QFormStyle
