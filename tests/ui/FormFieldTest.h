#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

#include "tests/support/ScreenTest.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QViewController.h"

namespace quor::testing {

// A checkout screen holding the form fields a test places on it, one under the other, in the
// screen's field order (return moves to the next one).
class FormScreen : public QViewController {
 public:
  std::optional<std::string> accessibilityScreenName() override { return std::string("Form"); }
  void goButtonPressed() override { ++goPresses; }
  int goPresses = 0;
};

class FormFieldTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    screen = show<FormScreen>();
  }

  // Places `field` under the previous ones as `name`; `ordered` also puts it in the field order.
  template <typename T>
  std::shared_ptr<T> place(std::shared_ptr<T> field, const std::string& name, bool ordered = false) {
    field->setLayoutName(name);
    platform::Rect f = field->frame();
    field->setFrame({0, nextY, f.width(), f.height()});
    nextY += f.height() + 10;
    screen->view()->addSubview(field);
    if (ordered) {
      if constexpr (std::is_base_of_v<QGlobalFormTextField2, T>) field->setDelegate(screen);
      screen->addObjectToVisibleTextFieldsSorted(field);
    }
    return field;
  }

  // The dump line of the view named `name`, without its indentation.
  std::string line(const std::string& name) const {
    std::istringstream in(dump());
    for (std::string l; std::getline(in, l);) {
      auto start = l.find_first_not_of(' ');
      if (start == std::string::npos) continue;
      l = l.substr(start);
      auto space = l.find(' ');
      if (space != std::string::npos && l.compare(space + 1, name.size() + 1, name + " ") == 0) return l;
      if (space != std::string::npos && l.substr(space + 1) == name) return l;
    }
    return "";
  }

  std::shared_ptr<FormScreen> screen;
  double nextY = 10;
};

}  // namespace quor::testing
