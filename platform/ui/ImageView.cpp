/*
 * Shows one image and takes its natural size from it. The image arrives through the constructor,
 * setImage or a layout node's "image" property, and both size queries then answer with its size in
 * points. Without an image they fall back to the base view's answer or to no intrinsic size.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/Image.h"
#include "platform/ui/LayoutContext.h"

namespace quor::platform {

ImageView::ImageView() { setUserInteractionEnabled(false); }
ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
ImageView::ImageView(std::shared_ptr<Image> image) : ImageView() {
  // The size has to be read before the pointer is moved away. Later calls to setImage leave the
  // frame alone.
  if (image) setFrame(Rect(Point{}, image->size()));
  image_ = std::move(image);
}

void ImageView::setImage(std::shared_ptr<Image> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

Size ImageView::sizeThatFits(Size size) const { return image_ ? image_->size() : View::sizeThatFits(size); }

Size ImageView::intrinsicContentSize() const {
  return image_ ? image_->size() : Size{kViewNoIntrinsicMetric, kViewNoIntrinsicMetric};
}

void ImageView::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  View::applyLayoutProperties(node, context);
  // A name that yields no image keeps the current one and adds a warning.
  if (auto img = LayoutContext::image(node, "image"))
    setImage(img);
  else if (auto name = LayoutContext::string(node, "image"))
    context.warn("missing image " + *name);
}

void ImageView::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  if (image_) out.push_back("image=" + image_->name());
}

}  // namespace quor::platform
