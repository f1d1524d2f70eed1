#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "ui/QTextFieldProtocol.h"

namespace quor {

// Seconds a form field waits before it re-checks and redraws itself after a change.
inline constexpr double DELAY_TO_VALIDATE_THE_FIELD = 0.05;

// Tags of the right-hand controls of a form field; the hit test reads them.
inline constexpr std::int64_t kFormFieldControlShownTag = 101;
inline constexpr std::int64_t kFormFieldControlHiddenTag = 102;

class QGlobalFormTextField;

// What a screen answers about its delegate-validated fields. Every operation is optional; the
// defaults are the field's answers when the screen does not implement it.
class QGlobalFormTextFieldProtocol {
 public:
  virtual ~QGlobalFormTextFieldProtocol() = default;
  virtual bool globalTextFieldShouldBeginEditing(QGlobalFormTextField& field, platform::TextField& textField) {
    (void)field;
    (void)textField;
    return true;
  }
  virtual void globalTextFieldDidBeginEditing(QGlobalFormTextField& field, platform::TextField& textField) {
    (void)field;
    (void)textField;
  }
  virtual bool globalTextFieldShouldEndEditing(QGlobalFormTextField& field, platform::TextField& textField) {
    (void)field;
    (void)textField;
    return true;
  }
  virtual void globalTextFieldDidEndEditing(QGlobalFormTextField& field, platform::TextField& textField) {
    (void)field;
    (void)textField;
  }
  virtual bool globalTextFieldWithTextFieldShouldChangeCharactersInRange(QGlobalFormTextField& field,
                                                                         platform::TextField& textField,
                                                                         platform::TextRange range,
                                                                         const std::string& replacement) {
    (void)field;
    (void)textField;
    (void)range;
    (void)replacement;
    return true;
  }
  // The answer is ignored: the screen empties the field itself.
  virtual void globalTextFieldShouldClear(QGlobalFormTextField& field, platform::TextField& textField) {
    (void)field;
    (void)textField;
  }
  virtual bool globalTextFieldShouldReturn(QGlobalFormTextField& field, platform::TextField& textField) {
    (void)field;
    (void)textField;
    return true;
  }
  virtual void globalTextFieldAddTappedFor(QGlobalFormTextField& field, platform::TextField& textField) {
    (void)field;
    (void)textField;
  }
};

// The input of a delegate-validated field. Accessibility texts set on it are also kept by its
// field; its edit menu follows a menu-restricting field's answer.
class QTextField : public platform::TextField {
 public:
  using platform::TextField::TextField;

  void setAccessibilityLabel(std::optional<std::string> label);
  void setAccessibilityHint(std::string hint);
  void setAccessibilityValue(std::string value);
  bool canPerformAction(platform::EditAction action) override;
  void selectTextAtRange(std::size_t location, std::size_t length) { setSelectedRange({location, length}); }
};

// The older labelled input whose screen decides what is valid: it reports every editing step to
// its delegate, which sets textFieldText and errorText; the field derives one of eight display
// modes from what it shows and redraws itself DELAY_TO_VALIDATE_THE_FIELD later.
//
// Modes: while editing 5 (empty), 6 (empty, error), 7 (value), 8 (value, error); otherwise 1 to 4
// in the same order. Main thread only; deferred redraws hold the field weakly.
class QGlobalFormTextField : public platform::View, public platform::TextFieldDelegate, public QTextFieldProtocol {
 public:
  // The platform's initialiser only; create() also loads the field's layout at the given frame.
  QGlobalFormTextField() = default;
  explicit QGlobalFormTextField(platform::Rect frame) : platform::View(frame) {}
  static std::shared_ptr<QGlobalFormTextField> create(platform::Rect frame = {0, 0, 375, 60});
  template <typename T>
  static std::shared_ptr<T> create(platform::Rect frame) {
    auto field = std::make_shared<T>(frame);
    field->addViewFromXib();
    return field;
  }

  void addViewFromXib();
  void setupView();

  // ---- what the screen sets
  const std::string& textFieldPlaceholder() const { return textFieldPlaceholder_; }
  void setTextFieldPlaceholder(const std::string& placeholder);
  const std::string& textFieldText() const { return textFieldText_; }
  void setTextFieldText(const std::string& text);
  const std::string& errorText() const { return errorText_; }
  void setErrorText(const std::string& text);
  const std::string& labelTitle() const { return labelTitle_; }
  void setLabelTitle(const std::string& title);
  void updateErrorOrLabelTitle(const std::string& text);
  const std::string& textFieldPlaceholderHelperText() const { return textFieldPlaceholderHelperText_; }
  void setTextFieldPlaceholderHelperText(std::string text) { textFieldPlaceholderHelperText_ = std::move(text); }

  bool secretField() const { return secretField_; }
  void setSecretField(bool secret);
  bool editable() const { return editable_; }
  void setEditable(bool editable);
  bool continuousValidation() const { return continuousValidation_; }
  void setContinuousValidation(bool on) { continuousValidation_ = on; }
  bool isPartOfMultiTextField() const { return isPartOfMultiTextField_; }
  void setIsPartOfMultiTextField(bool part) { isPartOfMultiTextField_ = part; }
  bool isLastFormField() const { return isLastFormField_; }
  void setIsLastFormField(bool last) { isLastFormField_ = last; }
  bool validateEachCharacter() const { return validateEachCharacter_; }
  void setValidateEachCharacter(bool each) { validateEachCharacter_ = each; }
  std::int32_t mode() const { return mode_; }
  void setMode(std::int32_t mode) { mode_ = mode; }

  std::shared_ptr<QGlobalFormTextFieldProtocol> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QGlobalFormTextFieldProtocol> delegate) { delegate_ = std::move(delegate); }

  // Accessibility texts of the input, the error icon, the add button and the clear button.
  struct AccessibilityTexts {
    std::string textFieldAccessibilityLabel, errorAccessibilityLabel, addButtonAccessibilityLabel;
    std::string textFieldAccessibilityValue, errorAccessibilityValue, clearButtonAccessibilityValue,
        addButtonAccessibilityValue;
    std::string textFieldAccessibilityHint, errorAccessibilityHint, addButtonAccessibilityHint;
  };
  AccessibilityTexts& accessibilityTexts() { return accessibility_; }
  const AccessibilityTexts& accessibilityTexts() const { return accessibility_; }
  void setTextFieldAccessibilityLabel(std::string text) {
    accessibility_.textFieldAccessibilityLabel = std::move(text);
  }
  void setTextFieldAccessibilityHint(std::string text) { accessibility_.textFieldAccessibilityHint = std::move(text); }
  void setTextFieldAccessibilityValue(std::string text) {
    accessibility_.textFieldAccessibilityValue = std::move(text);
  }

  // ---- borders and the row halves
  void adjustViewForLeftSplitTextField();
  void adjustViewForRightSplitTextField();
  // Style 2 hides the border, anything else shows it.
  void showHideHeaderBorder(std::int32_t style);
  void showHideFooterBorder(std::int32_t style);
  void showHideLeftBorder(std::int32_t style);
  void showHideRightBorder(std::int32_t style);

  // ---- right-hand controls: at most one shows
  void showClearButton();
  void showErrorIcon();
  void showAddButton();
  void hideClearButton();
  void hideAddButton();
  void hideErrorIcon();

  // ---- modes and redraws
  // 1 begin editing, 2 change while editing, 3 end editing: recomputes the mode after the delay.
  void updateUIForValidationForOperation(std::int32_t operation);
  void updateModeForOperation(std::int32_t operation);
  void updateUIAfterValidationIsComplete();
  void resetToEmpty();

  // ---- actions
  void addButtonTapped();
  void clearButtonTapped();

  // ---- text input delegate
  bool textFieldShouldBeginEditing(platform::TextField& textField) override;
  void textFieldDidBeginEditing(platform::TextField& textField) override;
  bool textFieldShouldChangeCharactersInRange(platform::TextField& textField, platform::TextRange range,
                                              const std::string& replacement) override;
  bool textFieldShouldEndEditing(platform::TextField& textField) override;
  void textFieldDidEndEditing(platform::TextField& textField) override;
  bool textFieldShouldReturn(platform::TextField& textField) override;

  // ---- outlets
  std::shared_ptr<QTextField> textField() const { return textField_; }
  std::shared_ptr<platform::Label> errorOrTitleLabel() const { return errorOrTitleLabel_; }
  std::shared_ptr<platform::View> footerBorderView() const { return footerBorderView_; }
  std::shared_ptr<platform::View> headerBorderView() const { return headerBorderView_; }
  std::shared_ptr<platform::Button> clearButton() const { return clearButton_; }
  std::shared_ptr<platform::ImageView> errorIconImageView() const { return errorIconImageView_; }
  std::shared_ptr<platform::Button> addButton() const { return addButton_; }
  std::shared_ptr<platform::View> rightBorderView() const { return rightBorderView_.lock(); }
  std::shared_ptr<platform::View> leftBorderView() const { return leftBorderView_.lock(); }
  std::shared_ptr<platform::LayoutConstraint> headerRightSpaceConstraint() const {
    return headerRightSpaceConstraint_.lock();
  }
  std::shared_ptr<platform::LayoutConstraint> headerLeftSpaceConstraint() const {
    return headerLeftSpaceConstraint_.lock();
  }
  std::shared_ptr<platform::LayoutConstraint> footerRightSpaceConstraint() const {
    return footerRightSpaceConstraint_.lock();
  }
  std::shared_ptr<platform::LayoutConstraint> footerLeftSpaceConstraint() const {
    return footerLeftSpaceConstraint_.lock();
  }
  const std::shared_ptr<platform::View>& viewFromXib() const { return viewFromXib_; }

  // Inside the field: the visible clear button takes touches up to 10 points beside it, then the
  // visible add button, then the input takes the rest; the error icon never takes a touch.
  std::shared_ptr<platform::View> hitTest(platform::Point point) override;

  void bindLayout(platform::LayoutBinder& binder) override;
  void awakeFromLayout() override;
  // One line: value or placeholder, the label as drawn, the visible control and the mode.
  void describeAttributes(std::vector<std::string>& out) const override;
  bool dumpsSubviews() const override { return false; }

 private:
  // Runs `block` with the field after `seconds` (0: the next turn), unless the field is gone.
  void later(double seconds, std::function<void(QGlobalFormTextField&)> block);
  void showOnly(const std::shared_ptr<platform::View>& control);
  void applyLabelStyle(const platform::Font& font, const platform::Color& color, const std::string& text);
  bool isShown(const std::shared_ptr<platform::View>& control) const;

  bool secretField_ = false;
  bool editable_ = true;
  bool continuousValidation_ = false;
  bool isPartOfMultiTextField_ = false;
  bool isLastFormField_ = false;
  bool validateEachCharacter_ = true;
  std::int32_t mode_ = 1;
  std::string textFieldPlaceholder_;
  std::string textFieldText_;
  std::string errorText_;
  std::string labelTitle_;
  std::weak_ptr<QGlobalFormTextFieldProtocol> delegate_;
  std::shared_ptr<QTextField> textField_;
  std::shared_ptr<platform::Label> errorOrTitleLabel_;
  std::string textFieldPlaceholderHelperText_;
  AccessibilityTexts accessibility_;
  std::shared_ptr<platform::View> footerBorderView_;
  std::shared_ptr<platform::View> headerBorderView_;
  std::shared_ptr<platform::Button> clearButton_;
  std::shared_ptr<platform::ImageView> errorIconImageView_;
  std::shared_ptr<platform::Button> addButton_;
  std::weak_ptr<platform::View> rightBorderView_;
  std::weak_ptr<platform::View> leftBorderView_;
  std::weak_ptr<platform::LayoutConstraint> headerRightSpaceConstraint_;
  std::weak_ptr<platform::LayoutConstraint> headerLeftSpaceConstraint_;
  std::weak_ptr<platform::LayoutConstraint> footerRightSpaceConstraint_;
  std::weak_ptr<platform::LayoutConstraint> footerLeftSpaceConstraint_;
  std::shared_ptr<platform::View> viewFromXib_;
  bool labelShowsError_ = false;
};

// A delegate-validated field whose edit menu offers Paste and nothing else.
class QCustomMenuTextField : public QGlobalFormTextField {
 public:
  using QGlobalFormTextField::QGlobalFormTextField;
  static std::shared_ptr<QCustomMenuTextField> create(platform::Rect frame = {0, 0, 375, 60}) {
    return QGlobalFormTextField::create<QCustomMenuTextField>(frame);
  }
  bool textFieldCanPerformAction(platform::TextField& textField, platform::EditAction action) override;
};

}  // namespace quor
