/*
 * Checks bundled image lookup and scaling, then takes one spinner's layer through start, pause,
 * resume and stop. The fixture's advance moves the clock that the layer time is measured against.
 */
#include <cfloat>
#include <numbers>

#include "platform/ui/ImageView.h"
#include "tests/support/QuorTest.h"
#include "text/Rotate.h"
#include "text/SDKImage.h"
#include "text/ScaledImage.h"

namespace quor {
namespace {

class ImageHelpersTest : public testing::QuorTest {};

TEST_F(ImageHelpersTest, BundleImagesAndScaling) {
  auto back = SDKImage::sdkImageNamed("btn_back.png");
  ASSERT_TRUE(back);
  EXPECT_FALSE(SDKImage::sdkImageNamed("no_such_image.png"));

  auto scaled = ScaledImage::scaledImageWithImage(back, {112, 29});
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->size(), (platform::Size{112, 29}));
  // A zero width or a null source gives a null result, so callers must test it before use.
  EXPECT_FALSE(ScaledImage::scaledImageWithImage(back, {0, 29}));
  EXPECT_FALSE(ScaledImage::scaledImageWithImage(nullptr, {10, 10}));
}

TEST_F(ImageHelpersTest, SpinnerTurnsUntilStoppedAndPausesOnTheClock) {
  platform::ImageView spinner;
  Rotate::rotate360WithDuration(spinner, 1, 0);
  ASSERT_EQ(spinner.layer().animations.count("360"), 1u);
  const auto& spin = spinner.layer().animations.at("360");
  EXPECT_EQ(spin.keyPath, "transform.rotation");
  EXPECT_FLOAT_EQ(spin.toValue, static_cast<float>(-2 * std::numbers::pi));
  EXPECT_EQ(spin.repeatCount, FLT_MAX);
  // With FLT_MAX repeats the turn is still on the layer a minute later; it stays until
  // stopAllAnimations.
  advance(60);
  EXPECT_EQ(spinner.layer().animations.count("360"), 1u);

  Rotate::pauseAnimations(spinner);
  const double pausedAt = spinner.layer().timeOffset;
  EXPECT_EQ(spinner.layer().speed, 0);
  advance(5);
  EXPECT_DOUBLE_EQ(spinner.layer().convertMediaTime(now()), pausedAt);  // time stands still
  Rotate::resumeAnimations(spinner);
  EXPECT_EQ(spinner.layer().speed, 1);
  EXPECT_DOUBLE_EQ(spinner.layer().convertMediaTime(now()), pausedAt);  // and goes on from there
  advance(2);
  // Layer time leaves out the pause: 5 seconds paused and 2 running move it by 2, not 7.
  EXPECT_DOUBLE_EQ(spinner.layer().convertMediaTime(now()), pausedAt + 2);

  Rotate::stopAllAnimations(spinner);
  EXPECT_TRUE(spinner.layer().animations.empty());
}

}  // namespace
}  // namespace quor
