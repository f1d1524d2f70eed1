#pragma once

namespace quor::platform {
class Button;
}

namespace quor {

class QFooterView;

// The legal footer's link taps, told to the screen that shows it.
class QFooterViewProtocol {
 public:
  virtual ~QFooterViewProtocol() = default;
  virtual void footerViewDidClickTermsButton(QFooterView& footer, platform::Button* button) {
    (void)footer, (void)button;
  }
  virtual void footerViewDidClickPrivacyButton(QFooterView& footer, platform::Button* button) {
    (void)footer, (void)button;
  }
  virtual void footerViewDidClickCookiesButton(QFooterView& footer, platform::Button* button) {
    (void)footer, (void)button;
  }
};

}  // namespace quor
