/*
 * Exercises the checkout button, the checkbox switch and the action sheet on a shown form screen.
 * Controls are placed on it through the shared fixture, then changed by direct calls or by taps
 * from the driver. Results are read from properties or from the control's line in the screen dump,
 * which also reveals state such as the picture name. Some changes come late, so a test must call
 * driver->advance before reading them.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Accessibility.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "records/QLocaleManager.h"
#include "tests/ui/FormFieldTest.h"
#include "ui/QActionSheet.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalCTASwitch.h"

namespace quor {
namespace {

using platform::Color;

class QCallToActionControlsTest : public testing::FormFieldTest {
 protected:
  std::shared_ptr<QLocale> locale(const std::string& language, const std::string& country) {
    return QLocaleManager::sharedInstance()->localeFromLanguageCode(language, country);
  }
  // The name becomes the layout name that line() searches for, so it must be unique on the screen.
  // place() replaces the origin given here and stacks the button under earlier controls; only the
  // size is kept.
  std::shared_ptr<QGlobalCTAButton> button(const std::string& name) {
    return place(std::make_shared<QGlobalCTAButton>(platform::Rect(0, 0, 300, 44)), name);
  }
};

TEST_F(QCallToActionControlsTest, TitleIsTranslatedOnceKeyAndLocaleAreSet) {
  auto cta = button("continueButton");
  cta->setTitle("From layout");
  // A key without a locale is stored but not shown, so the layout's title stays until setLocale
  // completes the pair.
  cta->setTitleContent("Continue");
  EXPECT_EQ(line("continueButton"), "QGlobalCTAButton continueButton \"From layout\"");
  cta->setLocale(locale("fr", "FR"));
  EXPECT_EQ(line("continueButton"), "QGlobalCTAButton continueButton \"Continuer\"");
  // A new key is translated at once.
  cta->setTitleContent("Cancel");
  EXPECT_EQ(cta->currentTitle(), "Annuler");

  // The same country and language leave the title alone, even a title set directly.
  cta->setTitle("Set directly");
  // The text set directly reveals whether a translation ran: an unchanged locale, and then a null
  // one, must not bring back "Annuler".
  cta->updateWithNewLocale(locale("fr", "FR"));
  EXPECT_EQ(cta->currentTitle(), "Set directly");
  cta->updateWithNewLocale(nullptr);
  EXPECT_EQ(cta->currentTitle(), "Set directly");
  // The stored key "Cancel" is translated again for the new language, which replaces the text set
  // directly.
  cta->updateWithNewLocale(locale("es", "ES"));
  EXPECT_EQ(cta->currentTitle(), "Cancelar");

  // A button without a locale takes the new one.
  auto other = button("other");
  other->setTitleContent("Continue");
  other->updateWithNewLocale(locale("pl", "PL"));
  EXPECT_EQ(other->currentTitle(), "Dalej");
  // An empty key changes nothing.
  other->setTitleContent("");
  // Clearing the key does not clear the title, so a button cannot be blanked this way.
  EXPECT_EQ(other->currentTitle(), "Dalej");
}

TEST_F(QCallToActionControlsTest, ColoursFollowStyleAndEnabledState) {
  auto cta = button("cta");
  const Color yellow = Color::rgb255(255, 199, 4);
  const Color navy = Color::rgb255(25, 31, 113);
  EXPECT_EQ(cta->backgroundColor(), yellow);
  EXPECT_EQ(cta->layer().borderWidth, 0);
  EXPECT_EQ(cta->layer().cornerRadius, 4);
  EXPECT_EQ(cta->titleColorForState(platform::kControlStateNormal), navy);
  EXPECT_EQ(cta->titleLabel()->font().fontName(), "ArialMT");
  EXPECT_EQ(cta->titleLabel()->font().pointSize(), 17);

  // The disabled primary style is the same yellow at 0.4 opacity, so enabling the button again
  // must restore full opacity.
  cta->setEnabled(false);
  EXPECT_EQ(cta->backgroundColor(), Color::rgb255(255, 199, 4, 0.4));
  EXPECT_EQ(line("cta"), "QGlobalCTAButton cta \"\" disabled");
  cta->setEnabled(true);
  EXPECT_EQ(cta->backgroundColor(), yellow);

  cta->setButtonStyle(QGlobalCTAButton::kSecondaryStyle);
  EXPECT_EQ(cta->backgroundColor(), Color::whiteColor());
  EXPECT_EQ(cta->layer().borderColor, navy);
  EXPECT_EQ(cta->layer().borderWidth, 1);
  // The secondary style shows its disabled state as an opaque grey instead of fading. The button
  // stays disabled for the rest of the test, which is why that grey is still expected after the
  // next style change.
  cta->setEnabled(false);
  EXPECT_EQ(cta->backgroundColor(), Color::white(238.0 / 255));

  // Another value keeps background and border but still gets font, title colour and corners.
  cta->layer().cornerRadius = 0;
  // Corners and title colour are spoiled first, so the navy and the radius of 4 checked below can
  // only come from setButtonStyle.
  cta->setTitleColor(Color::redColor());
  cta->setButtonStyle(7);
  EXPECT_EQ(cta->backgroundColor(), Color::white(238.0 / 255));
  EXPECT_EQ(cta->layer().borderWidth, 1);
  EXPECT_EQ(cta->titleColorForState(platform::kControlStateNormal), navy);
  EXPECT_EQ(cta->layer().cornerRadius, 4);
}

TEST_F(QCallToActionControlsTest, ButtonClickedEndsTheEditOfTheFocusedField) {
  auto field = place(std::make_shared<platform::TextField>(platform::Rect(0, 0, 300, 40)), "field");
  auto cta = button("cta");
  driver->tap(field);
  // Without focus in the field first, the check that it loses focus would pass for no reason.
  ASSERT_TRUE(field->isFirstResponder());
  // The button becomes first responder itself, so focus moves to it instead of merely leaving the
  // field.
  cta->buttonClicked();
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_TRUE(cta->isFirstResponder());
}

TEST_F(QCallToActionControlsTest, SwitchPictureFollowsTheValueATenthOfASecondLater) {
  auto box = place(std::make_shared<QGlobalCTASwitch>(platform::Rect(0, 0, 30, 30)), "rememberMe");
  EXPECT_EQ(line("rememberMe"), "QGlobalCTASwitch rememberMe off image=icon_ckbx_not_selected.png");

  // The value changes at once and the picture follows later. The checks at 0.09 and 0.11 seconds
  // bracket the delay, and a change made in code does not count as the customer's.
  box->setOn(true, false);
  EXPECT_TRUE(box->isOn());
  driver->advance(0.09);
  EXPECT_EQ(line("rememberMe"), "QGlobalCTASwitch rememberMe on image=icon_ckbx_not_selected.png");
  driver->advance(0.02);
  EXPECT_EQ(line("rememberMe"), "QGlobalCTASwitch rememberMe on image=icon_ckbx_selected.png");
  EXPECT_FALSE(box->userCheckedManually());

  // The value alone leaves the picture as it is.
  box->setOn(false);
  driver->advance(1);
  EXPECT_EQ(line("rememberMe"), "QGlobalCTASwitch rememberMe off image=icon_ckbx_selected.png");
}

TEST_F(QCallToActionControlsTest, DefaultNeverOverridesTheCustomersTap) {
  auto box = place(std::make_shared<QGlobalCTASwitch>(platform::Rect(0, 0, 30, 30)), "rememberMe");
  // A default applies as long as the customer has not tapped, and applying it does not mark the
  // box as tapped.
  box->setDefaultOn(true, true);
  driver->advance(0.1);
  EXPECT_TRUE(box->isOn());
  EXPECT_FALSE(box->userCheckedManually());

  // The tap turns the box off and sets the manual mark, and from then on setDefaultOn is ignored.
  ASSERT_TRUE(driver->tap(box));
  EXPECT_FALSE(box->isOn());
  EXPECT_TRUE(box->userCheckedManually());
  box->setDefaultOn(true, true);
  // Time has to pass before the check, or a picture change wrongly scheduled by the ignored
  // default would go unnoticed.
  driver->advance(0.1);
  EXPECT_EQ(line("rememberMe"), "QGlobalCTASwitch rememberMe off image=icon_ckbx_not_selected.png");
  // The screen can still set it outright.
  box->setOn(true, true);
  driver->advance(0.1);
  EXPECT_EQ(line("rememberMe"), "QGlobalCTASwitch rememberMe on image=icon_ckbx_selected.png");
  // Setting the value outright does not clear the mark, so later defaults remain blocked.
  EXPECT_TRUE(box->userCheckedManually());
}

// Records both callbacks as text in one list, so a missing, extra or out-of-order call shows in a
// single comparison.
class SheetListener : public platform::ActionSheetDelegate {
 public:
  void actionSheetClickedButtonAtIndex(platform::ActionSheet&, long index) override {
    events.push_back("clicked " + std::to_string(index));
  }
  void actionSheetDidDismissWithButtonIndex(platform::ActionSheet&, long index) override {
    events.push_back("dismissed " + std::to_string(index));
  }
  std::vector<std::string> events;
};

TEST_F(QCallToActionControlsTest, TapAboveTheSheetDismissesItWithoutRunningAnEntry) {
  auto listener = std::make_shared<SheetListener>();
  // "Cancel" is passed before the other titles but is listed last in the dump.
  auto sheet = std::make_shared<QActionSheet>("", listener, "Cancel", "Terms of Service",
                                              std::vector<std::string>{"Privacy Policy"});
  sheet->showInView(screen->view());
  EXPECT_NE(dump().find("action-sheet buttons: \"Terms of Service\" | \"Privacy Policy\" | \"Cancel\""),
            std::string::npos);

  // A tap on the sheet itself is not a tap out.
  platform::Rect frame = sheet->convertRectToView(sheet->bounds(), nullptr);
  // This tap lands one point inside the top edge and the next one a point outside, which fixes the
  // boundary of a tap out.
  driver->tapAt({frame.midX(), frame.minY() + 1});
  EXPECT_TRUE(sheet->isVisible());

  driver->tapAt({frame.midX(), frame.minY() - 1});
  EXPECT_FALSE(sheet->isVisible());
  // Only the dismissal is reported. A delegate that runs its entries from the clicked callback
  // therefore does nothing on a tap out.
  EXPECT_EQ(listener->events, std::vector<std::string>{"dismissed 0"});
  EXPECT_EQ(dump().find("action-sheet"), std::string::npos);
}

TEST_F(QCallToActionControlsTest, TheLegalLinksSheetClosesOnATapAbove) {
  // VoiceOver is switched on before the screen is asked for the sheet, so the sheet opens under
  // the condition its method is named for.
  driver->setVoiceOverRunning(true);
  screen->showTermsAndConditionsOptionsForAccessibility();
  auto sheet = std::dynamic_pointer_cast<QActionSheet>(screen->sharedActionSheet());
  // Stops here if the screen offers no sheet or one of another class, because the next line
  // dereferences the pointer.
  ASSERT_NE(sheet, nullptr);
  platform::Rect frame = sheet->convertRectToView(sheet->bounds(), nullptr);
  driver->tapAt({frame.midX(), frame.minY() - 40});
  // An empty alert stack shows that the sheet is gone, and the single view controller shows that
  // no legal page was opened by the tap.
  EXPECT_TRUE(platform::AlertStack::shared().visible().empty());
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace quor
