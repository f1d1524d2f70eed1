// The express panel on the merchant's screen: size, looks, masking, states and their timers,
// drags, merchant status and the keyboard; its card art and its bar button.
#include <memory>
#include <string>

#include "platform/base/Device.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Png.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "records/QDataStorageManager.h"
#include "services/analytics/QGATracking.h"
#include "session/QCheckoutButtonManager.h"
#include "tests/session/express/ExpressTest.h"

namespace quor {
namespace {

using testing::kReturningCustomer;

// Drives the express panel, its card art and its bar button through simulated touches and a clock
// that the tests move themselves, then reads back frames, flags, fonts and timers. The usual path
// is to remember a customer, call placePanel, which installs the merchant status answer and
// advances until the children exist, and then tap, drag or type through the driver. The customer
// has to be remembered before the panel is placed for the user row to show. Card and bar tests at
// the end build those views directly, without a panel around them. The shared panel member holds
// one panel at a time, so tests that place several remove the old one first.
class QuorExpressCheckoutViewTest : public testing::ExpressTest {};

// ---------------------------------------------------------------- construction and looks

TEST_F(QuorExpressCheckoutViewTest, SizeIsClampedAndTheChildrenFollowTheStandardGeometry) {
  struct Case {
    double width, height, expected;
  };
  // Width is kept between 213 and 375 while height becomes 77 whatever was asked: 100 by 30 gives
  // 213 by 77, 1000 by 200 gives 375 by 77, and 300 passes through.
  for (const Case& c : {Case{100, 30, 213}, Case{1000, 200, 375}, Case{300, 77, 300}}) {
    SCOPED_TRACE(c.width);
    auto view = QuorExpressCheckoutView::create(platform::Rect(10, 10, c.width, c.height));
    EXPECT_EQ(view->frame().width(), c.expected);
    EXPECT_EQ(view->frame().height(), 77);
    // The lower limit holds for later resizing too, not just at creation: a bounds width of 50
    // comes back as 213.
    view->setBounds(platform::Rect(0, 0, 50, 10));
    EXPECT_EQ(view->bounds().width(), 213);
  }
  // The upper limit follows the device, so on a screen 320 wide a request for 1000 gives 320
  // instead of 375.
  platform::Device::setProfile(platform::DeviceProfile::phone(320, 568));
  EXPECT_EQ(QuorExpressCheckoutView::create(platform::Rect(0, 0, 1000, 1))->frame().width(), 320);
  // The profile is set outside the view, so it is put back before the panel below is laid out.
  platform::Device::resetProfile();

  placePanel(100, {0, 500, 213, 77});
  EXPECT_EQ(panel->expressCheckoutButton()->frame(), platform::Rect(0, 3, 213, 47));
  EXPECT_EQ(panel->topView()->frame(), platform::Rect(0, 0, 213, 53));
  // The card is 1.4 times as wide as its height of 53. The product is not exact in binary, hence
  // the tolerance.
  EXPECT_NEAR(panel->cardArtImage()->frame().width(), 74.2, 1e-9);
  EXPECT_EQ(panel->cardArtImage()->frame().height(), 53);
  EXPECT_EQ(panel->bottomView()->frame(), platform::Rect(0, 53, 213, 30));
  EXPECT_TRUE(panel->topView()->clipsToBounds());
}

TEST_F(QuorExpressCheckoutViewTest, ColourPicksImagesAndAnyOtherColourIsStandard) {
  rememberCustomer();
  // An unknown colour name falls back to "standard" in the panel and is passed on to the bar in
  // that form, so both pick their images from the same set.
  placePanel(100, {0, 500, 375, 77}, "blue");
  EXPECT_EQ(panel->color(), "standard");
  EXPECT_EQ(panel->expressCheckoutButton()->color(), std::optional<std::string>("standard"));
  EXPECT_EQ(panel->cardArtImage()->image()->name(), "grey_chevron.png");
  EXPECT_EQ(panel->settingsButton()->currentBackgroundImage()->name(), "express_standard_gear");
  EXPECT_EQ(panel->expressCheckoutButton()->currentBackgroundImage()->name(), "express_standard_bar");
  EXPECT_EQ(panel->userIdLabel()->textColor(), platform::Color::rgb255(50, 50, 160));
  EXPECT_EQ(panel->font(), platform::Font("Open Sans", 14));
  ASSERT_TRUE(panel->passwordTextField()->attributedPlaceholder());
  EXPECT_EQ(panel->passwordTextField()->attributedPlaceholder()->attributesAtIndex(0).foregroundColor,
            platform::Color::whiteColor());
  EXPECT_EQ(panel->signInButton()->titleLabel()->font(), platform::Font("Open Sans", 14));
  expectDumpMatches("express_collapsed.txt");

  // placePanel overwrites the panel pointer without detaching the old view, and TearDown removes
  // just the panel held last, so the first one has to leave the host view here.
  panel->removeFromSuperview();
  placePanel(100, {0, 500, 375, 77}, "neutral");
  EXPECT_EQ(panel->cardArtImage()->image()->name(), "exo_neutral_chevron.png");
  EXPECT_EQ(panel->settingsButton()->currentBackgroundImage()->name(), "express_neutral_gear");
  EXPECT_EQ(panel->userIdLabel()->textColor(), platform::Color::whiteColor());
  EXPECT_EQ(panel->passwordTextField()->attributedPlaceholder()->attributesAtIndex(0).foregroundColor,
            platform::Color::blackColor());
  // Text typed into the field has its own dark grey, separate from the black placeholder checked
  // above.
  EXPECT_EQ(panel->passwordTextField()->textColor(), platform::Color::rgb255(51, 51, 51));
}

TEST_F(QuorExpressCheckoutViewTest, UserNamesAreMasked) {
  struct Case {
    const char* name;
    const char* masked;
  };
  for (const Case& c :
       {Case{"a@b.c", "a****@b**.c**"}, Case{"ab@x.y", "ab***@x**.y**"}, Case{"abc@x.y", "ab**c@x**.y**"},
        Case{"jane.doe@ex.y", "ja**e@e**.y**"}, Case{"5551234567", "55**5**67"}, Case{"", ""}, Case{"7", "7**"},
        Case{"johnsmith", "jo**h"}, Case{"@x.y", "****@x**.y**"}, Case{"a@", "a****@**.**"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuorExpressCheckoutView::formatUserName(c.name), c.masked);
  }
}

TEST_F(QuorExpressCheckoutViewTest, ACustomerWhoIsNotRememberedSeesBarAndCardOnly) {
  // Nobody is remembered first. The row and the password field are each hidden in their own right,
  // which matters because the keyboard handling looks at the field.
  placePanel();
  EXPECT_TRUE(panel->bottomView()->isHidden());
  EXPECT_TRUE(panel->passwordTextField()->isHidden());
  expectDumpMatches("express_not_remembered.txt");
}

TEST_F(QuorExpressCheckoutViewTest, ACachedCardArtIsUsedOnlyWhenItIsLandscape) {
  struct Case {
    const char* name;
    platform::Size size;
    bool dynamic;
  };
  // The shape alone decides: 106 by 76 is wider than tall and is used, while 50 by 80 is refused
  // and the grey chevron stays.
  for (const Case& c : {Case{"landscape", {106, 76}, true}, Case{"portrait", {50, 80}, false}}) {
    SCOPED_TRACE(c.name);
    platform::Bitmap bitmap;
    bitmap.width = static_cast<std::uint32_t>(c.size.width);
    bitmap.height = static_cast<std::uint32_t>(c.size.height);
    // Four bytes per pixel, so the landscape case fills 106 * 76 * 4 = 32224 bytes. The
    // multiplication starts from a size_t to avoid 32-bit arithmetic.
    bitmap.rgba.assign(std::size_t{4} * bitmap.width * bitmap.height, '\x7f');
    // Stored before the panel is placed, because no later update call hands the art over and the
    // panel has to find it by itself.
    QDataStorageManager::storeObject(platform::jsonData(*platform::Png::encode(bitmap)), kQSDKRememberedCardArt);
    placePanel();
    EXPECT_EQ(panel->cardArtImage()->isDynamicCardArt(), c.dynamic);
    EXPECT_EQ(panel->cardArtImage()->image()->name() == "grey_chevron.png", !c.dynamic);
    panel->removeFromSuperview();
  }
}

TEST_F(QuorExpressCheckoutViewTest, TheSessionsCardImageReachesTheCardThroughTheBar) {
  rememberCustomer();
  placePanel();
  EXPECT_EQ(QGATracking::sharedInstance()->GAFlow(), 3);
  EXPECT_EQ(QGATracking::sharedInstance()->buttonType(), 2);
  auto delegate = QSDKManager::sharedInstance()->checkoutButtonDelegate().lock();
  // The bar is the session's checkout button delegate, so an image given to the delegate travels
  // through the bar to the card. This is an assertion because the pointer is used right below.
  ASSERT_EQ(delegate, std::static_pointer_cast<QuorCheckoutButtonDelegate>(panel->expressCheckoutButton()));
  struct Case {
    const char* name;
    std::shared_ptr<platform::Image> image;
    bool dynamic;
  };
  // One panel takes all three images in turn, so the portrait case also shows that unsuitable art
  // replaces earlier dynamic art with the chevron, and the null case that no image is accepted and
  // keeps it.
  for (const Case& c :
       {Case{"landscape", platform::Image::imageWithColor(platform::Color::blackColor(), {106, 76}, 1), true},
        Case{"portrait", platform::Image::imageWithColor(platform::Color::blackColor(), {50, 80}, 1), false},
        Case{"none", nullptr, false}}) {
    SCOPED_TRACE(c.name);
    delegate->updateCheckoutButton(c.image);
    EXPECT_EQ(panel->cardArtImage()->isDynamicCardArt(), c.dynamic);
    EXPECT_EQ(panel->cardArtImage()->image()->name() == "grey_chevron.png", !c.dynamic);
    EXPECT_FALSE(panel->bottomView()->isHidden());
  }
  // The remembered customer forgotten: the row goes and the saved card art with it.
  delegate->updateCheckoutButton(platform::Image::imageWithColor(platform::Color::blackColor(), {106, 76}, 1));
  // The update just above makes the card dynamic again after the null case; without it the card
  // would show the chevron already and the check for lost card art would prove nothing. The names
  // are cleared before the reset, which then finds nobody remembered and hides the row.
  QSignInManager::sharedInstance()->resetKeyChainList();
  delegate->resetCheckoutButtonImage();
  driver->drain();
  EXPECT_FALSE(panel->cardArtImage()->isDynamicCardArt());
  EXPECT_TRUE(panel->bottomView()->isHidden());
  EXPECT_TRUE(panel->passwordTextField()->isHidden());
  EXPECT_FALSE(QCheckoutButtonManager::getCachedButtonImage());
}

// ---------------------------------------------------------------- states and timers

TEST_F(QuorExpressCheckoutViewTest, TheCardSlidesRightAndTheTimerReturnsItAfterTwentySeconds) {
  rememberCustomer();
  placePanel();
  EXPECT_FALSE(panel->isUserInteractionEnabled() == false);
  driver->tap(panel->cardArtImage());
  // The move starts on the next turn and takes 0.3 s; the end state is applied at once.
  EXPECT_DOUBLE_EQ(cardX(), 375 - panel->cardArtImage()->frame().width());
  EXPECT_FALSE(cardAtRight());
  // The frame already holds its final x, 375 - 74.2 = 300.8, but cardMovedToRight changes only
  // when the 0.3 s move has ended. Code that needs the card to have arrived must ask the flag, not
  // the frame.
  driver->advance(0.3);
  EXPECT_TRUE(cardAtRight());
  EXPECT_TRUE(panel->passwordTextField()->isFirstResponder());
  EXPECT_FALSE(panel->forgotLabel()->isHidden());
  // With nothing typed, a card resting on the right takes no touches.
  EXPECT_FALSE(panel->cardArtImage()->isUserInteractionEnabled());
  EXPECT_EQ(panel->expressCheckoutButton()->imageView()->alpha(), 0);
  expectDumpMatches("express_expanded.txt");
  // The twenty seconds count from the end of the move: 19.9 s leaves the card in place and the
  // next 0.1 s sends it back.
  driver->advance(19.9);
  EXPECT_TRUE(cardAtRight());
  driver->advance(0.1);
  EXPECT_EQ(cardX(), 0);
  // On the way back too, x is 0 at once, while the focus, the forgot label and the logo are
  // checked after the 0.3 s move has run out.
  driver->advance(0.3);
  EXPECT_FALSE(cardAtRight());
  EXPECT_FALSE(panel->passwordTextField()->isFirstResponder());
  EXPECT_TRUE(panel->forgotLabel()->isHidden());
  EXPECT_EQ(panel->expressCheckoutButton()->imageView()->alpha(), 1);
}

TEST_F(QuorExpressCheckoutViewTest, TypingShowsGoInBoldAndKeepsTheCardThirtySeconds) {
  rememberCustomer();
  placePanel();
  openCard();
  typePassword("a");
  driver->drain();
  EXPECT_TRUE(panel->cardArtImage()->label()->isHidden() == false);
  EXPECT_EQ(panel->passwordTextField()->font(), platform::Font("OpenSans-Bold", 14));
  // The timer's length depends on whether the field holds text: one character restarts it at 30 s,
  // and deleting that character restarts it at 20 s and brings back the regular font.
  EXPECT_NEAR(timerLeft(), 30, 1e-6);
  driver->deleteBackward();
  EXPECT_TRUE(panel->cardArtImage()->label()->isHidden());
  EXPECT_EQ(panel->passwordTextField()->font(), platform::Font("Open Sans", 14));
  EXPECT_NEAR(timerLeft(), 20, 1e-6);
}

TEST_F(QuorExpressCheckoutViewTest, ThePasswordStopsAtThirtyTwoCharactersButDeletionsPass) {
  rememberCustomer();
  placePanel();
  openCard();
  const std::string thirtyOne(31, 'x');
  // Starting from 31 characters puts the limit between the next two keys: "y" makes 32 and is
  // accepted, "z" would make 33 and is refused, leaving the password as it was.
  typePassword(thirtyOne);
  EXPECT_TRUE(driver->type("y"));
  EXPECT_EQ(panel->passwordTextField()->password(), thirtyOne + "y");
  EXPECT_FALSE(driver->type("z"));
  EXPECT_EQ(panel->passwordTextField()->password().size(), 32u);
  // Five seconds pass between the typing and the deletion, so an untouched timer reads 30 - 5 =
  // 25, while a restarted one would read 30.
  driver->advance(5);
  EXPECT_TRUE(driver->deleteBackward());
  EXPECT_EQ(panel->passwordTextField()->password(), thirtyOne);
  // The deletion at the limit does not restart the timer.
  EXPECT_NEAR(timerLeft(), 25, 1e-6);
}

TEST_F(QuorExpressCheckoutViewTest, ReturnWithAnEmptyPasswordDoesNothing) {
  rememberCustomer();
  placePanel();
  openCard();
  // The text field's delegate method is called directly. It returns true even for an empty
  // password, so the check that nothing happened rests on the card, the label and the absence of a
  // token request.
  EXPECT_TRUE(panel->textFieldShouldReturn(*panel->passwordTextField()));
  driver->drain();
  EXPECT_TRUE(cardAtRight());
  EXPECT_TRUE(panel->cardArtImage()->label()->isHidden());
  EXPECT_FALSE(sandbox->lastRequestTo(testing::kTokenPath));
}

TEST_F(QuorExpressCheckoutViewTest, TheGearOffersAnotherAccountEvenFromTheRight) {
  rememberCustomer();
  placePanel();
  openCard();
  typePassword("secret");
  driver->tap(panel->settingsButton());
  // Just over the 0.3 s move, so the card has come back to the left before the state is read.
  driver->advance(0.31);
  EXPECT_EQ(cardX(), 0);
  // Offering another account drops the password typed for the remembered one.
  EXPECT_TRUE(panel->passwordTextField()->password().empty());
  EXPECT_FALSE(panel->isSettingsVisible());
  EXPECT_FALSE(panel->signInButton()->isHidden());
  EXPECT_TRUE(panel->settingsButton()->isHidden());
  // The question wraps the masked form of the remembered name, following the same rules as
  // formatUserName.
  EXPECT_EQ(panel->userIdLabel()->text(), "Not re**r@e**.c**?");
  expectDumpMatches("express_switch_offer.txt");
  // The next move of the card restores the gear.
  openCard();
  EXPECT_TRUE(panel->isSettingsVisible());
  EXPECT_FALSE(panel->settingsButton()->isHidden());
}

// ---------------------------------------------------------------- drags

TEST_F(QuorExpressCheckoutViewTest, ALongPressOnTheBarDragsTheCardAndTheReleaseDecides) {
  rememberCustomer();
  // The narrowest panel keeps the drag numbers small: the card is 74.2 wide, so its centre is 37.1
  // from its left edge.
  placePanel(100, {0, 500, 213, 77});
  auto bar = panel->expressCheckoutButton();
  const double c = panel->cardArtImage()->frame().width();
  {
    // A press that begins no farther than the card's width moves nothing (on the bar the card
    // covers that spot, so the recogniser is handed the touch directly).
    platform::LongPressGestureRecognizer press;
    platform::Touch touch;
    // Converting to a null view gives window coordinates, which is what the touch carries. The x
    // is exactly the card's width, the last position that must not start a drag.
    touch.windowLocation = panel->convertPointToView({c, 20}, nullptr);
    press.touchBegan(touch);
    press.begin();
    panel->longPressCheckoutButton(press);
    driver->advance(0.5);
    EXPECT_EQ(cardX(), 0);
  }
  // Begun right of the card, the card follows; released exactly at the threshold (159 for 213
  // points): back to the left.
  driver->touchDownOn(bar, {100, 20});
  // Holding for half a second lets the long press begin. The card then centres itself under the
  // finger, at 100 - 37.1 = 62.9, and follows to 92.9 when the finger reaches 130.
  driver->advance(0.5);
  EXPECT_DOUBLE_EQ(cardX(), 100 - c / 2);
  driver->moveTouchTo(bar->convertPointToView({130, 20}, nullptr));
  EXPECT_DOUBLE_EQ(cardX(), 130 - c / 2);
  driver->moveTouchTo(bar->convertPointToView({159, 20}, nullptr));
  driver->liftTouch();
  driver->advance(0.5);
  EXPECT_FALSE(cardAtRight());
  EXPECT_EQ(cardX(), 0);
  // One point further: to the right.
  driver->longPress(bar, {100, 20}, 0.5, 160 - 100, 0);
  driver->advance(0.5);
  EXPECT_TRUE(cardAtRight());
}

TEST_F(QuorExpressCheckoutViewTest, ThePanMovesTheCardWithinItsAreaAndTheReleaseDecides) {
  rememberCustomer();
  placePanel(100, {0, 500, 213, 77});
  auto card = panel->cardArtImage();
  const double c = card->frame().width();
  // Dragged left of the edge: it stays at 0.
  driver->touchDownOn(card, {c / 2, 20});
  // The window y of 520 is the panel's top, 500, plus the 20 points at which the card was touched,
  // so the drags are purely horizontal.
  driver->moveTouchTo({c / 2 - 12, 520});
  driver->moveTouchTo({c / 2 - 20, 520});
  EXPECT_EQ(cardX(), 0);
  driver->liftTouch();
  driver->advance(0.3);
  // Far right: flush with the right end, then it settles right.
  driver->touchDownOn(card, {c / 2, 20});
  driver->moveTouchTo({c / 2 + 300, 520});
  driver->moveTouchTo({c / 2 + 301, 520});
  // The right edge is clamped to the panel's width, so x stops at 213 - 74.2 = 138.8 however far
  // the finger goes.
  EXPECT_EQ(card->frame().maxX(), 213);
  driver->liftTouch();
  driver->advance(0.2);
  driver->advance(0.31);
  EXPECT_TRUE(cardAtRight());
  // Covers the 20 s timer and the 0.3 s return. The next drag touches the card near the left edge,
  // so the assertion stops the test if the card is not back there.
  driver->advance(20.5);
  ASSERT_FALSE(cardAtRight());
  // Released with its centre exactly at three quarters: back left, logo fully shown.
  driver->touchDownOn(card, {c / 2, 20});
  driver->moveTouchTo({c / 2 + 10, 520});
  driver->moveTouchTo({c / 2 + 100, 520});
  // The card follows the full distance from the first touch, including the initial 10 points: 37.1
  // + 100 = 137.1.
  EXPECT_NEAR(card->center().x, c / 2 + 100, 1e-9);
  // The release compares the card's centre with 213 * 0.75 = 159.75. The drag left it at 137.1,
  // well short, so it is set by hand to hit the boundary exactly; being equal still counts as
  // left.
  card->setCenter({213 * 0.75, card->center().y});  // the finger rests exactly at three quarters
  driver->liftTouch();
  driver->advance(0.21);
  EXPECT_EQ(cardX(), 0);
  EXPECT_FALSE(cardAtRight());
  EXPECT_EQ(panel->expressCheckoutButton()->imageView()->alpha(), 1);
}

// ---------------------------------------------------------------- merchant status

TEST_F(QuorExpressCheckoutViewTest, TheMerchantStatusDecidesVisibilityLooksAndTouches) {
  rememberCustomer();
  struct Case {
    std::int32_t status;
    bool hidden;
    double alpha;
    bool disabledArt;
    bool touchable;
  };
  // Looks and touchability vary separately. Status 100 and 105 allow checkout; 102 hides the panel
  // without dimming it; 101 and 103 dim it to 0.6 and swap the card art; 106 looks the same as 100
  // yet takes no touches, so appearance alone does not tell whether checkout is allowed.
  for (const Case& c :
       {Case{100, false, 1, false, true}, Case{105, false, 1, false, true}, Case{102, true, 1, false, false},
        Case{101, false, 0.6, true, false}, Case{103, false, 0.6, true, false}, Case{106, false, 1, false, false}}) {
    SCOPED_TRACE(c.status);
    placePanel(c.status);
    EXPECT_EQ(panel->isHidden(), c.hidden);
    EXPECT_DOUBLE_EQ(panel->alpha(), c.alpha);
    EXPECT_EQ(panel->cardArtImage()->image()->name() == "disabled_cardArt.png", c.disabledArt);
    EXPECT_EQ(panel->isUserInteractionEnabled(), c.touchable);
    EXPECT_EQ(panel->cardArtImage()->isUserInteractionEnabled(), c.touchable);
    EXPECT_EQ(panel->expressCheckoutButton()->isEnabled(), c.touchable);
    // A later request to enable the bar is ignored while checkout is not allowed.
    panel->expressCheckoutButton()->setEnabled(true);
    EXPECT_EQ(panel->expressCheckoutButton()->isEnabled(), c.touchable);
    panel->removeFromSuperview();
  }
}

TEST_F(QuorExpressCheckoutViewTest, NoTouchesBeforeTheMerchantStatusArrives) {
  rememberCustomer();
  QSDKManager::sharedInstance()->setMerchantStatusCheck([](auto) {});  // never answers
  // Built by hand because placePanel would install a status check that answers at once. It is
  // still stored in the member so that TearDown detaches it.
  panel = QuorExpressCheckoutView::create({0, 500, 375, 77});
  panel->setExpressCheckoutdelegate(merchant);
  host->view()->addSubview(panel);
  // Longer than the 0.1 s after which the children arrive, so there is a card to tap and only the
  // absent status can be what blocks the touch.
  driver->advance(0.5);
  EXPECT_FALSE(panel->isUserInteractionEnabled());
  driver->tap(panel->cardArtImage());
  driver->advance(0.5);
  EXPECT_EQ(cardX(), 0);
  EXPECT_FALSE(cardAtRight());
}

// ---------------------------------------------------------------- keyboard

TEST_F(QuorExpressCheckoutViewTest, TheKeyboardLiftsThePanelOnlyWhileThePasswordFieldShows) {
  placePanel(100, {0, 600, 375, 77});
  // Called before the first post, as the panel must be listening when the keyboard notifications
  // go out.
  panel->addNotificationtosetViews();
  auto post = [](const char* name, platform::Rect end) {
    platform::NotificationCenter::defaultCenter().post(name, nullptr, {{platform::kKeyboardFrameEndUserInfoKey, end}});
  };
  post(platform::kKeyboardWillShowNotification, {0, 451, 375, 216});
  driver->advance(0.5);
  EXPECT_EQ(panel->frame().y(), 600);  // not remembered: no password field

  // Showing the field by hand, with still nobody remembered, shows that the field's visibility is
  // what allows the lift.
  panel->passwordTextField()->setHidden(false);
  post(platform::kKeyboardWillShowNotification, {0, 451, 375, 216});
  // The lift comes about 0.1 s after the notification: nothing has moved at 0.09 s, and it is done
  // at 0.11 s.
  driver->advance(0.09);
  EXPECT_EQ(panel->frame().y(), 600);
  driver->advance(0.02);
  // The panel's bottom edge ends 10 points above the keyboard's top, which puts y at 364.
  EXPECT_EQ(panel->frame().y(), 451 - 77 - 10);
  // Hiding returns the panel to the y it had before the lift, not to a place worked out from the
  // keyboard's frame.
  post(platform::kKeyboardWillHideNotification, {0, 667, 375, 216});
  driver->advance(0.11);
  EXPECT_EQ(panel->frame().y(), 600);
  // A keyboard top at 50 would give 50 - 77 - 10 = -37, so y is held at 0 and the panel stays on
  // the screen.
  post(platform::kKeyboardWillShowNotification, {0, 50, 375, 216});
  driver->advance(0.11);
  EXPECT_EQ(panel->frame().y(), 0);
}

// ---------------------------------------------------------------- card art

TEST_F(QuorExpressCheckoutViewTest, DynamicCardArtSheensEveryFiveSecondsUntilItIsNoLongerDynamic) {
  auto card = QCardArtView::create({0, 0, 74.2, 53});
  host->view()->addSubview(card);
  // The flag goes before the image, here and when the chevron is set below, so the image setter
  // already knows which kind of art it is given.
  card->setIsDynamicCardArt(true);
  card->setQcardArtImage(platform::Image::imageWithColor(platform::Color::blackColor(), {106, 76}, 1));
  ASSERT_TRUE(card->sheenImage());
  const double w = card->frame().width();
  EXPECT_DOUBLE_EQ(card->sheenImage()->frame().x(), w);  // the sweep's end state, right of the card
  EXPECT_FALSE(card->isSheenTimerRunning());
  driver->advance(0.7);
  EXPECT_TRUE(card->isSheenTimerRunning());
  // The sheen already rests at its end position, where another sweep would leave no trace. Moving
  // it back to the left makes the next one visible: still at -w after 4.9 s, at w after 5.1 s.
  card->sheenImage()->setFrame({-w, 0, w, 53});
  driver->advance(4.9);
  EXPECT_DOUBLE_EQ(card->sheenImage()->frame().x(), -w);
  driver->advance(0.2);
  EXPECT_DOUBLE_EQ(card->sheenImage()->frame().x(), w);
  card->showGoLabel(true);
  EXPECT_DOUBLE_EQ(card->sheenImage()->alpha(), 0.7);
  card->showSpinner(true);
  EXPECT_TRUE(card->label()->isHidden());
  // Ending the spinner does not bring back the GO label that showing it hid; that takes another
  // call to showGoLabel.
  card->showSpinner(false);
  EXPECT_TRUE(card->label()->isHidden());
  // The chevron ends the sheen for good.
  card->setIsDynamicCardArt(false);
  card->setQcardArtImage(platform::Image::imageNamed("grey_chevron.png"));
  EXPECT_FALSE(card->isSheenTimerRunning());
  // Thirty seconds span six sheen periods, enough to catch a timer that starts again late.
  driver->advance(30);
  EXPECT_FALSE(card->isSheenTimerRunning());
}

TEST_F(QuorExpressCheckoutViewTest, TheSheenStopsWhenTheCardLeavesItsWindowAndDoesNotKeepItAlive) {
  auto card = QCardArtView::create({0, 0, 74.2, 53});
  host->view()->addSubview(card);
  card->setIsDynamicCardArt(true);
  card->setQcardArtImage(platform::Image::imageWithColor(platform::Color::blackColor(), {106, 76}, 1));
  // The sheen timer starts some time after the image is set, so the test waits for it; otherwise
  // the removal would have nothing to stop.
  driver->advance(0.8);
  ASSERT_TRUE(card->isSheenTimerRunning());
  card->removeFromSuperview();
  EXPECT_FALSE(card->isSheenTimerRunning());
  // After the reset neither the host view nor this test owns the card, so the weak pointer expires
  // only if the timer did not hold a strong reference either.
  std::weak_ptr<QCardArtView> weak = card;
  card.reset();
  driver->advance(10);
  EXPECT_TRUE(weak.expired());
}

TEST_F(QuorExpressCheckoutViewTest, TheGoLabelFallsBackToTheBundleFontAtTwentyPoints) {
  auto card = QCardArtView::create({0, 0, 74.2, 53});
  // A null image is accepted and still sets up the label. The two identical calls differ in size,
  // 20 points and then 18, because the first makes the face known; if the face were known
  // beforehand, the first check would see 18.
  card->setQcardArtImage(nullptr);
  EXPECT_EQ(card->label()->font(), platform::Font("OpenSans-Bold", 20));
  EXPECT_EQ(card->label()->text(), "GO");
  card->setQcardArtImage(nullptr);  // now the system knows the face
  EXPECT_EQ(card->label()->font(), platform::Font("OpenSans-Bold", 18));
}

// ---------------------------------------------------------------- bar button

TEST_F(QuorExpressCheckoutViewTest, TheBarButtonSizesDrawsAndFadesItsLogo) {
  QSDKManager::sharedInstance()->setQuorButtonType(1);
  QSDKManager::sharedInstance()->setMerchantStatusCheck([](auto done) { done(100, std::nullopt); });
  auto bar = QuorExpressCheckoutButton::create({10, 10, 100, 30});
  // The origin is kept while the size is forced: a width of 100 rises to 213 and the height
  // becomes 47. A later setFrame is limited as well, and the session manager's btnWidth then holds
  // the limited value, 375, not the 900 asked for.
  EXPECT_EQ(bar->frame(), platform::Rect(10, 10, 213, 47));
  bar->setFrame({0, 0, 900, 47});
  EXPECT_EQ(bar->frame().width(), 375);
  EXPECT_EQ(QSDKManager::sharedInstance()->btnWidth(), 375);
  // The image passed in is not what the bar shows: background and logo still come from the
  // standard set.
  bar->adjustButtonImage(platform::Image::imageWithColor(platform::Color::blackColor(), {300, 60}, 1));
  EXPECT_EQ(bar->currentBackgroundImage()->name(), "express_standard_bar");
  EXPECT_EQ(bar->currentImage()->name(), "xoBtnLogo_standard");
  // Fading affects the logo in two places, the redrawn image with its multiply blend and the image
  // view's alpha, and leaves the background alone.
  bar->setTransparencyForLogoImage(0);
  EXPECT_EQ(bar->currentImage()->blendMode(), platform::Image::BlendMode::Multiply);
  EXPECT_EQ(bar->currentImage()->drawnAlpha(), 0);
  EXPECT_EQ(bar->imageView()->alpha(), 0);
  EXPECT_EQ(bar->currentBackgroundImage()->name(), "express_standard_bar");
  bar->setTransparencyForLogoImage(1);
  EXPECT_EQ(bar->imageView()->alpha(), 1);
  // An action aimed at another object is not sent.
  int sent = 0;
  // Only its address matters: it stands for a target that is not the bar.
  int other = 0;
  bar->addTarget(
      &other, [&](platform::Control&) { ++sent; }, platform::kControlEventTouchUpInside, "elsewhere");
  bar->sendActionsForControlEvents(platform::kControlEventTouchUpInside);
  EXPECT_EQ(sent, 0);
  // Gives the load event time to be recorded before the records are searched.
  driver->advance(0.3);
  bool loaded = false;
  for (const auto& r : records) {
    // The key is counted first because at() throws when it is missing, and not every record need
    // carry an "E".
    if (r.count("E") && r.at("E") == "button_load") {
      loaded = true;
      EXPECT_EQ(r.at("TYPE"), "express_xo");
      EXPECT_EQ(r.count("STEP"), 0u);
    }
  }
  // Without this check the test would pass when no load event was recorded, since the expectations
  // in the loop would never run.
  EXPECT_TRUE(loaded);
}

}  // namespace
}  // namespace quor
