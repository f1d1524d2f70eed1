#include "demo/flows/ExpressFlows.h"

#include "session/express/QCardArtView.h"

namespace quor::demo {

std::shared_ptr<QuorExpressCheckoutView> placeExpressPanel(DemoRun& run) {
  auto panel = QuorExpressCheckoutView::create({0, 560, 375, 77});
  panel->setColor("standard");
  panel->setExpressCheckoutdelegate(run.merchantDelegate());
  run.shop()->view()->addSubview(panel);
  // The panel builds its card a moment after it is created and takes touches once the merchant's
  // status has come back: wait for both (an empty panel counts as touchable).
  if (!run.expect(run.waitFor([&] { return panel->cardArtImage() && panel->isUserInteractionEnabled(); }),
                  "the panel to take touches"))
    return nullptr;
  run.settle(0.5);
  return panel;
}

void slideExpressCard(DemoRun& run, const std::shared_ptr<QuorExpressCheckoutView>& panel) {
  run.ui().tap(panel->cardArtImage());
  run.settle(0.4);
}

}  // namespace quor::demo
