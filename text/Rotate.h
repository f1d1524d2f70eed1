#pragma once

#include "platform/ui/ImageView.h"

// The spinner's rotation on an image view's layer.
namespace quor::Rotate {

// One anticlockwise turn under the key "360", repeated; a repeat count of 0 means endless.
void rotate360WithDuration(platform::ImageView& view, double duration, float repeatCount);
void stopAllAnimations(platform::ImageView& view);
void pauseAnimations(platform::ImageView& view);
void resumeAnimations(platform::ImageView& view);
void pauseLayer(platform::Layer& layer);
void resumeLayer(platform::Layer& layer);

}  // namespace quor::Rotate
