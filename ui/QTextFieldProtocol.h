#pragma once

#include "platform/ui/TextField.h"

namespace quor {

// A form field's say over its text input's edit menu.
class QTextFieldProtocol {
 public:
  virtual ~QTextFieldProtocol() = default;
  // Whether the input's edit menu offers the action (every action by default).
  virtual bool textFieldCanPerformAction(platform::TextField& textField, platform::EditAction action) {
    (void)textField;
    (void)action;
    return true;
  }
};

}  // namespace quor
