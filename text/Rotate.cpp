/*
 * Spins a view's layer, and freezes or continues the spin by changing the layer's timing instead
 * of the animation. Pausing leaves the frozen time in timeOffset, where resumeLayer picks it up,
 * so a resume belongs after a pause.
 */
#include "text/Rotate.h"

#include <cfloat>
#include <numbers>

#include "platform/base/Clock.h"

namespace quor::Rotate {

namespace {
double mediaTime() { return platform::Clock::current().monotonicTime(); }
}  // namespace

void rotate360WithDuration(platform::ImageView& view, double duration, float repeatCount) {
  platform::LayerAnimation spin;
  spin.keyPath = "transform.rotation";
  spin.fromValue = 0;
  spin.toValue = static_cast<float>(-2 * std::numbers::pi);
  spin.duration = duration;
  spin.repeatCount = repeatCount == 0 ? FLT_MAX : repeatCount;
  view.layer().animations["360"] = spin;
}

void stopAllAnimations(platform::ImageView& view) { view.layer().animations.clear(); }

void pauseAnimations(platform::ImageView& view) { pauseLayer(view.layer()); }

void resumeAnimations(platform::ImageView& view) { resumeLayer(view.layer()); }

void pauseLayer(platform::Layer& layer) {
  // Read before the speed becomes 0, while the layer's time still runs.
  const double pausedTime = layer.convertMediaTime(mediaTime());
  layer.speed = 0;
  layer.timeOffset = pausedTime;
}

void resumeLayer(platform::Layer& layer) {
  const double pausedTime = layer.timeOffset;
  layer.speed = 1;
  layer.timeOffset = 0;
  // Cleared first so the old shift does not enter the conversion. Frozen at 10 and resumed at 14,
  // the layer begins at 4 and continues from 10.
  layer.beginTime = 0;
  layer.beginTime = layer.convertMediaTime(mediaTime()) - pausedTime;
}

}  // namespace quor::Rotate
