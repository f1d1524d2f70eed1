#pragma once

#include <memory>

#include "demo/DemoRun.h"
#include "session/express/QuorExpressCheckoutView.h"

namespace quor::demo {

// The shop places the express panel on its own screen, under its products, and waits until the
// panel knows the merchant status. Answers the panel (null when it never became usable).
std::shared_ptr<QuorExpressCheckoutView> placeExpressPanel(DemoRun& run);
// Taps the panel's card and lets it slide.
void slideExpressCard(DemoRun& run, const std::shared_ptr<QuorExpressCheckoutView>& panel);

}  // namespace quor::demo
