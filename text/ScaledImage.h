#pragma once

#include <memory>

#include "platform/ui/Image.h"

namespace quor::ScaledImage {

// The image drawn into a new bitmap of exactly `size` points at the main screen's scale (the
// aspect ratio is not kept). Null for a null image or a size without area.
std::shared_ptr<platform::Image> scaledImageWithImage(const std::shared_ptr<const platform::Image>& image,
                                                      platform::Size size);

}  // namespace quor::ScaledImage
