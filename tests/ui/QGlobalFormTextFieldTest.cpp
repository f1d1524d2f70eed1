#include <memory>
#include <string>
#include <vector>

#include "platform/base/Utf16.h"
#include "tests/ui/FormFieldTest.h"
#include "ui/QGlobalFormTextField.h"

namespace quor {
namespace {

// A screen that validates its card-number field as a card screen does: it sets the value and the
// error itself and refuses the input's own edit.
class CardNumberRules : public QGlobalFormTextFieldProtocol {
 public:
  bool globalTextFieldWithTextFieldShouldChangeCharactersInRange(QGlobalFormTextField& field,
                                                                 platform::TextField& textField,
                                                                 platform::TextRange range,
                                                                 const std::string& replacement) override {
    std::string next = platform::Utf16::replaceRange(textField.storedText(), range.location, range.length, replacement);
    field.setTextFieldText(next);
    field.setErrorText(next.empty() ? "Enter card number" : next.size() < 4 ? "Invalid card number" : "");
    return false;
  }
  void globalTextFieldShouldClear(QGlobalFormTextField& field, platform::TextField&) override {
    ++clears;
    field.setTextFieldText("");
  }
  bool globalTextFieldShouldBeginEditing(QGlobalFormTextField&, platform::TextField&) override { return true; }
  int clears = 0;
};

class QGlobalFormTextFieldTest : public testing::FormFieldTest {
 protected:
  void SetUp() override {
    FormFieldTest::SetUp();
    card = place(QGlobalFormTextField::create(), "card");
    card->setDelegate(rules);
    card->setTextFieldPlaceholder("Card Number");
    other = place(QGlobalFormTextField::create(), "other");
    other->setTextFieldPlaceholder("Name on Card");
  }
  std::string cardLine() const { return line("card"); }

  std::shared_ptr<CardNumberRules> rules = std::make_shared<CardNumberRules>();
  std::shared_ptr<QGlobalFormTextField> card, other;
};

// Modes 5 to 8 while editing, 1 to 4 after; every recomputation is drawn 0.05 s later.
TEST_F(QGlobalFormTextFieldTest, ModesFollowEditingValueAndError) {
  EXPECT_EQ(cardLine(), "QGlobalFormTextField card placeholder=\"Card Number\" mode=1");
  driver->tap(card);
  EXPECT_EQ(cardLine(),
            "QGlobalFormTextField card placeholder=\"\" title=\"Card Number\" first-responder caret=0 mode=5");
  // The first edit draws no error while it lasts.
  driver->type("41");
  driver->advance(0.1);
  EXPECT_EQ(cardLine(),
            "QGlobalFormTextField card \"41\" title=\"Card Number\" first-responder caret=2 clear-button mode=5");

  driver->tap(other);
  driver->advance(0.04);
  EXPECT_EQ(card->mode(), 5);
  driver->advance(0.01);
  EXPECT_EQ(cardLine(), "QGlobalFormTextField card \"41\" error=\"Invalid card number\" error-icon mode=4");

  // From the second edit on, errors show while typing.
  driver->tap(card);
  EXPECT_EQ(card->mode(), 8);
  driver->type("11");
  driver->advance(DELAY_TO_VALIDATE_THE_FIELD);
  EXPECT_EQ(cardLine(),
            "QGlobalFormTextField card \"4111\" title=\"Card Number\" first-responder caret=4 clear-button mode=7");
  // Emptying it hides the clear button at once, and empties the value and redraws 0.05 s later.
  ASSERT_TRUE(driver->selectAll());
  driver->deleteBackward();
  EXPECT_EQ(cardLine().find("clear-button"), std::string::npos);
  driver->advance(DELAY_TO_VALIDATE_THE_FIELD);
  EXPECT_EQ(card->textFieldText(), "");
  EXPECT_EQ(cardLine(),
            "QGlobalFormTextField card placeholder=\"\" error=\"Enter card number\" first-responder caret=0 mode=6");
  card->textField()->resignFirstResponder();
  driver->advance(DELAY_TO_VALIDATE_THE_FIELD);
  EXPECT_EQ(cardLine(),
            "QGlobalFormTextField card placeholder=\"Card Number\" error=\"Enter card number\" error-icon mode=2");

  // Mode 1 keeps the title but draws it invisibly.
  card->resetToEmpty();
  driver->drain();
  EXPECT_EQ(card->errorOrTitleLabel()->text(), "Card Number");
  EXPECT_EQ(cardLine(), "QGlobalFormTextField card placeholder=\"Card Number\" mode=1");
}

TEST_F(QGlobalFormTextFieldTest, TheVisibleClearButtonTakesTouchesBesideIt) {
  driver->tap(card);
  driver->type("4111");
  auto clear = card->clearButton();
  ASSERT_EQ(clear->tag(), kFormFieldControlShownTag);
  platform::Rect f = clear->convertRectToView(clear->bounds(), nullptr);
  platform::Point beside{f.maxX() + 9, f.midY()};
  EXPECT_EQ(driver->tapAt(beside), clear);
  EXPECT_EQ(rules->clears, 1);
  EXPECT_EQ(card->textField()->text(), "");
  EXPECT_EQ(clear->tag(), kFormFieldControlHiddenTag);
  // Hidden, it takes nothing: the same touch reaches the input.
  EXPECT_EQ(driver->tapAt(beside), card->textField());
  EXPECT_EQ(rules->clears, 1);
  // The error icon never takes a touch.
  card->showErrorIcon();
  auto icon = card->errorIconImageView();
  platform::Rect i = icon->convertRectToView(icon->bounds(), nullptr);
  EXPECT_EQ(driver->tapAt({i.midX(), i.midY()}), card->textField());
}

TEST_F(QGlobalFormTextFieldTest, ANonEditableFieldNeverBeginsEditing) {
  card->setEditable(false);
  EXPECT_FALSE(driver->tap(card) && card->textField()->isFirstResponder());
  EXPECT_FALSE(card->textField()->becomeFirstResponder());
  EXPECT_EQ(cardLine(), "QGlobalFormTextField card placeholder=\"Card Number\" read-only mode=1");
}

TEST_F(QGlobalFormTextFieldTest, TheCustomMenuFieldOffersPasteOnly) {
  auto number = place(QCustomMenuTextField::create(), "number");
  driver->tap(number);
  driver->type("4111");
  ASSERT_TRUE(driver->select(0, 2));
  EXPECT_EQ(driver->editMenu(), (std::vector<std::string>{"paste"}));
  EXPECT_FALSE(driver->selectAll());
  // An ordinary field offers the platform's menu.
  driver->tap(other);
  driver->type("Jo");
  EXPECT_EQ(driver->editMenu(), (std::vector<std::string>{"paste", "select", "selectAll"}));
}

// The row halves meet without a gap; texts set on the input are kept by its field.
TEST_F(QGlobalFormTextFieldTest, SplitRowsAndAccessibilityTexts) {
  card->adjustViewForLeftSplitTextField();
  other->adjustViewForRightSplitTextField();
  EXPECT_EQ(card->headerRightSpaceConstraint()->constant(), 0);
  EXPECT_EQ(card->footerRightSpaceConstraint()->constant(), 0);
  EXPECT_EQ(card->footerLeftSpaceConstraint()->constant(), 15);
  EXPECT_EQ(other->footerLeftSpaceConstraint()->constant(), 0);
  card->textField()->setAccessibilityLabel(std::string("Card number"));
  card->textField()->setAccessibilityHint("Sixteen digits");
  EXPECT_EQ(card->accessibilityTexts().textFieldAccessibilityLabel, "Card number");
  EXPECT_EQ(card->accessibilityTexts().textFieldAccessibilityHint, "Sixteen digits");
  EXPECT_EQ(driver->findByAccessibilityLabel("Card number"), card->textField());
  card->showHideFooterBorder(2);
  EXPECT_TRUE(card->footerBorderView()->isHidden());
}

}  // namespace
}  // namespace quor
