#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextRange.h"

namespace quor::platform {

enum class KeyboardType {
  Default = 0,
  ASCIICapable,
  NumbersAndPunctuation,
  URL,
  NumberPad,
  PhonePad,
  NamePhonePad,
  EmailAddress,
  DecimalPad,
  Twitter,
  WebSearch
};
enum class ReturnKeyType {
  Default = 0,
  Go,
  Google,
  Join,
  Next,
  Route,
  Search,
  Send,
  Yahoo,
  Done,
  EmergencyCall,
  Continue
};
enum class AutocapitalizationType { None = 0, Words, Sentences, AllCharacters };
enum class AutocorrectionType { Default = 0, No, Yes };
enum class TextBorderStyle { None = 0, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never = 0, WhileEditing, UnlessEditing, Always };

inline constexpr const char* kTextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

class TextField;

// Optional methods; the defaults are the platform's answers when the delegate lacks them.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& textField) {
    (void)textField;
    return true;
  }
  virtual void textFieldDidBeginEditing(TextField& textField) { (void)textField; }
  virtual bool textFieldShouldEndEditing(TextField& textField) {
    (void)textField;
    return true;
  }
  virtual void textFieldDidEndEditing(TextField& textField) { (void)textField; }
  virtual bool textFieldShouldChangeCharactersInRange(TextField& textField, TextRange range,
                                                      const std::string& replacement) {
    (void)textField;
    (void)range;
    (void)replacement;
    return true;
  }
  virtual bool textFieldShouldClear(TextField& textField) {
    (void)textField;
    return true;
  }
  virtual bool textFieldShouldReturn(TextField& textField) {
    (void)textField;
    return true;
  }
};

// A one-line text input. The delegate is asked in the platform's order: should-begin,
// did-begin, should-change for every edit (one call per key), editing-changed, should-end,
// did-end, should-return, should-clear. The first input to take focus shows the keyboard; the
// last to let it go hides it.
class TextField : public Control {
 public:
  TextField();
  explicit TextField(Rect frame);

  const std::string& text() const { return text_; }
  // Programmatic: no delegate call and no change event, as on the platform.
  void setText(const std::string& text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& placeholder) { placeholder_ = placeholder; }
  const std::optional<AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
  void setAttributedPlaceholder(std::optional<AttributedString> placeholder);

  const Font& font() const { return font_; }
  void setFont(const Font& font) { font_ = font; }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle style) { borderStyle_ = style; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure) { secure_ = secure; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  AutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
  void setAutocapitalizationType(AutocapitalizationType type) { autocapitalization_ = type; }
  AutocorrectionType autocorrectionType() const { return autocorrection_; }
  void setAutocorrectionType(AutocorrectionType type) { autocorrection_ = type; }
  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode mode) { clearButtonMode_ = mode; }
  bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
  void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
  bool enablesReturnKeyAutomatically() const { return enablesReturnKey_; }
  void setEnablesReturnKeyAutomatically(bool enables) { enablesReturnKey_ = enables; }
  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> view) { leftView_ = std::move(view); }
  TextFieldViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(TextFieldViewMode mode) { leftViewMode_ = mode; }
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> view) { rightView_ = std::move(view); }
  TextFieldViewMode rightViewMode() const { return rightViewMode_; }
  void setRightViewMode(TextFieldViewMode mode) { rightViewMode_ = mode; }
  const std::shared_ptr<View>& inputAccessoryView() const { return inputAccessoryView_; }
  void setInputAccessoryView(std::shared_ptr<View> view) { inputAccessoryView_ = std::move(view); }
  const std::shared_ptr<View>& inputView() const { return inputView_; }
  void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }

  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

  bool isEditing() const { return editing_; }
  // The caret or selection (UTF-16 units); at the end after every edit.
  TextRange selectedRange() const { return selection_; }
  void setSelectedRange(TextRange range);

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // Keyboard input (the test driver types through these). Each answers whether the edit happened.
  bool insertText(const std::string& key);  // one key press: one should-change call
  bool paste(const std::string& text);      // one should-change call for the whole text
  bool deleteBackward();
  bool pressReturn();
  bool tapClearButton();
  // The key presses that type `text`: one per code point.
  static std::vector<std::string> keyPresses(const std::string& text);

  void touchesEnded(const Touch& touch) override;
  std::string accessibilityValue() const override;
  std::string accessibilityLabel() const override;
  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;
  void describeAttributes(std::vector<std::string>& out) const override;
  // The text as shown: dots for secure entry.
  std::string displayedText() const;

 protected:
  bool forceResignFirstResponder() override;

 private:
  bool endEditing(bool askDelegate);
  bool replace(TextRange range, const std::string& replacement);

  std::string text_;
  std::string placeholder_;
  std::optional<AttributedString> attributedPlaceholder_;
  Font font_ = Font::systemFontOfSize(17);
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Natural;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  bool secure_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  AutocapitalizationType autocapitalization_ = AutocapitalizationType::Sentences;
  AutocorrectionType autocorrection_ = AutocorrectionType::Default;
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
  bool clearsOnBeginEditing_ = false;
  bool enablesReturnKey_ = false;
  std::shared_ptr<View> leftView_, rightView_, inputAccessoryView_, inputView_;
  TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
  TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
  std::weak_ptr<TextFieldDelegate> delegate_;
  bool editing_ = false;
  TextRange selection_;
};

}  // namespace quor::platform
