#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quor::platform {

// A picture received over HTTP: the bytes as they came, and the decoded pixels (8-bit RGBA,
// rows top to bottom).
class HTTPImage {
 public:
  // Decodes PNG data; answers null for anything that is not a well-formed PNG.
  static std::shared_ptr<const HTTPImage> imageWithData(std::string data);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  const std::string& data() const { return data_; }

 private:
  HTTPImage() = default;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgba_;
  std::string data_;
};

}  // namespace quor::platform
