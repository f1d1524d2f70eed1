/*
 * Builds the kinds of parsed body by filling different shared pointers; which ones are set tells
 * the kind. The values are const, since copies point to the same one.
 */
#include "platform/http/ResponseObject.h"

namespace quor::platform {

ResponseObject ResponseObject::fromJSON(nlohmann::json value) {
  ResponseObject r;
  r.json_ = std::make_shared<const nlohmann::json>(std::move(value));
  return r;
}

ResponseObject ResponseObject::fromImage(Bitmap image, std::string rawData) {
  ResponseObject r;
  r.image_ = std::make_shared<const Bitmap>(std::move(image));
  r.data_ = std::make_shared<const std::string>(std::move(rawData));
  return r;
}

ResponseObject ResponseObject::fromData(std::string bytes) {
  ResponseObject r;
  r.data_ = std::make_shared<const std::string>(std::move(bytes));
  return r;
}

// The static null lets a reference be returned when there is no JSON, and it outlives this object.
const nlohmann::json& ResponseObject::json() const {
  static const nlohmann::json kNull;
  return json_ ? *json_ : kNull;
}

const std::string& ResponseObject::data() const {
  static const std::string kEmpty;
  return data_ ? *data_ : kEmpty;
}

}  // namespace quor::platform
