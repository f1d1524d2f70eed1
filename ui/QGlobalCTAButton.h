#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "ui/QUIProtocol.h"

namespace quor {

// The checkout's call-to-action button. It paints one of two styles (0 primary, 1 secondary;
// other values keep the current colours and border), follows its enabled state, and shows its
// title key translated for its own locale once both are set.
class QGlobalCTAButton : public platform::Button, public QUIProtocol {
 public:
  static constexpr long kPrimaryStyle = 0;
  static constexpr long kSecondaryStyle = 1;

  QGlobalCTAButton();
  explicit QGlobalCTAButton(platform::Rect frame);

  // The English title, used as the key of the text lookup; setting it re-translates the title.
  const std::optional<std::string>& titleContent() const { return titleContent_; }
  void setTitleContent(std::optional<std::string> titleContent);
  // QUIProtocol. Setting the locale re-translates the title.
  std::shared_ptr<QLocale> locale() const override { return locale_; }
  void setLocale(std::shared_ptr<QLocale> locale) override;
  void updateWithNewLocale(const std::shared_ptr<QLocale>& locale) override;

  long buttonStyle() const { return buttonStyle_; }
  void setButtonStyle(long style);

  // Title for the normal state from the lookup, when the key is non-empty and a locale is set.
  void updateTitleLabel();
  void setUpButton();
  void updateStyle();

  // Makes the button first responder, so the field being edited gives up the keyboard and
  // finishes its own validation before the screen acts.
  void buttonClicked();
  bool canBecomeFirstResponder() override { return true; }

  void setEnabled(bool enabled) override;
  void applyLayoutProperties(const nlohmann::json& node, const platform::LayoutContext& context) override;

 private:
  std::optional<std::string> titleContent_;
  std::shared_ptr<QLocale> locale_;
  long buttonStyle_ = kPrimaryStyle;
};

}  // namespace quor
