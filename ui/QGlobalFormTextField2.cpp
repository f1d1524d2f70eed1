#include "ui/QGlobalFormTextField2.h"

namespace quor {

QGlobalFormTextField2::QGlobalFormTextField2() : textField_(std::make_shared<platform::TextField>()) {}

void QGlobalFormTextField2::reset() {
  state_ = 0;
  textFieldText_.clear();
  verified_ = false;
}

void QGlobalFormTextField2::startEditing() {
  if (textField_->superview() == nullptr) addSubview(textField_);
  textField_->becomeFirstResponder();
}

void QGlobalFormTextField2::stopEditing() { textField_->resignFirstResponder(); }

}  // namespace quor
