#pragma once

#include <string>

#include "ui/QGlobalFormTextField2.h"

namespace quor {

// Analytics labels of the input fields.
inline constexpr const char* INPUT_FIRST_NAME = "First Name";
inline constexpr const char* INPUT_LAST_NAME = "Last Name";
inline constexpr const char* INPUT_ADDRESS_LINE_1 = "Address Line 1";
inline constexpr const char* INPUT_ADDRESS_LINE_2 = "Address Line 2";
inline constexpr const char* INPUT_ADDRESS_LINE_3 = "Address Line 3";
inline constexpr const char* INPUT_CITY = "City";
inline constexpr const char* INPUT_STATE = "State";
inline constexpr const char* INPUT_ZIP = "Zip";
inline constexpr const char* INPUT_PHONE_NUMBER = "Phone Number";
inline constexpr const char* INPUT_USERNAME = "Username";

// A form field that reports each finished, non-empty input to the analytics tracker under a
// label derived from its placeholder.
class QGlobalFormTextField_GA : public QGlobalFormTextField2 {
 public:
  const std::string& GA_category() const { return GA_category_; }
  void setCategory(std::string category) { GA_category_ = std::move(category); }
  const std::string& GA_label() const { return GA_label_; }
  void setLableForCategory(std::string category, const std::string& placeHolderText);
  // The label for a placeholder: the first key whose current translation matches, else "".
  static std::string labelForPlaceholder(const std::string& placeholder);

  void textFieldDidEndEditing(platform::TextField& textField) override;

 private:
  std::string GA_category_;
  std::string GA_label_;
};

}  // namespace quor
