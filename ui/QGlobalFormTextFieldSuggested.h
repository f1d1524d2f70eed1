#pragma once

#include <memory>

#include "platform/ui/View.h"
#include "ui/QGlobalFormTextField2.h"

namespace quor {

// The address field that offers suggestions while typed. So far only its inner form field, which
// the base screen walks; the suggestion list comes with the address entry work.
class QGlobalFormTextFieldSuggested : public platform::View {
 public:
  QGlobalFormTextFieldSuggested() : textField_(QGlobalFormTextField2::create()) {}

  std::shared_ptr<QGlobalFormTextField2> textField() const { return textField_; }

 private:
  std::shared_ptr<QGlobalFormTextField2> textField_;
};

}  // namespace quor
