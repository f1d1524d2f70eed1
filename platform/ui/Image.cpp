/*
 * Builds image records without decoding or drawing a pixel. Loading goes from a name to a bundle
 * file, to its bytes, to a PNG header that gives the pixel size. The other makers work out a pixel
 * size from points and scale and note what was asked for as text. Each derived image is a new
 * object, so the one it came from stays as it was. Named images also pass through a process-wide
 * cache, shared between threads behind one mutex.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <mutex>

#include "platform/base/Device.h"
#include "platform/base/Png.h"
#include "platform/base/ResetRegistry.h"
#include "platform/ui/Bundle.h"

namespace quor::platform {

namespace {

// Formats with six significant digits and no trailing zeros: 44.0 gives "44", 0.5 gives "0.5",
// 1234567 gives "1.23457e+06".
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

double scaleFromName(const std::string& file) {
  if (file.find("@3x.") != std::string::npos) return 3;
  if (file.find("@2x.") != std::string::npos) return 2;
  return 1;
}

}  // namespace

// A scale that is zero, negative or not a number becomes 1, so size() can divide by it. The pixel
// size is stored as given.
Image::Image(std::string source, Size pixelSize, double scale)
    : source_(std::move(source)), pixelSize_(pixelSize), scale_(scale > 0 ? scale : 1) {}

namespace {

// Bundle images by bundle folder and name, the most recently used first.
struct BundleImageCache {
  std::mutex mutex;
  std::list<std::pair<std::string, std::shared_ptr<Image>>> entries;
  // Sum of cost() over entries; it changes only under the mutex, together with the list.
  std::size_t bytes = 0;

  static std::size_t cost(const Image& image) { return sizeof(Image) + image.pngData().size(); }

  std::shared_ptr<Image> find(const std::string& key) {
    std::lock_guard lock(mutex);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->first != key) continue;
      // Splicing relinks the node without copying it and leaves the iterator valid, so it->second
      // can still be read after the move to the front.
      entries.splice(entries.begin(), entries, it);
      return it->second;
    }
    return nullptr;
  }
  void keep(const std::string& key, const std::shared_ptr<Image>& image) {
    const std::size_t size = cost(*image);
    // Such an image would push out every other entry and then itself.
    if (size > Image::kBundleImageCacheBytes) return;
    std::lock_guard lock(mutex);
    for (const auto& entry : entries) {
      if (entry.first == key) return;  // another thread read it meanwhile
    }
    entries.emplace_front(key, image);
    bytes += size;
    // Drops from the back, the least recently used. The new entry at the front survives, since it
    // fits the byte limit alone. The subtraction balances only while an image's PNG data keeps the
    // size it had when added.
    while (entries.size() > Image::kBundleImageCacheEntries || bytes > Image::kBundleImageCacheBytes) {
      bytes -= cost(*entries.back().second);
      entries.pop_back();
    }
  }
  void clear() {
    std::lock_guard lock(mutex);
    entries.clear();
    bytes = 0;
  }
};

BundleImageCache& bundleImageCache() {
  // Initialising a function-local static is thread-safe, so the hook is registered once. The cache
  // is not deleted, which keeps the hook's pointer valid.
  static BundleImageCache* cache = [] {
    auto* made = new BundleImageCache();  // lives for the process
    registerResetHook("BundleImageCache", [made] { made->clear(); });
    return made;
  }();
  return *cache;
}

}  // namespace

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
  auto& cache = bundleImageCache();
  // The line feed keeps folder and name apart, so different pairs do not run together into one
  // key. "btn_back" and "btn_back.png" are separate entries even when they lead to the same file.
  const std::string key = Bundle::sdkBundle().path().string() + '\n' + name;
  if (auto kept = cache.find(key)) return kept;
  // The file is read outside the cache's lock, so a slow read does not hold up other threads.
  // Failures are not kept: the next call looks again.
  auto file = Bundle::sdkBundle().imagePath(name);
  if (!file) return nullptr;
  auto image = imageWithContentsOfFile(*file);
  if (!image) return nullptr;
  image->source_ = name;
  cache.keep(key, image);
  return image;
}

std::size_t Image::bundleImageCacheCount() {
  auto& cache = bundleImageCache();
  std::lock_guard lock(cache.mutex);
  return cache.entries.size();
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::filesystem::path& file) {
  auto bytes = Bundle::sdkBundle().contentsOfFile(file);
  if (!bytes) return nullptr;
  return imageWithData(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), scaleFromName(file.filename()),
                       file.filename().string());
}

std::shared_ptr<Image> Image::imageWithData(std::vector<std::uint8_t> data, double scale, std::string source) {
  // Only the header is read, and it must be read before the bytes are moved into the image below.
  const auto header = Png::headerSize(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  if (!header) return nullptr;
  auto image = std::make_shared<Image>(std::move(source), Size{double(header->width), double(header->height)}, scale);
  image->png_ = std::move(data);
  return image;
}

std::shared_ptr<Image> Image::imageWithColor(const Color& color, Size size, double scale) {
  if (scale <= 0) scale = Device::current().scale;
  // The colour survives only in the source text; there is no PNG data and no recorded operation.
  // 10x10 points at scale 2 make 20x20 pixels.
  auto image = std::make_shared<Image>("color(" + color.description() + ")",
                                       Size{size.width * scale, size.height * scale}, scale);
  return image;
}

std::shared_ptr<Image> Image::compose(Size size, double scale, std::vector<Part> parts) {
  if (scale <= 0) scale = Device::current().scale;
  auto image = std::make_shared<Image>("composed", Size{size.width * scale, size.height * scale}, scale);
  // Gives text such as "compose 320x44 @2 [btn_back.png -> 0,0,44,44]". It is built before the
  // parts are moved away, and a part without an image shows as "none".
  std::string op = "compose " + num(size.width) + "x" + num(size.height) + " @" + num(scale);
  for (const auto& p : parts) {
    op += " [" + (p.image ? p.image->source() : std::string("none")) + " -> " + num(p.destination.x()) + "," +
          num(p.destination.y()) + "," + num(p.destination.width()) + "," + num(p.destination.height()) + "]";
  }
  image->operations_.push_back(op);
  image->parts_ = std::move(parts);
  return image;
}

std::shared_ptr<Image> Image::scaledToSize(Size size, double scale) const {
  if (scale <= 0) scale = Device::current().scale;
  // The PNG bytes and parts stay behind, as they describe the old bitmap; the history, cap insets
  // and resizing mode carry over.
  auto image = std::make_shared<Image>(source_, Size{size.width * scale, size.height * scale}, scale);
  image->operations_ = operations_;
  image->operations_.push_back("scale " + num(size.width) + "x" + num(size.height));
  image->capInsets_ = capInsets_;
  image->resizingMode_ = resizingMode_;
  return image;
}

std::shared_ptr<Image> Image::croppedToRect(Rect r) const {
  // Edges are rounded outwards to whole pixels, then clipped: 10.2 to 20.7 becomes 10 to 21, 11
  // pixels wide. A rectangle wholly outside has both edges clamped to the same side and gives size
  // 0.
  double x0 = std::clamp(std::floor(r.minX()), 0.0, pixelSize_.width);
  double y0 = std::clamp(std::floor(r.minY()), 0.0, pixelSize_.height);
  double x1 = std::clamp(std::ceil(r.maxX()), 0.0, pixelSize_.width);
  double y1 = std::clamp(std::ceil(r.maxY()), 0.0, pixelSize_.height);
  auto image = std::make_shared<Image>(source_, Size{std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)}, 1);
  image->operations_ = operations_;
  image->operations_.push_back("crop " + num(x0) + "," + num(y0) + "," + num(x1 - x0) + "," + num(y1 - y0));
  return image;
}

std::shared_ptr<Image> Image::resizableImageWithCapInsets(EdgeInsets insets, ResizingMode mode) const {
  // A full copy, PNG bytes and parts included, since the bitmap itself does not change.
  auto image = std::make_shared<Image>(*this);
  image->capInsets_ = insets;
  image->resizingMode_ = mode;
  image->operations_.push_back("resizable " + num(insets.top) + "," + num(insets.left) + "," + num(insets.bottom) +
                               "," + num(insets.right) + (mode == ResizingMode::Stretch ? " stretch" : " tile"));
  return image;
}

std::shared_ptr<Image> Image::drawnWithBlendMode(BlendMode mode, double alpha, double scale) const {
  if (scale <= 0) scale = Device::current().scale;
  // The size in points is kept and the pixels follow the new scale: 88 pixels at scale 2 are 44
  // points, which at scale 3 become 132 pixels.
  const Size points = size();
  auto image = std::make_shared<Image>(source_, Size{points.width * scale, points.height * scale}, scale);
  image->operations_ = operations_;
  image->operations_.push_back(std::string("draw ") + (mode == BlendMode::Multiply ? "multiply" : "normal") +
                               " alpha " + num(alpha));
  image->blendMode_ = mode;
  image->drawnAlpha_ = alpha;
  return image;
}

}  // namespace quor::platform
