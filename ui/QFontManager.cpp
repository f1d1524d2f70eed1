/*
 * Builds both fonts from fixed face names, passing the caller's size through unchanged.
 */
#include "ui/QFontManager.h"

namespace quor {

platform::Font QFontManager::SDKFont(double size) { return platform::Font("ArialMT", size); }

platform::Font QFontManager::SDKBoldFont(double size) { return platform::Font("Arial-BoldMT", size); }

}  // namespace quor
