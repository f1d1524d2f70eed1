#pragma once

namespace quor {

// Screens set their texts in the checkout's current language here.
class QViewControllerLocalizationDelegate {
 public:
  virtual ~QViewControllerLocalizationDelegate() = default;
  virtual void setupLocalizationOnView() = 0;
};

}  // namespace quor
