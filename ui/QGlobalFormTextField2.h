#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace quor {

// The self-validating form field. So far only what the base screen walks and resets: its text
// input, its place in the field order, its value and its validity; rules, formatting and the
// field's own layout come with the form controls.
class QGlobalFormTextField2 : public platform::View {
 public:
  QGlobalFormTextField2();

  std::shared_ptr<platform::TextField> textField() const { return textField_; }
  std::uint64_t pageIndex() const { return pageIndex_; }
  void setPageIndex(std::uint64_t index) { pageIndex_ = index; }
  const std::string& textFieldText() const { return textFieldText_; }
  void setTextFieldText(const std::string& text) { textFieldText_ = text; }
  bool verified() const { return verified_; }
  void setVerified(bool verified) { verified_ = verified; }
  // 0 untouched, 1 being edited, 2 edited.
  int state() const { return state_; }

  // Back to untouched: empty value, not verified.
  void reset();
  void startEditing();
  void stopEditing();

 private:
  std::shared_ptr<platform::TextField> textField_;
  std::uint64_t pageIndex_ = 0;
  std::string textFieldText_;
  bool verified_ = false;
  int state_ = 0;
};

}  // namespace quor
