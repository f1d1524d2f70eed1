/*
 * Passes the name to the platform's image lookup and returns its result.
 */
#include "text/SDKImage.h"

namespace quor::SDKImage {

std::shared_ptr<platform::Image> sdkImageNamed(const std::string& name) { return platform::Image::imageNamed(name); }

}  // namespace quor::SDKImage
