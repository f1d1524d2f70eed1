/*
 * Checks that a bitmap survives encoding and decoding unchanged, and that damaged files and
 * inconsistent bitmaps give an empty result.
 */
#include <gtest/gtest.h>

#include "platform/base/Png.h"

namespace quor::platform {
namespace {

// Six RGBA pixels, 24 bytes in all. Pixel 0 is fully transparent but has green at 255, so a codec
// that drops colour under zero alpha fails the round trip.
Bitmap sample() {
  Bitmap img;
  img.width = 3;
  img.height = 2;
  for (std::uint32_t i = 0; i < img.width * img.height; ++i) {
    img.rgba += {static_cast<char>(i * 40), static_cast<char>(255 - i), static_cast<char>(i),
                 static_cast<char>(i == 0 ? 0 : 128 + i)};
  }
  return img;
}

TEST(PngTest, EncodeDecodeRoundTripKeepsEveryPixel) {
  auto img = sample();
  auto bytes = Png::encode(img);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(1, 3), "PNG");
  auto back = Png::decode(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3u);
  EXPECT_EQ(back->height, 2u);
  EXPECT_EQ(back->rgba, img.rgba);
}

TEST(PngTest, BadInputIsAnError) {
  auto bytes = *Png::encode(sample());
  std::string corrupt = bytes;
  corrupt[corrupt.size() / 2] ^= 0x5A;  // breaks a chunk checksum
  for (const std::string& bad :
       {std::string(), std::string("not a png"), bytes.substr(0, 8), bytes.substr(0, bytes.size() - 20), corrupt}) {
    std::string error;
    EXPECT_FALSE(Png::decode(bad, &error)) << bad.size();
    EXPECT_FALSE(error.empty());
  }
  Bitmap wrong = sample();
  // Leaves 23 bytes where 3 x 2 pixels of 4 bytes need 24.
  wrong.rgba.pop_back();
  EXPECT_FALSE(Png::encode(wrong));
  EXPECT_FALSE(Png::encode(Bitmap{}));
}

}  // namespace
}  // namespace quor::platform
