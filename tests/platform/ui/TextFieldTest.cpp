#include <memory>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/platform/ui/OneScreenTest.h"

namespace quor::platform {
namespace {

using Log = std::vector<std::string>;

struct FieldDelegate : TextFieldDelegate {
  Log calls;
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
    calls.push_back(f.layoutName() + ".change " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" +
                    s + "'");
    return r.location + s.size() <= maxLength;
  }
  bool textFieldShouldReturn(TextField& f) override { return add("return", f); }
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
      auto f = std::make_shared<TextField>(Rect(10, name[0] == 'a' ? 100 : 200, 300, 40));
      f->setLayoutName(name);
      f->setDelegate(delegate);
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
        if (auto* r = n.value<Rect>(kKeyboardFrameBeginUserInfoKey)) beginHeights.push_back(r->height());
      });
    }
  }
  std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();
  std::vector<std::shared_ptr<TextField>> fields;
  Log keyboard;
  std::vector<double> beginHeights;
};

TEST_F(TextFieldTest, DelegateIsAskedInPlatformOrderForBeginKeysReturnAndEnd) {
  ASSERT_TRUE(driver->tap(fields[0]));
  ASSERT_TRUE(driver->type("hé"));
  ASSERT_TRUE(driver->deleteBackward());
  ASSERT_TRUE(driver->pressReturn());
  fields[0]->resignFirstResponder();
  EXPECT_EQ(delegate->calls, (Log{"a.shouldBegin", "a.didBegin", "a.change 0,0 'h'", "a.changed", "a.change 1,0 'é'",
                                  "a.changed", "a.change 1,1 ''", "a.changed", "a.return", "a.shouldEnd", "a.didEnd"}));
  EXPECT_EQ(fields[0]->text(), "h");
}

TEST_F(TextFieldTest, RefusedKeysAndPasteLeaveTextAlone) {
  delegate->maxLength = 3;
  driver->tap(fields[0]);
  EXPECT_FALSE(driver->type("abcd"));
  EXPECT_EQ(fields[0]->text(), "abc");
  EXPECT_FALSE(driver->paste("xyz"));
  EXPECT_EQ(fields[0]->text(), "abc");
  // A paste is one should-change call for the whole text.
  delegate->maxLength = 100;
  delegate->calls.clear();
  EXPECT_TRUE(driver->paste("12"));
  EXPECT_EQ(delegate->calls, (Log{"a.change 3,0 '12'", "a.changed"}));
}

TEST_F(TextFieldTest, KeyboardShowsOnFirstFocusAndHidesOnLastResign) {
  driver->tap(fields[0]);
  EXPECT_EQ(keyboard, (Log{kKeyboardWillShowNotification, kKeyboardDidShowNotification}));
  ASSERT_FALSE(beginHeights.empty());
  EXPECT_EQ(beginHeights.front(), 216);
  // Moving focus keeps the keyboard up; the old field ends before the new one begins.
  delegate->calls.clear();
  driver->tap(fields[1]);
  EXPECT_EQ(keyboard.size(), 2u);
  EXPECT_EQ(delegate->calls, (Log{"b.shouldBegin", "a.shouldEnd", "a.didEnd", "b.didBegin"}));
  // A field that refuses to end keeps focus unless forced.
  delegate->allowEnd = false;
  EXPECT_FALSE(screen->view()->endEditing(false));
  EXPECT_TRUE(fields[1]->isFirstResponder());
  EXPECT_TRUE(screen->view()->endEditing(true));
  EXPECT_FALSE(fields[1]->isFirstResponder());
  EXPECT_EQ(keyboard, (Log{kKeyboardWillShowNotification, kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                           kKeyboardDidHideNotification}));
  EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(TextFieldTest, SecureTextIsNeverShown) {
  fields[0]->setSecureTextEntry(true);
  driver->tap(fields[0]);
  driver->type("pw1");
  EXPECT_EQ(fields[0]->displayedText(), "\u2022\u2022\u2022");
  EXPECT_EQ(fields[0]->accessibilityValue(), "\u2022\u2022\u2022");
  EXPECT_EQ(driver->describe().find("pw1"), std::string::npos);
  EXPECT_EQ(driver->findByText("pw1"), nullptr);
}

TEST_F(TextFieldTest, FieldLeavingTheWindowEndsEditing) {
  driver->tap(fields[0]);
  delegate->calls.clear();
  fields[0]->removeFromSuperview();
  EXPECT_EQ(delegate->calls, (Log{"a.shouldEnd", "a.didEnd"}));
  EXPECT_EQ(View::currentFirstResponder(), nullptr);
}

}  // namespace
}  // namespace quor::platform
