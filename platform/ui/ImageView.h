/*
 * Declares a view that shares ownership of a normal and a highlighted image. Measuring and the
 * dump use only the normal one; the highlighted image and flag are plain state with accessors.
 */
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace quor::platform {

// A forward declaration is enough here, because the header only holds and passes shared pointers
// to it.
class Image;

class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(Rect frame);
  explicit ImageView(std::shared_ptr<Image> image);

  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> image);
  const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<Image> image) { highlightedImage_ = std::move(image); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override;
  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  // May be null, which means nothing to show.
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> highlightedImage_;
  bool highlighted_ = false;
};

}  // namespace quor::platform
