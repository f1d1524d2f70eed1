#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"

namespace quor::SDKImage {

// An image of the library's resource bundle by name; null when the bundle has none.
std::shared_ptr<platform::Image> sdkImageNamed(const std::string& name);

}  // namespace quor::SDKImage
