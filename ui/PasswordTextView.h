#pragma once

#include <string>

#include "platform/ui/TextField.h"

namespace quor {

// The password input of the express panel: it never gives its text back through the ordinary
// accessor, offers no edit menu and shows dots. The owner keeps the real value in `password` as
// the customer types. The view forgets the password when it leaves its window (its screen goes
// away) and once the password has been read for a request.
class PasswordTextView : public platform::TextField {
 public:
  PasswordTextView();
  explicit PasswordTextView(platform::Rect frame);

  // Always nothing, whatever is shown.
  std::string text() const override { return std::string(); }
  // Shows the text and keeps it as the password.
  void setText(const std::string& text) override;
  bool canPerformAction(platform::EditAction action) override;

  const std::string& password() const { return password_; }
  // Does not change what is shown.
  void setPassword(std::string password) { password_ = std::move(password); }
  // The password for the request being built; the view then forgets it and shows nothing.
  std::string passwordForRequest();

  void didMoveToWindow() override;

 private:
  void forgetPassword();

  std::string password_;
};

}  // namespace quor
