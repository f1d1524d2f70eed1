// Journeys in another language than the device's English, walked as a customer: whatever the
// checkout's language becomes (the merchant's, the one picked on sign-up, the signed-in
// customer's), no text on screen stays in English where the language's table translates it.
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "flows/signin/QSignInViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "flows/verify/QOTPEnterCodeViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "records/QuorMerchantInfo.h"
#include "tests/journeys/CheckoutJourney.h"
#include "text/QLocalizedString.h"
#include "ui/QCountryPickerView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"

namespace quor {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LanguageJourneysTest : public testing::CheckoutJourney {
 protected:
  // The texts on screen (the dump's quoted texts: labels, titles, VoiceOver labels, the bar and
  // alerts; not the log of what VoiceOver announced before) that the checkout's language table
  // translates, still in English.
  static std::vector<std::string> englishOnScreen() {
    const std::string table = QLocalizedString::tableNameForCountryCode(std::nullopt, std::nullopt);
    std::ifstream in(std::filesystem::path(QUOR_SOURCE_DIR) / "QuorCheckoutLibrary.bundle" / "strings" /
                     (table + ".json"));
    const auto translations = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> english;
    if (!translations.is_object() || table == "quor.en") return english;
    const std::string dump = platform::describe();
    for (const auto& text : platform::ScreenDump::quotedTexts(dump.substr(0, dump.find("\naccessibility:")))) {
      auto entry = translations.find(text);
      if (entry != translations.end() && *entry != text) english.push_back(text);
    }
    return english;
  }
  // The cross asks the cancel question (in the screen's language) and its second button ends the
  // checkout: the merchant hears "cancelled".
  void cancelWithTheCross() {
    ASSERT_TRUE(driver->tapRightBarButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_THAT(englishOnScreen(), IsEmpty()) << "the cancel question";
    ASSERT_TRUE(driver->chooseAlertButton(localized("OK")));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_THAT(merchant->events, ElementsAre("cancelled"));
  }
};

// A customer in China signs in on a device in English: review, its bar and the sandbox's banner
// over it turn to Chinese with the customer, and stay so while the customer looks.
TEST_F(LanguageJourneysTest, AChineseCustomersSignInTurnsTheWholeScreen) {
  ASSERT_TRUE(signInToReview("wang.fang@example.com"));
  ASSERT_EQ(QLocalizedString::tableNameForCountryCode(std::nullopt, std::nullopt), "quor.zh_CN");
  EXPECT_THAT(englishOnScreen(), IsEmpty());
  EXPECT_THAT(platform::describe(), ::testing::HasSubstr("\"仅供测试使用\"")) << "the sandbox's banner";
  driver->advance(30);
  EXPECT_THAT(englishOnScreen(), IsEmpty()) << "a while later";
  cancelWithTheCross();
}

// A new customer picks France on sign-up: the bar's left button turns with the screen, before and
// after the customer waits, and answers in French.
TEST_F(LanguageJourneysTest, ALanguagePickedOnSignUpTurnsTheBarToo) {
  ASSERT_TRUE(openCheckout());
  ASSERT_TRUE(waitForScreen("QSignUpViewController"));
  auto signUp = screen<QSignUpViewController>();
  ASSERT_TRUE(driver->tap(signUp->countryPickerView()));
  ASSERT_TRUE(driver->turnWheelTo("countryPicker", "France (français)"));
  driver->advance(0.5);
  EXPECT_THAT(englishOnScreen(), IsEmpty()) << "just after the pick";
  EXPECT_THAT(platform::describe(), ::testing::HasSubstr("left: label=\"Annuler\""));
  driver->advance(30);
  EXPECT_THAT(englishOnScreen(), IsEmpty()) << "a while later";

  // The left button asks as the cross does; "Annuler" there keeps the checkout.
  ASSERT_TRUE(driver->tapLeftBarButton());
  ASSERT_TRUE(waitForAlert());
  EXPECT_THAT(englishOnScreen(), IsEmpty()) << "the cancel question";
  ASSERT_TRUE(driver->chooseAlertButton("Annuler"));
  driver->advance(0.5);
  EXPECT_EQ(topScreenName(), "QSignUpViewController");
  EXPECT_TRUE(merchant->events.empty());
  cancelWithTheCross();
}

// A shop that speaks French: the tips a customer opens from the reset code's screen read in French,
// and Back returns to the code's screen.
TEST_F(LanguageJourneysTest, TheResetCodesTipsReadInTheShopsLanguage) {
  merchant->payment->merchantInfo()->preferredLocale = "fr_FR";
  deviceCheckedOutBefore();
  ASSERT_TRUE(openCheckout());
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  ASSERT_TRUE(driver->tap(screen<QSignInViewController>()->signinForgotPasswordButton()));
  ASSERT_TRUE(waitForScreen("QOTPEnterEmailViewController"));
  auto email = screen<QOTPEnterEmailViewController>();
  ASSERT_TRUE(typeInto(email->enterEmailField()->textField(), testing::kReturningCustomer));
  ASSERT_TRUE(driver->tap(email->sendCodeButton()));
  ASSERT_TRUE(waitForScreen("QOTPEnterCodeViewController"));
  ASSERT_TRUE(driver->tap(localized("Don’t see the email yet?")));
  ASSERT_TRUE(waitForScreen("QOTPEmailResendViewController"));
  EXPECT_THAT(englishOnScreen(), IsEmpty());
  EXPECT_TRUE(driver->findByText("Vous pouvez :"));

  ASSERT_TRUE(driver->tapLeftBarButton());
  ASSERT_TRUE(waitForScreen("QOTPEnterCodeViewController"));
  EXPECT_THAT(englishOnScreen(), IsEmpty());
  cancelWithTheCross();
}

}  // namespace
}  // namespace quor
