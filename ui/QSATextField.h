#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace quor {

class QSATextField;

// Told when the return key is pressed in a simple validated field; it decides what follows.
class QSATextFieldDelegate {
 public:
  virtual ~QSATextFieldDelegate() = default;
  virtual void textFieldDidFinishEditing(QSATextField& field) = 0;
};

// A small stand-alone input with a title, an error label and icon, a clear button and four
// borders. It refuses any edit that would make the text as long as maximumLength and, when
// editing ends, shows what its validation block returns. The return key never ends editing.
class QSATextField : public platform::View, public platform::TextFieldDelegate {
 public:
  // None for a valid text, else the text to show (an empty text is shown too).
  using ValidationRule = std::function<std::optional<std::string>(const std::string&)>;

  // The platform's initialiser only; create() also loads the layout and sets the field up.
  QSATextField() = default;
  explicit QSATextField(platform::Rect frame) : platform::View(frame) {}
  static std::shared_ptr<QSATextField> create(platform::Rect frame = {0, 0, 375, 72});

  void addViewFromXib();
  void setup();
  void clearButtonTapped();
  void shouldValidationTakePlace(bool validate) { shouldValidate_ = validate; }

  bool shouldValidate() const { return shouldValidate_; }
  std::shared_ptr<QSATextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QSATextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  const ValidationRule& validationRule() const { return validationRule_; }
  void setValidationRule(ValidationRule rule) { validationRule_ = std::move(rule); }
  std::uint64_t maximumLength() const { return maximumLength_; }
  void setMaximumLength(std::uint64_t length) { maximumLength_ = length; }
  // Stored for the owner; typed characters are not filtered by it.
  const std::string& regExAcceptedCharacters() const { return regExAcceptedCharacters_; }
  void setRegExAcceptedCharacters(std::string pattern) { regExAcceptedCharacters_ = std::move(pattern); }
  const std::string& placeholderStringWhileEditing() const { return placeholderStringWhileEditing_; }

  std::shared_ptr<platform::TextField> textField() const { return textField_.lock(); }
  std::shared_ptr<platform::Label> errorLabel() const { return errorLabel_.lock(); }
  std::shared_ptr<platform::Label> titleLabel() const { return titleLabel_.lock(); }
  std::shared_ptr<platform::ImageView> errorImageView() const { return errorImageView_.lock(); }
  std::shared_ptr<platform::Button> clearButton() const { return clearButton_.lock(); }
  std::shared_ptr<platform::View> topBorderView() const { return topBorderView_.lock(); }
  std::shared_ptr<platform::View> bottomBorderView() const { return bottomBorderView_.lock(); }
  std::shared_ptr<platform::View> leftBorderView() const { return leftBorderView_.lock(); }
  std::shared_ptr<platform::View> rightBorderView() const { return rightBorderView_.lock(); }

  void textFieldDidBeginEditing(platform::TextField& textField) override;
  bool textFieldShouldChangeCharactersInRange(platform::TextField& textField, platform::TextRange range,
                                              const std::string& replacement) override;
  void textFieldDidEndEditing(platform::TextField& textField) override;
  bool textFieldShouldReturn(platform::TextField& textField) override;

  void bindLayout(platform::LayoutBinder& binder) override;
  void awakeFromLayout() override;
  void describeAttributes(std::vector<std::string>& out) const override;
  bool dumpsSubviews() const override { return false; }

 private:
  bool shouldValidate_ = true;
  std::weak_ptr<platform::Label> errorLabel_;
  std::weak_ptr<platform::Label> titleLabel_;
  std::weak_ptr<platform::TextField> textField_;
  std::weak_ptr<platform::ImageView> errorImageView_;
  std::weak_ptr<platform::Button> clearButton_;
  std::weak_ptr<QSATextFieldDelegate> delegate_;
  ValidationRule validationRule_;
  std::uint64_t maximumLength_ = 128;
  std::string regExAcceptedCharacters_ = "*";
  std::weak_ptr<platform::View> leftBorderView_;
  std::weak_ptr<platform::View> rightBorderView_;
  std::weak_ptr<platform::View> topBorderView_;
  std::weak_ptr<platform::View> bottomBorderView_;
  std::string placeholderStringWhileEditing_;
  std::shared_ptr<platform::View> viewFromXib_;
};

}  // namespace quor
