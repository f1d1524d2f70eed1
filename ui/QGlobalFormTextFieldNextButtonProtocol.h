#pragma once

#include <memory>

namespace quor::platform {
class View;
}

namespace quor {

// A form field's return key, reported to its screen.
class QGlobalFormTextFieldNextButtonProtocol {
 public:
  virtual ~QGlobalFormTextFieldNextButtonProtocol() = default;
  virtual void nextButtonClicked(const std::shared_ptr<platform::View>& textField) = 0;
};

}  // namespace quor
