#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Bitmap.h"

namespace quor::platform {

// What a response parser made of a reply body: nothing, a JSON value, a picture, or raw bytes.
// A picture keeps the bytes it was decoded from. Copies share the parsed value.
class ResponseObject {
 public:
  ResponseObject() = default;
  static ResponseObject fromJSON(nlohmann::json value);
  static ResponseObject fromImage(Bitmap image, std::string rawData);
  static ResponseObject fromData(std::string bytes);

  bool isNone() const { return !json_ && !image_ && !data_; }
  bool isJSON() const { return static_cast<bool>(json_); }
  bool isImage() const { return static_cast<bool>(image_); }
  bool isData() const { return data_ && !image_; }
  explicit operator bool() const { return !isNone(); }

  // The JSON value; a JSON null when the body is not JSON.
  const nlohmann::json& json() const;
  std::shared_ptr<const Bitmap> image() const { return image_; }
  // The raw bytes of a data body or a picture; empty otherwise.
  const std::string& data() const;

 private:
  std::shared_ptr<const nlohmann::json> json_;
  std::shared_ptr<const Bitmap> image_;
  std::shared_ptr<const std::string> data_;
};

}  // namespace quor::platform
