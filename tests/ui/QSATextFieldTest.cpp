/*
 * Exercises two text inputs through simulated typing, pasting and taps. The email field limits its
 * length, reports the return key to a delegate and runs its validation rule when editing ends,
 * swapping title, error and icons to match. The password view keeps the real password apart from
 * the text it displays, and forgets both once the password is read for a request or its screen is
 * dismissed.
 */
#include <memory>
#include <optional>
#include <string>

#include "tests/ui/FormFieldTest.h"
#include "ui/PasswordTextView.h"
#include "ui/QSATextField.h"

namespace quor {
namespace {

class ReturnCounter : public QSATextFieldDelegate {
 public:
  void textFieldDidFinishEditing(QSATextField&) override { ++finished; }
  int finished = 0;
};

class QSATextFieldTest : public testing::FormFieldTest {
 protected:
  void SetUp() override {
    FormFieldTest::SetUp();
    email = place(QSATextField::create(), "email");
    email->textField()->setPlaceholder("Email Address");
    email->titleLabel()->setText("Email Address");
    email->setDelegate(returns);
    // The rule returns a message to refuse a text and nullopt to accept it. Empty text has no '@',
    // so it is refused too.
    email->setValidationRule([](const std::string& text) -> std::optional<std::string> {
      if (text.find('@') == std::string::npos) return std::string("Invalid email address");
      return std::nullopt;
    });
  }
  std::shared_ptr<ReturnCounter> returns = std::make_shared<ReturnCounter>();
  std::shared_ptr<QSATextField> email;
};

TEST_F(QSATextFieldTest, TakesFewerCharactersThanItsMaximum) {
  driver->tap(email);
  // The length must stay below the maximum: 127 characters fit and the 128th is refused.
  EXPECT_TRUE(driver->type(std::string(127, 'a')));
  EXPECT_FALSE(driver->type("b"));
  EXPECT_EQ(email->textField()->text().size(), 127u);
  // A paste that would reach the maximum is refused whole.
  driver->deleteBackward(27);
  // After the deletion 100 characters are left, so 28 more would make 128 and are refused, while
  // 27 make 127 and fit.
  EXPECT_FALSE(driver->paste(std::string(28, 'c')));
  EXPECT_TRUE(driver->paste(std::string(27, 'c')));
  EXPECT_EQ(email->textField()->text().size(), 127u);
  email->setMaximumLength(256);
  // 127 + 128 = 255 is still under the new maximum of 256; one more character would reach it.
  EXPECT_TRUE(driver->paste(std::string(128, 'd')));
  EXPECT_FALSE(driver->type("e"));
  EXPECT_EQ(email->textField()->text().size(), 255u);
}

TEST_F(QSATextFieldTest, ReturnTellsTheDelegateAndNeverEndsEditing) {
  driver->tap(email);
  driver->type("jo");
  // The key press is answered with false, yet the delegate has been told and the input keeps both
  // focus and text.
  EXPECT_FALSE(driver->pressReturn());
  EXPECT_EQ(returns->finished, 1);
  EXPECT_TRUE(email->textField()->isFirstResponder());
  EXPECT_EQ(email->textField()->text(), "jo");
}

TEST_F(QSATextFieldTest, TheRuleRunsWhenEditingEnds) {
  EXPECT_EQ(line("email"), "QSATextField email placeholder=\"Email Address\"");
  driver->tap(email);
  driver->type("jo");
  // "jo" already breaks the rule, but no error shows while the field is being edited.
  EXPECT_EQ(line("email"), "QSATextField email \"jo\" title=\"Email Address\" first-responder caret=2 clear-button");
  email->textField()->resignFirstResponder();
  EXPECT_EQ(line("email"), "QSATextField email \"jo\" error=\"Invalid email address\" error-icon");

  // The clear button empties the input without running the rule.
  driver->tap(email);
  ASSERT_TRUE(driver->tap(email->clearButton()));
  EXPECT_EQ(email->textField()->text(), "");
  // The error from the last finished edit stays above the empty input until editing ends again.
  EXPECT_EQ(line("email"),
            "QSATextField email placeholder=\"\" error=\"Invalid email address\" first-responder caret=0 "
            "clear-button");
  driver->type("jo@example.com");
  email->textField()->resignFirstResponder();
  EXPECT_EQ(line("email"), "QSATextField email \"jo@example.com\" title=\"Email Address\"");

  // With validation off (an explanation is up), ending an edit leaves both labels as they were.
  email->shouldValidationTakePlace(false);
  driver->tap(email);
  // Taking 12 of the 14 characters leaves "jo", which the rule would refuse; the title staying up
  // shows that the rule's result was not applied.
  driver->deleteBackward(12);
  email->textField()->resignFirstResponder();
  EXPECT_EQ(line("email"), "QSATextField email \"jo\" title=\"Email Address\"");
}

class PasswordTextViewTest : public testing::FormFieldTest {
 protected:
  void SetUp() override {
    FormFieldTest::SetUp();
    password = place(std::make_shared<PasswordTextView>(platform::Rect{0, 0, 300, 40}), "password");
  }
  std::shared_ptr<PasswordTextView> password;
};

TEST_F(PasswordTextViewTest, TheTextStaysInThePasswordAndNeverShows) {
  password->setText("s3cret!");
  EXPECT_EQ(password->text(), "");
  EXPECT_EQ(password->password(), "s3cret!");
  // Seven bullets stand for the seven characters, while text() gives nothing away.
  EXPECT_EQ(line("password"), "PasswordTextView password \"\u2022\u2022\u2022\u2022\u2022\u2022\u2022\" secure");
  EXPECT_EQ(driver->find("s3cret!"), nullptr);
  EXPECT_EQ(dump().find("s3cret"), std::string::npos);

  // Typing changes what shows, not the password; the edit menu offers nothing.
  driver->tap(password);
  driver->type("x");
  EXPECT_EQ(password->password(), "s3cret!");
  EXPECT_TRUE(driver->editMenu().empty());
  EXPECT_FALSE(driver->paste("pasted"));
  EXPECT_FALSE(driver->selectAll());
  password->setPassword("typed");
  // The displayed text and the password are separate stores: typing added "x" to the first only,
  // and setPassword() changed the second only.
  EXPECT_EQ(password->storedText(), "s3cret!x");
}

TEST_F(PasswordTextViewTest, ThePasswordIsForgottenOnceReadAndWhenItsScreenGoesAway) {
  password->setText("s3cret!");
  // Reading the password for a request empties both stores, so a caller has to keep the returned
  // value.
  EXPECT_EQ(password->passwordForRequest(), "s3cret!");
  EXPECT_EQ(password->password(), "");
  EXPECT_EQ(password->storedText(), "");

  password->setText("again");
  navigation()->dismissViewControllerAnimated(false);
  // Pending work is run first, so that whatever the dismissal set off has finished before the
  // checks.
  driver->drain();
  EXPECT_EQ(password->password(), "");
  EXPECT_EQ(password->storedText(), "");
}

}  // namespace
}  // namespace quor
