/*
 * Drives text fields on a simulated screen and checks the exact sequence of delegate questions,
 * change events and keyboard notifications that taps, keys, pastes and focus moves produce.
 * Delegate calls and change events go into one shared log, so their relative order can be compared
 * as a single list, while keyboard notifications are kept in a list of their own. The fixture
 * places two fields so that focus can move from one to the other. Tests clear the log after the
 * preparatory steps when just the later calls matter, so the place of each clear decides what the
 * expected list contains.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/platform/ui/OneScreenTest.h"

namespace quor::platform {
namespace {

using FieldLog = std::vector<std::string>;

// Consents to each question except two: ending follows allowEnd, and a change must fit maxLength.
// Entries start with the field's layout name, because both fields share one delegate and could not
// be told apart otherwise.
struct FieldDelegate : TextFieldDelegate {
  FieldLog calls;
  bool allowEnd = true;
  std::size_t maxLength = 100;
  bool textFieldShouldBeginEditing(TextField& f) override { return add("shouldBegin", f); }
  void textFieldDidBeginEditing(TextField& f) override { add("didBegin", f); }
  bool textFieldShouldEndEditing(TextField& f) override {
    add("shouldEnd", f);
    return allowEnd;
  }
  void textFieldDidEndEditing(TextField& f) override { add("didEnd", f); }
  bool textFieldShouldChangeCharactersInRange(TextField& f, TextRange r, const std::string& s) override {
    // A change entry holds location, length and replacement, so typing 'X' at offset 1 with
    // nothing selected reads "a.change 1,0 'X'".
    calls.push_back(f.layoutName() + ".change " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" +
                    s + "'");
    // The limit applies to the offset where the inserted text would end. With maxLength 3, a key
    // at offset 2 gives 2 + 1 = 3 and is allowed, while one at offset 3 gives 4 and is refused.
    // size() counts bytes, so the test that lowers the limit types ASCII.
    return r.location + s.size() <= maxLength;
  }
  bool textFieldShouldReturn(TextField& f) override { return add("return", f); }
  // The result is true so that a question can log itself and consent in one expression.
  bool add(const std::string& what, TextField& f) {
    calls.push_back(f.layoutName() + "." + what);
    return true;
  }
};

class TextFieldTest : public OneScreenTest {
 protected:
  void SetUp() override {
    OneScreenTest::SetUp();
    for (auto* name : {"a", "b"}) {
      // The fields cover y 100 to 140 and 200 to 240, so they do not overlap and a tap on one
      // cannot land on the other.
      auto f = std::make_shared<TextField>(Rect(10, name[0] == 'a' ? 100 : 200, 300, 40));
      f->setLayoutName(name);
      f->setDelegate(delegate);
      // The change event goes into the delegate's own list, which is how a test can see that
      // ".changed" comes after the question and is missing when the question was refused.
      f->addTarget(
          nullptr, [this](Control& c) { delegate->calls.push_back(c.layoutName() + ".changed"); },
          kControlEventEditingChanged);
      screen->view()->addSubview(f);
      fields.push_back(f);
    }
    for (auto* name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                       kKeyboardDidHideNotification}) {
      NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification& n) {
        keyboard.push_back(n.name);
        // A height is stored only when the notification carries a begin frame, so beginHeights may
        // be shorter than keyboard and the two should not be matched by index.
        if (auto* r = n.value<Rect>(kKeyboardFrameBeginUserInfoKey)) beginHeights.push_back(r->height());
      });
    }
  }
  // Created together with the fixture, so it exists before SetUp hands it to both fields.
  std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();
  std::vector<std::shared_ptr<TextField>> fields;
  FieldLog keyboard;
  std::vector<double> beginHeights;
};

TEST_F(TextFieldTest, DelegateIsAskedInPlatformOrderForBeginKeysReturnAndEnd) {
  ASSERT_TRUE(driver->tap(fields[0]));
  // The second key takes two bytes in UTF-8 but is asked about once, at 1,0, and deleting it
  // covers 1,1: ranges do not count bytes.
  ASSERT_TRUE(driver->type("hé"));
  ASSERT_TRUE(driver->deleteBackward());
  // Return is asked of the delegate but inserts nothing: no change entry follows it, and the text
  // stays "h".
  ASSERT_TRUE(driver->pressReturn());
  fields[0]->resignFirstResponder();
  EXPECT_EQ(delegate->calls,
            (FieldLog{"a.shouldBegin", "a.didBegin", "a.change 0,0 'h'", "a.changed", "a.change 1,0 'é'", "a.changed",
                      "a.change 1,1 ''", "a.changed", "a.return", "a.shouldEnd", "a.didEnd"}));
  EXPECT_EQ(fields[0]->text(), "h");
}

TEST_F(TextFieldTest, RefusedKeysAndPasteLeaveTextAlone) {
  delegate->maxLength = 3;
  driver->tap(fields[0]);
  // The result is false because the fourth key is refused, although the first three have gone in.
  EXPECT_FALSE(driver->type("abcd"));
  EXPECT_EQ(fields[0]->text(), "abc");
  // A paste is taken or refused as a whole: 3 + 3 = 6 is over the limit of 3, so no part of "xyz"
  // is inserted.
  EXPECT_FALSE(driver->paste("xyz"));
  EXPECT_EQ(fields[0]->text(), "abc");
  // A paste is one should-change call for the whole text.
  delegate->maxLength = 100;
  delegate->calls.clear();
  EXPECT_TRUE(driver->paste("12"));
  EXPECT_EQ(delegate->calls, (FieldLog{"a.change 3,0 '12'", "a.changed"}));
}

// A delegate that refuses a key and sets the text itself (a formatting field) gets no change
// event for either: programmatic text never sends one.
TEST_F(TextFieldTest, RefusedKeySetByTheDelegateSendsNoChangeEvent) {
  // The base class logs the question, then the text is set here. Returning false keeps the field
  // from inserting the key as well, so "1" ends up as "1-" and not with a second "1".
  struct Formatting : FieldDelegate {
    bool textFieldShouldChangeCharactersInRange(TextField& f, TextRange r, const std::string& s) override {
      FieldDelegate::textFieldShouldChangeCharactersInRange(f, r, s);
      f.setText(f.text() + s + "-");
      return false;
    }
  };
  auto formatting = std::make_shared<Formatting>();
  formatting->calls.clear();
  fields[0]->setDelegate(formatting);
  fields[0]->addTarget(
      nullptr, [&](Control&) { formatting->calls.push_back("changed"); }, kControlEventEditingChanged);
  driver->tap(fields[0]);
  EXPECT_FALSE(driver->type("1"));
  EXPECT_EQ(fields[0]->text(), "1-");
  EXPECT_EQ(formatting->calls, (FieldLog{"a.shouldBegin", "a.didBegin", "a.change 0,0 '1'"}));
  // The fixture's change target is still attached and writes to the first delegate's list. An
  // empty list therefore shows both that the replaced delegate is not asked and that no change
  // event was sent.
  EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(TextFieldTest, KeyboardShowsOnFirstFocusAndHidesOnLastResign) {
  driver->tap(fields[0]);
  EXPECT_EQ(keyboard, (FieldLog{kKeyboardWillShowNotification, kKeyboardDidShowNotification}));
  // front() on an empty vector is undefined, so the test must stop here if no frame was recorded.
  ASSERT_FALSE(beginHeights.empty());
  EXPECT_EQ(beginHeights.front(), 216);
  // Moving focus keeps the keyboard up; the old field ends before the new one begins.
  delegate->calls.clear();
  driver->tap(fields[1]);
  EXPECT_EQ(keyboard.size(), 2u);
  // The new field is asked for consent before the old one is asked to end.
  EXPECT_EQ(delegate->calls, (FieldLog{"b.shouldBegin", "a.shouldEnd", "a.didEnd", "b.didBegin"}));
  // A field that refuses to end keeps focus unless forced.
  delegate->allowEnd = false;
  EXPECT_FALSE(screen->view()->endEditing(false));
  EXPECT_TRUE(fields[1]->isFirstResponder());
  // Forcing works although allowEnd is still false. No other field takes the focus, so this is
  // also what brings the two hide notifications.
  EXPECT_TRUE(screen->view()->endEditing(true));
  EXPECT_FALSE(fields[1]->isFirstResponder());
  EXPECT_EQ(keyboard, (FieldLog{kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                                kKeyboardWillHideNotification, kKeyboardDidHideNotification}));
  EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(TextFieldTest, SecureTextIsNeverShown) {
  fields[0]->setSecureTextEntry(true);
  driver->tap(fields[0]);
  driver->type("pw1");
  // One bullet stands for each typed character, three for "pw1". The screen description and the
  // text search are checked as well, since they are further ways for the typed text to come out.
  EXPECT_EQ(fields[0]->displayedText(), "\u2022\u2022\u2022");
  EXPECT_EQ(fields[0]->accessibilityValue(), "\u2022\u2022\u2022");
  EXPECT_EQ(driver->describe().find("pw1"), std::string::npos);
  EXPECT_EQ(driver->findByText("pw1"), nullptr);
}

TEST_F(TextFieldTest, FieldLeavingTheWindowEndsEditing) {
  driver->tap(fields[0]);
  delegate->calls.clear();
  // The fixture's list still holds the field, so these calls come from leaving the view tree and
  // not from the field being destroyed.
  fields[0]->removeFromSuperview();
  EXPECT_EQ(delegate->calls, (FieldLog{"a.shouldEnd", "a.didEnd"}));
  EXPECT_EQ(View::currentFirstResponder(), nullptr);
}

TEST_F(TextFieldTest, CaretSelectionAndMarkedTextAreOffsets) {
  driver->tap(fields[0]);
  driver->type("hello");
  // A range of length zero is a bare caret, here behind the five typed characters.
  EXPECT_EQ(fields[0]->selectedRange(), (TextRange{5, 0}));
  ASSERT_TRUE(driver->moveCaret(1));
  driver->type("X");
  EXPECT_EQ(fields[0]->text(), "hXello");
  EXPECT_EQ(fields[0]->selectedRange(), (TextRange{2, 0}));
  // Offsets 2 to 4 of "hXello" are "ell", so the delete below leaves "hXo". The description writes
  // the selection as location+length.
  ASSERT_TRUE(driver->select(2, 3));
  EXPECT_NE(driver->describe().find("first-responder selection=2+3"), std::string::npos);
  driver->deleteBackward();
  EXPECT_EQ(fields[0]->text(), "hXo");
  // An out-of-range caret is clamped to the text.
  EXPECT_FALSE(driver->moveCaret(9));
  EXPECT_EQ(fields[0]->selectedRange(), (TextRange{3, 0}));

  // Marked text of an input method replaces itself until it is committed.
  delegate->calls.clear();
  ASSERT_TRUE(fields[0]->setMarkedText("n"));
  // The second call replaces the first, so it is asked as 3,1 'ni' and the marked range grows from
  // one character to two.
  ASSERT_TRUE(fields[0]->setMarkedText("ni"));
  EXPECT_EQ(fields[0]->markedTextRange(), (TextRange{3, 2}));
  // Deleting takes the last marked character, at offset 4, and leaves the remaining "n" marked.
  driver->deleteBackward();
  EXPECT_EQ(fields[0]->markedTextRange(), (TextRange{3, 1}));
  // An ordinary key replaces the marked "n" at 3,1 and ends the marking.
  driver->type("\u4f60");
  EXPECT_EQ(fields[0]->text(), "hXo\u4f60");
  EXPECT_FALSE(fields[0]->markedTextRange().has_value());
  EXPECT_EQ(delegate->calls, (FieldLog{"a.change 3,0 'n'", "a.changed", "a.change 3,1 'ni'", "a.changed",
                                       "a.change 4,1 ''", "a.changed", "a.change 3,1 '\u4f60'", "a.changed"}));
}

TEST_F(TextFieldTest, EditMenuGatesPasteAndSelectAll) {
  // With pasteOnly set it permits nothing but paste; otherwise the base class decides.
  struct MenuField : TextField {
    bool pasteOnly = false;
    bool canPerformAction(EditAction action) override {
      return pasteOnly ? action == EditAction::Paste : TextField::canPerformAction(action);
    }
  };
  auto field = std::make_shared<MenuField>();
  field->setFrame(Rect(10, 300, 300, 40));
  screen->view()->addSubview(field);
  EXPECT_TRUE(driver->editMenu().empty());  // not focused: no menu
  driver->tap(field);
  EXPECT_EQ(driver->editMenu(), (std::vector<std::string>{"paste"}));
  driver->type("abc");
  // Text without a selection offers the two select actions. Once something is selected, cut and
  // copy take their place.
  EXPECT_EQ(driver->editMenu(), (std::vector<std::string>{"paste", "select", "selectAll"}));
  ASSERT_TRUE(driver->selectAll());
  EXPECT_EQ(driver->editMenu(), (std::vector<std::string>{"cut", "copy", "paste"}));
  // The whole text is selected, so the paste replaces "abc" instead of adding to it.
  EXPECT_TRUE(driver->paste("z"));
  EXPECT_EQ(field->text(), "z");
  field->pasteOnly = true;
  // Selecting is refused although the field holds "z", because the driver's selectAll respects
  // canPerformAction.
  EXPECT_FALSE(driver->selectAll());
  field->setSecureTextEntry(true);
  // Cleared so that the answer comes from the base class again: a secure field with text offers
  // paste but no select actions.
  field->pasteOnly = false;
  EXPECT_EQ(driver->editMenu(), (std::vector<std::string>{"paste"}));
}

// Any responder may act when asked whether it may take or give up the focus (a picker opens and
// closes its wheel there); the old responder is asked before the new one takes over.
TEST_F(TextFieldTest, ResponderQuestionsComeInPlatformOrderWithTheirSideEffects) {
  // Both questions have side effects: being asked to take the focus opens the wheel, and being
  // asked to give it up closes it, even when the answer is no. The calls pointer must be set
  // before the view is asked, since it is used without a null check.
  struct Wheel : View {
    FieldLog* calls = nullptr;
    bool open = false;
    bool mayResign = true;
    bool canBecomeFirstResponder() override {
      calls->push_back("wheel.canBecome");
      open = true;
      return true;
    }
    bool canResignFirstResponder() override {
      calls->push_back("wheel.canResign");
      open = false;
      return mayResign;
    }
  };
  auto wheel = std::make_shared<Wheel>();
  wheel->calls = &delegate->calls;
  screen->view()->addSubview(wheel);

  driver->tap(fields[0]);
  delegate->calls.clear();
  ASSERT_TRUE(wheel->becomeFirstResponder());
  EXPECT_TRUE(wheel->open);
  EXPECT_EQ(delegate->calls, (FieldLog{"wheel.canBecome", "a.shouldEnd", "a.didEnd"}));
  // Leaving a non-text responder hides no keyboard twice; focus to a field asks the wheel first.
  delegate->calls.clear();
  driver->tap(fields[1]);
  EXPECT_FALSE(wheel->open);
  // The wheel is asked to resign after the field has consented to begin and before it does begin.
  EXPECT_EQ(delegate->calls, (FieldLog{"b.shouldBegin", "wheel.canResign", "b.didBegin"}));

  // A responder that refuses keeps the focus unless editing is ended by force.
  wheel->becomeFirstResponder();
  wheel->mayResign = false;
  EXPECT_FALSE(fields[0]->becomeFirstResponder());
  EXPECT_TRUE(wheel->isFirstResponder());
  // The refused attempt above already asked the wheel to resign and so closed it. Opening it again
  // lets the check after the forced ending prove that the question is asked even then.
  wheel->open = true;
  EXPECT_TRUE(screen->view()->endEditing(true));
  EXPECT_FALSE(wheel->open);
  EXPECT_EQ(View::currentFirstResponder(), nullptr);
}

TEST_F(TextFieldTest, ReloadedInputViewsShowTheNewAccessoryBar) {
  auto bar = std::make_shared<Toolbar>(Rect(0, 0, 375, 44));
  bar->setItems({std::make_shared<BarButtonItem>("Import From Contacts", BarButtonItem::Style::Plain, nullptr,
                                                 [](BarButtonItem&) {})});
  fields[0]->setInputAccessoryView(bar);
  driver->tap(fields[0]);
  // The bar's height is added to that of the keys: 216 + 44 = 260, and 304 with the taller bar
  // below.
  EXPECT_EQ(Keyboard::shared().frame().height(), 216 + 44);
  EXPECT_NE(driver->describe().find("keyboard accessory:\n  Toolbar \"Import From Contacts\""), std::string::npos);
  // A taller bar shows once the field reloads its input views.
  bar->setFrame(Rect(0, 0, 375, 88));
  bar->setItems(
      {std::make_shared<BarButtonItem>("Importer", BarButtonItem::Style::Plain, nullptr, [](BarButtonItem&) {})});
  // The same bar object was changed in place. Reloading sends a second pair of show notifications
  // with no hide between them.
  fields[0]->reloadInputViews();
  EXPECT_EQ(keyboard, (FieldLog{kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                                kKeyboardWillShowNotification, kKeyboardDidShowNotification}));
  EXPECT_EQ(Keyboard::shared().frame().height(), 216 + 88);
  EXPECT_NE(driver->describe().find("Toolbar \"Importer\""), std::string::npos);
  fields[0]->resignFirstResponder();
  EXPECT_EQ(driver->describe().find("keyboard accessory"), std::string::npos);
}

TEST_F(TextFieldTest, SecureTextIsNeverTheAccessibilityLabel) {
  fields[0]->setSecureTextEntry(true);
  fields[0]->setPlaceholder("Password");
  driver->tap(fields[0]);
  driver->type("pw1");
  // A label equal to the typed text is not given out, and the placeholder stands in for it. A
  // different label, as set below, is used as it is.
  fields[0]->setAccessibilityLabel(std::string("pw1"));
  EXPECT_EQ(fields[0]->accessibilityLabel(), "Password");
  EXPECT_EQ(driver->findByAccessibilityLabel("pw1"), nullptr);
  fields[0]->setAccessibilityLabel(std::string("Your password"));
  EXPECT_EQ(fields[0]->accessibilityLabel(), "Your password");
  // A secure field keeps reporting bullets whatever value is set, while the plain field below
  // reports the value it was given.
  fields[0]->setAccessibilityValue("pw1");
  EXPECT_EQ(fields[0]->accessibilityValue(), "\u2022\u2022\u2022");
  fields[1]->setAccessibilityValue("Visa ending 1111");
  EXPECT_EQ(fields[1]->accessibilityValue(), "Visa ending 1111");
}

}  // namespace
}  // namespace quor::platform
