#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/Window.h"
#include "session/QSDKManager.h"
#include "session/express/QCardArtView.h"
#include "session/express/QuorExpressCheckoutButton.h"
#include "session/express/QuorExpressCheckoutView.h"
#include "tests/flows/signin/SignInScreenTest.h"
#include "tests/session/RecordingMerchant.h"
#include "ui/PasswordTextView.h"

namespace quor::testing {

// The express panel on the merchant's own screen, over the sandbox: a merchant delegate that
// records outcomes, the merchant status the button manager reports, and helpers to read the
// panel's state.
class ExpressTest : public SignInScreenTest {
 protected:
  void SetUp() override {
    SignInScreenTest::SetUp();
    merchant = std::make_shared<RecordingMerchant>();
    merchant->payment->merchantInfo()->merchantAPIKey = std::string(kMerchantKey);
    merchant->payment->setCurrency("usd");
    merchant->server = 2;
  }
  void TearDown() override {
    if (panel) panel->removeFromSuperview();
    panel.reset();
    SignInScreenTest::TearDown();
  }

  // Created, coloured and handed the delegate in one turn as a host does; its children come 0.1 s
  // later, then the merchant status.
  std::shared_ptr<QuorExpressCheckoutView> placePanel(std::int32_t status = 100,
                                                      platform::Rect frame = {0, 500, 375, 77},
                                                      const std::string& color = "standard") {
    QSDKManager::sharedInstance()->setMerchantStatusCheck([status](auto done) { done(status, std::nullopt); });
    panel = QuorExpressCheckoutView::create(frame);
    panel->setColor(color);
    panel->setExpressCheckoutdelegate(merchant);
    host->view()->addSubview(panel);
    driver->advance(QuorExpressCheckoutView::kChildrenDelay);
    driver->advance(0.3);
    return panel;
  }
  void rememberCustomer(const std::string& name = kReturningCustomer) {
    QSignInManager::sharedInstance()->rememberUserEmailAddress(name);
  }

  double cardX() const { return panel->cardArtImage()->frame().x(); }
  bool cardAtRight() const { return panel->cardMovedToRight(); }
  // Seconds until the panel's timer fires (negative when none runs).
  double timerLeft() const {
    auto timer = panel->timer();
    return timer && timer->isValid() ? timer->fireDate() - now() : -1;
  }
  bool keyWindowTakesTouches() const {
    return platform::Application::sharedApplication().keyWindow()->isUserInteractionEnabled();
  }
  static std::shared_ptr<platform::PresentedAlert> topAlert() { return platform::AlertStack::shared().top(); }
  // Slides the card right with a tap and lets the move end.
  void openCard() {
    driver->tap(panel->cardArtImage());
    driver->advance(QuorExpressCheckoutView::kMoveDuration + 0.01);
  }
  void typePassword(const std::string& password) { driver->type(password); }
  // The checkout's presented stack, as class names bottom to top ("" when none).
  std::string presentedStack() const {
    auto nav = QSDKManager::sharedInstance()->navVC();
    if (!nav || !nav->presentingViewController()) return "";
    std::string names;
    for (const auto& screen : nav->viewControllers()) names += (names.empty() ? "" : ",") + screen->className();
    return names;
  }

  std::shared_ptr<RecordingMerchant> merchant;
  std::shared_ptr<QuorExpressCheckoutView> panel;
};

}  // namespace quor::testing
