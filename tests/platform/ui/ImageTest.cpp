/*
 * Checks the cache behind images loaded by name from a bundle, using small PNG files written into
 * a temporary one. The tests load an image, delete its file and ask again: an answer can then only
 * come from memory, and a null shows that the image was not kept. Both bounds are covered, the
 * number of entries and the total bytes.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Settings.h"
#include "platform/ui/Image.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

namespace fs = std::filesystem;

// A bundle of our own: PNG files whose header says 2 x 3 pixels, padded to the size asked for.
class BundleImageCacheTest : public testing::QuorTest {
 protected:
  // The base class runs first, because the bundle is created below the home folder it provides.
  void SetUp() override {
    QuorTest::SetUp();
    bundle = appHome / "Test.bundle";
    fs::create_directories(bundle / "images");
    Settings::set("BUNDLE_PATH", bundle.string());
  }
  void TearDown() override {
    // Cleared so that a later test in the same process does not look into this bundle.
    Settings::clear("BUNDLE_PATH");
    QuorTest::TearDown();
  }

  // Writes a file of the given size, filled up with zeros. A size below the 33 header bytes is
  // raised to 33, so the header is never cut.
  void addImage(const std::string& name, std::size_t size = 64) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                     0,    0,   0,   2,   0,    0,    0,    3,    8, 6, 0, 0, 0, 0, 0, 0, 0};
    png.resize(std::max(size, png.size()));
    std::ofstream(bundle / "images" / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  void removeImage(const std::string& name) { fs::remove(bundle / "images" / (name + ".png")); }

  fs::path bundle;
};

TEST_F(BundleImageCacheTest, AnImageIsReadOnceAndTheSameOneComesBack) {
  addImage("logo");
  auto first = Image::imageNamed("logo");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pixelSize().width, 2);
  removeImage("logo");  // not read again
  // Compares pointers: the same object comes back, not an equal copy.
  EXPECT_EQ(Image::imageNamed("logo"), first);
  EXPECT_EQ(Image::imageNamed("logo.png"), nullptr) << "another name is another image";
  EXPECT_EQ(Image::imageNamed("missing"), nullptr);
}

TEST_F(BundleImageCacheTest, TheLeastRecentlyUsedGoFirstPastTheBounds) {
  // Six more than the cache holds, so exactly six have to go.
  const std::size_t count = Image::kBundleImageCacheEntries + 6;
  for (std::size_t i = 0; i < count; ++i) addImage("i" + std::to_string(i));
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_TRUE(Image::imageNamed("i" + std::to_string(i)));
    if (i == 0) continue;
    // Asking again after every load makes i0 the most recently used each time, although it was the
    // first one loaded.
    Image::imageNamed("i0");  // kept in use
  }
  EXPECT_EQ(Image::bundleImageCacheCount(), Image::kBundleImageCacheEntries);
  // From here on, a name that still gives an image proves that its entry was kept.
  for (std::size_t i = 0; i < count; ++i) removeImage("i" + std::to_string(i));
  EXPECT_TRUE(Image::imageNamed("i0")) << "used last, kept";
  EXPECT_TRUE(Image::imageNamed("i" + std::to_string(count - 1)));
  // With i0 refreshed throughout, i1 is the oldest entry and the first to be dropped.
  EXPECT_FALSE(Image::imageNamed("i1")) << "the least recently used went first";

  // By size: an image larger than the whole cache is never kept; large ones push out others.
  addImage("huge", Image::kBundleImageCacheBytes + 1);
  // Being too large for the cache does not stop an image from loading; it is just read from the
  // file each time.
  EXPECT_TRUE(Image::imageNamed("huge"));
  removeImage("huge");
  EXPECT_FALSE(Image::imageNamed("huge"));
  addImage("half-a", Image::kBundleImageCacheBytes / 2);
  addImage("half-b", Image::kBundleImageCacheBytes / 2);
  ASSERT_TRUE(Image::imageNamed("half-a"));
  ASSERT_TRUE(Image::imageNamed("half-b"));
  removeImage("half-a");
  EXPECT_FALSE(Image::imageNamed("half-a")) << "two halves and the rest are over the byte bound";
}

}  // namespace
}  // namespace quor::platform
