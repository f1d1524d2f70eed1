#pragma once

#include <optional>
#include <string>

#include "platform/ui/Font.h"

namespace quor::QuorFonts {

// Registers the font file `fileName`.`extension` of the resource bundle and answers the font
// `name` at `size`. Absent when the bundle has no such file or the system knows no such name.
// Callers ask for the name first and load the file only when it is not known yet.
std::optional<platform::Font> loadQuorFontWithName(const std::string& name, const std::string& fileName,
                                                   const std::string& extension, double size);

}  // namespace quor::QuorFonts
