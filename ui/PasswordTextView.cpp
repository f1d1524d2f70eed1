/*
 * Keeps the password beside the displayed text and wipes both through forgetPassword, after a
 * request has taken the password or when the view has no window.
 */
#include "ui/PasswordTextView.h"

namespace quor {

PasswordTextView::PasswordTextView() { setSecureTextEntry(true); }

PasswordTextView::PasswordTextView(platform::Rect frame) : platform::TextField(frame) { setSecureTextEntry(true); }

void PasswordTextView::setText(const std::string& text) {
  platform::TextField::setText(text);
  password_ = text;
}

bool PasswordTextView::canPerformAction(platform::EditAction) { return false; }

std::string PasswordTextView::passwordForRequest() {
  std::string value = std::move(password_);
  // A moved-from string has no specified content, so it is cleared explicitly.
  forgetPassword();
  return value;
}

void PasswordTextView::didMoveToWindow() {
  platform::TextField::didMoveToWindow();
  if (!window()) forgetPassword();
}

void PasswordTextView::forgetPassword() {
  password_.clear();
  platform::TextField::setText("");
}

}  // namespace quor
