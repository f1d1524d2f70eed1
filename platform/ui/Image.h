#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/Color.h"

namespace quor::platform {

// An image as a record: where it came from, its pixel size and scale, its PNG bytes when it came
// from PNG, and the drawing operations that made it (scale, crop, compose) kept as state.
class Image {
 public:
  enum class ResizingMode { Tile = 0, Stretch = 1 };
  enum class BlendMode { Normal = 0, Multiply = 1 };

  struct Part {  // one piece of a composed image
    std::shared_ptr<const Image> image;
    Rect destination;  // in points of the composed image
  };

  // A bundle image by name ("btn_back.png" or "btn_back"); null when the bundle has none. Images
  // read once are kept (the same object comes back), the most recently used up to
  // kBundleImageCacheEntries of them and kBundleImageCacheBytes of their data; an image larger
  // than that is read every time. Any thread.
  static std::shared_ptr<Image> imageNamed(const std::string& name);
  static constexpr std::size_t kBundleImageCacheEntries = 64;
  static constexpr std::size_t kBundleImageCacheBytes = 4 << 20;
  static std::size_t bundleImageCacheCount();
  static std::shared_ptr<Image> imageWithContentsOfFile(const std::filesystem::path& file);
  // PNG bytes; null when the bytes are not a PNG image.
  static std::shared_ptr<Image> imageWithData(std::vector<std::uint8_t> data, double scale = 1,
                                              std::string source = "data");
  // A plain image of one colour.
  static std::shared_ptr<Image> imageWithColor(const Color& color, Size size, double scale = 1);
  // An image drawn in a context of `size` points at `scale` (0 = the main screen's) from parts.
  static std::shared_ptr<Image> compose(Size size, double scale, std::vector<Part> parts);

  // Derived images (the operation is recorded).
  std::shared_ptr<Image> scaledToSize(Size size, double scale = 0) const;
  // Cuts a rectangle of the bitmap (pixels), clipped to the bitmap; scale 1 as the platform does.
  std::shared_ptr<Image> croppedToRect(Rect pixelRect) const;
  std::shared_ptr<Image> resizableImageWithCapInsets(EdgeInsets insets,
                                                     ResizingMode mode = ResizingMode::Stretch) const;
  // Drawn upright into a new bitmap of its own size (not opaque, at `scale`; 0 = the main
  // screen's) with a blend mode and an alpha; the result keeps both as its last drawing.
  std::shared_ptr<Image> drawnWithBlendMode(BlendMode mode, double alpha, double scale = 0) const;

  const std::string& source() const { return source_; }
  Size pixelSize() const { return pixelSize_; }
  double scale() const { return scale_; }
  Size size() const { return {pixelSize_.width / scale_, pixelSize_.height / scale_}; }
  const std::vector<std::uint8_t>& pngData() const { return png_; }
  bool hasPNGData() const { return !png_.empty(); }
  const std::vector<std::string>& operations() const { return operations_; }
  EdgeInsets capInsets() const { return capInsets_; }
  ResizingMode resizingMode() const { return resizingMode_; }
  const std::vector<Part>& parts() const { return parts_; }
  // The blend mode and alpha of the last drawWithBlendMode (Normal and 1 when never drawn so).
  BlendMode blendMode() const { return blendMode_; }
  double drawnAlpha() const { return drawnAlpha_; }
  // The source name as a dump shows it: the bundle name ("btn_back.png") or the source.
  std::string name() const { return source_; }

  Image(std::string source, Size pixelSize, double scale);

 private:
  std::string source_;
  Size pixelSize_;
  double scale_ = 1;
  std::vector<std::uint8_t> png_;
  std::vector<std::string> operations_;
  EdgeInsets capInsets_;
  ResizingMode resizingMode_ = ResizingMode::Tile;
  std::vector<Part> parts_;
  BlendMode blendMode_ = BlendMode::Normal;
  double drawnAlpha_ = 1;
};

}  // namespace quor::platform
