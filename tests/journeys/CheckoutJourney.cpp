/*
 * Walks a customer through the checkout by taps, typing and swipes, so that a journey test can
 * chain whole stretches such as signing in to review and then paying. Helpers that can stop midway
 * return an AssertionResult naming the step that failed, and they pass on the failure of a helper
 * they wait on. Two servers can take part: `sandbox` records and answers the checkout's requests,
 * while `issuer` exists only after askForThreeDSecure and plays the card issuer. The merchant's
 * options live in `merchant->payment`, and tests set them before the helper that opens the
 * checkout.
 */
#include "tests/journeys/CheckoutJourney.h"

#include "flows/address/QBaseAddressViewController.h"
#include "flows/review/QCarousel.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/review/QThreeDSAuthenticationViewController.h"
#include "flows/signin/QCreateAccountViewController.h"
#include "flows/signin/QSignInViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/base/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorThreeDSSetUp.h"
#include "sandbox/lib/SandboxRoutes.h"
#include "sandbox/lib/SelfSignedCertificate.h"
#include "session/QSDKManager.h"
#include "ui/QNavigationController.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QSATextField.h"

namespace quor::testing {

void CheckoutJourney::TearDown() {
  JourneyTest::TearDown();
  // Null unless the journey asked for 3-D Secure. Answers still held back are released before the
  // server is stopped.
  if (issuer) {
    issuer->releaseDelayed();
    issuer->stop();
  }
}

void CheckoutJourney::payOnReviewAndShip() {
  merchant->payment->merchantInfo()->userReviewAction = 2;
  merchant->payment->setIsShippingAddressRequired(true);
}

// Starts a second sandbox as the issuer, over TLS. False means no certificate or no server, and in
// that case neither the settings nor the merchant's payment have been touched.
bool CheckoutJourney::askForThreeDSecure() {
  auto cert = sandbox::SelfSignedCertificate::generate((appHome / "issuer-tls").string());
  if (!cert) return false;
  sandbox::Sandbox::Options options;
  options.certificateFile = cert->certificateFile;
  options.privateKeyFile = cert->privateKeyFile;
  issuer = std::make_unique<sandbox::Sandbox>(options);
  if (!issuer->start()) return false;
  // No public root vouches for a self-signed certificate, so it is named as its own authority.
  platform::Settings::set("HTTP_CA_FILE", cert->certificateFile);
  // The main sandbox must learn where the issuer listens, so the address is read only once the
  // issuer has started.
  sandbox->withState([&](nlohmann::json& state) { state[sandbox::routes::kThreeDSStateKey]["acsBase"] = issuer->baseURL(); });
  auto setUp = std::make_shared<QuorThreeDSSetUp>();
  setUp->threeDSActive = QuorActivate3DS;
  merchant->payment->setThreeDSSetUp(setUp);
  return true;
}

::testing::AssertionResult CheckoutJourney::typeSignIn(const std::string& user, const std::string& password) {
  // The local variable hides the member template of the same name from its own initialiser on,
  // hence `this->`.
  auto screen = this->screen<QSignInViewController>();
  if (!screen) return ::testing::AssertionFailure() << "no sign-in screen; on top: " << topScreenName();
  // A locked user name stays as the screen shows it, and `user` is then ignored.
  if (screen->usernameField()->editable()) typeInto(screen->usernameField()->textField(), user);
  typeInto(screen->passwordField()->textField(), password);
  if (!driver->tap(screen->signInButtonForNewUser()))
    return ::testing::AssertionFailure() << "\"Sign In\" out of reach\n" << driver->describe();
  // Success means only that the button was tapped. The caller waits for what follows, which lets
  // the same helper serve refused sign-ins.
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult CheckoutJourney::signInToReview(const std::string& user, const std::string& password) {
  // Has to come before opening: a device that checked out before starts at sign-in, while
  // enrolToCardScreen, which leaves this out, expects sign-up.
  deviceCheckedOutBefore();
  if (!openCheckout()) return ::testing::AssertionFailure() << "no checkout screen came up";
  if (auto shown = waitForScreen("QSignInViewController"); !shown) return shown;
  if (auto typed = typeSignIn(user, password); !typed) return typed;
  return waitForScreen("QReviewAndContinueViewController");
}

::testing::AssertionResult CheckoutJourney::enrolToCardScreen(const std::string& email) {
  if (!openCheckout()) return ::testing::AssertionFailure() << "no checkout screen came up";
  if (auto shown = waitForScreen("QSignUpViewController"); !shown) return shown;
  auto signUp = screen<QSignUpViewController>();
  typeInto(signUp->qsaTextField()->textField(), email);
  typeInto(signUp->firstNameTextField()->textField(), "Ana");
  typeInto(signUp->lastNameTextField()->textField(), "Lima");
  if (!driver->tap(signUp->signupButton())) return ::testing::AssertionFailure() << "\"Continue\" out of reach";
  return waitForScreen("QPaymentInstrumentViewController");
}

::testing::AssertionResult CheckoutJourney::createAccountToReview(const std::string& password) {
  auto create = screen<QCreateAccountViewController>();
  if (!create) return ::testing::AssertionFailure() << "no create-account screen; on top: " << topScreenName();
  typeInto(create->passwordField()->textField(), password);
  if (!driver->tap(create->createAccountButton()))
    return ::testing::AssertionFailure() << "\"Create Password\" out of reach";
  if (auto shown = waitForScreen("QReviewAndContinueViewController"); !shown) return shown;
  // The result is ignored on purpose, so the helper succeeds whether or not an alert offers this
  // button.
  driver->chooseAlertButton("Not Now");
  return ::testing::AssertionSuccess();
}

void CheckoutJourney::typeUSAddress(const std::string& line1) {
  auto form = screen<QBaseAddressViewController>();
  // Without an address form on top nothing is typed and nothing is reported; the caller notices at
  // its next step.
  if (!form) return;
  // Names the form already holds are kept; only empty ones are filled in.
  if (form->firstNameTextField->textFieldText().empty()) typeInto(form->firstNameTextField, "Ana");
  if (form->lastNameTextField->textFieldText().empty()) typeInto(form->lastNameTextField, "Lima");
  typeInto(form->line1(), line1);
  typeInto(form->cityTextField, "Springfield");
  typeInto(form->stateTextField, "IL");
  typeInto(form->zipCodeTextField, "62704");
  typeInto(form->phoneNumberTextField, "2175550123");
}

std::shared_ptr<QReviewAndContinueViewController> CheckoutJourney::review() const {
  auto nav = QSDKManager::sharedInstance()->navVC();
  // The manager's navigation controller alone does not prove that a checkout is on screen, so the
  // shop must also be presenting something.
  if (!nav || !shop->presentedViewController()) return nullptr;
  const auto stack = nav->viewControllers();
  // Searched from the top down, so review is found even while another screen, such as the issuer's
  // page, covers it.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (auto found = std::dynamic_pointer_cast<QReviewAndContinueViewController>(*it)) return found;
  }
  return nullptr;
}

::testing::AssertionResult CheckoutJourney::swipeTo(QCarousel& carousel, long index) {
  // Twelve swipes at most, so a carousel that does not move ends in a failure instead of an
  // endless loop. None is made if the tile is already in front.
  for (int step = 0; step < 12 && carousel.currentIndex() != index; ++step) {
    // A tile is taken as half the carousel's width. At a width of 320, going from index 0 to 2
    // drags 160 to the left in each round, and two rounds arrive if each snaps one tile on.
    const double pitch = carousel.bounds().width() / 2;
    const double dx = carousel.currentIndex() < index ? -pitch : pitch;
    const platform::Point middle =
        carousel.convertPointToView({carousel.bounds().width() / 2, carousel.bounds().height() / 2}, nullptr);
    // A slow swipe a tile long, the finger resting before it lifts: the carousel snaps to the
    // next tile.
    driver->dragFrom(middle, {middle.x + dx, middle.y}, {.seconds = 0.3, .steps = 8, .rest = 0.1});
    // Gives the snap time to settle before currentIndex is read again.
    driver->advance(1);
  }
  if (carousel.currentIndex() == index) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the carousel stays at " << carousel.currentIndex() << ", not " << index;
}

// Returns the tile inside the carousel's container, not the container, so that a test can cast it
// to its tile class. Null if there is no container or it is empty.
std::shared_ptr<platform::View> CheckoutJourney::frontTile(QCarousel& carousel) {
  auto container = carousel.viewForIndex(carousel.currentIndex());
  return container && !container->subviews().empty() ? container->subviews().front() : nullptr;
}

::testing::AssertionResult CheckoutJourney::tapTile(QCarousel& carousel, long index) {
  if (auto swiped = swipeTo(carousel, index); !swiped) return swiped;
  // Looked up after the swipe, because frontTile follows the current index.
  if (!driver->tap(frontTile(carousel))) return ::testing::AssertionFailure() << "the tile is out of reach";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult CheckoutJourney::pay() {
  auto screen = review();
  if (!screen) return ::testing::AssertionFailure() << "no review screen; on top: " << topScreenName();
  if (!driver->tap(screen->continueButton())) return ::testing::AssertionFailure() << "\"Pay\" out of reach";
  // Expects the tap to end the checkout. A payment that stops at the issuer's page needs the
  // button tapped directly, then waitForIssuerPage.
  return waitForOutcome();
}

void CheckoutJourney::typeCard(const std::string& number, const std::string& expiry, const std::string& securityCode,
                               const std::string& nickname) {
  // Only the number field is tapped. The other texts go wherever the focus is, so the form has to
  // move it on as each field is completed, in the order of this list.
  driver->tap("cardNumberTextField");
  for (const std::string* text : {&number, &expiry, &securityCode, &nickname}) {
    // Skipping an empty text does not move the focus, so only trailing texts can be left out
    // without shifting the later ones.
    if (!text->empty()) driver->type(*text);
  }
}

::testing::AssertionResult CheckoutJourney::waitForIssuerPage() {
  if (auto shown = waitForScreen("QThreeDSAuthenticationViewController"); !shown) return shown;
  auto screen = this->screen<QThreeDSAuthenticationViewController>();
  auto web = screen ? screen->authenticationWebView() : nullptr;
  // A web view that has not begun to load is not loading either, so a request must be present as
  // well.
  if (!web || !driver->waitFor([&] { return !web->isLoading() && web->request(); }))
    return ::testing::AssertionFailure() << "the issuer's page never came";
  driver->advance(0.5);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult CheckoutJourney::answerIssuer(const std::string& outcome) {
  // Set in the issuer's own state before the form goes in, since the typed code is the same for
  // every outcome.
  issuer->withState([&](nlohmann::json& state) { state[sandbox::routes::kThreeDSStateKey]["outcome"] = outcome; });
  if (!driver->submitWebForm({{"code", "123456"}}))
    return ::testing::AssertionFailure() << "the issuer's form is out of reach\n" << driver->describe();
  return ::testing::AssertionSuccess();
}

std::size_t CheckoutJourney::intentUpdates() const {
  std::size_t count = 0;
  for (const auto& request : sandbox->requests()) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "/wallet-services-web/xo/intent/7" counts, "/wallet-services-web/xo/account/ARMGUID/intent"
    // does not.
    if (request.method == "PUT" && request.path.rfind("/wallet-services-web/xo/intent/", 0) == 0) ++count;
  }
  return count;
}

}  // namespace quor::testing
