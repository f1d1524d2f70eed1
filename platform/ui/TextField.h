#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Export.h"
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
class QUOR_EXPORT TextFieldDelegate {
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

// The actions of the edit menu a long press on a text input offers.
enum class EditAction { Cut = 0, Copy, Paste, Select, SelectAll, Delete };
QUOR_EXPORT const char* editActionName(EditAction action);

// A one-line text input. The delegate is asked in the platform's order: should-begin (from
// canBecomeFirstResponder), should-end of the field losing focus (from its
// canResignFirstResponder), did-end, did-begin, should-change for every edit (one call per key),
// editing-changed, should-return, should-clear. A change the delegate refuses sends nothing; a
// delegate that then sets the text itself sends nothing either (programmatic changes never do).
// The first input to take focus shows the keyboard; the last to let it go hides it.
class QUOR_EXPORT TextField : public Control {
 public:
  TextField();
  explicit TextField(Rect frame);

  // The value the field gives its owner. Subclasses may answer something else (a password field
  // answers nothing); what the field shows is storedText().
  virtual std::string text() const { return text_; }
  // Programmatic: no delegate call and no change event, as on the platform. The caret moves to
  // the end.
  virtual void setText(const std::string& text);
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
  // The bar over the keyboard. A change shows once the field reloads its input views.
  const std::shared_ptr<View>& inputAccessoryView() const { return inputAccessoryView_; }
  void setInputAccessoryView(std::shared_ptr<View> view) { inputAccessoryView_ = std::move(view); }
  const std::shared_ptr<View>& inputView() const { return inputView_; }
  void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
  // While the field is the first responder: the keyboard takes the current accessory view again
  // (new frames, show notifications posted again).
  void reloadInputViews();

  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

  bool isEditing() const { return editing_; }
  // The caret (length 0) or the selection, as offsets from the start in UTF-16 units. Every edit
  // leaves the caret after the inserted text; setText leaves it at the end. Setting it clamps to
  // the text.
  TextRange selectedRange() const { return selection_; }
  void setSelectedRange(TextRange range);
  // Marked (provisional) text of an input method: it replaces the marked range, or the
  // selection, with one should-change call, and stays marked until unmarkText.
  const std::optional<TextRange>& markedTextRange() const { return marked_; }
  bool setMarkedText(const std::string& text);
  void unmarkText() { marked_.reset(); }

  bool canBecomeFirstResponder() override;
  bool canResignFirstResponder() override;
  bool usesKeyboard() const override { return true; }

  // The edit menu: whether an action is offered. The platform's answer: cut and copy need a
  // selection and an open (not secure) field, select and select-all need text to select, paste is
  // always offered; a secure field offers paste only.
  virtual bool canPerformAction(EditAction action);
  // What a long press shows while the field is the first responder.
  std::vector<EditAction> editMenuActions();

  // Keyboard input (the test driver types through these). Each answers whether the edit happened;
  // none reaches the field while it is not focused or an alert has the keyboard.
  bool insertText(const std::string& key);  // one key press: one should-change call
  // From the edit menu: refused when the menu does not offer it. One should-change call.
  bool paste(const std::string& text);
  bool selectAll();
  bool deleteBackward();  // the selection, else the character before the caret
  bool pressReturn();
  bool tapClearButton();
  // The key presses that type `text`: one per code point.
  static std::vector<std::string> keyPresses(const std::string& text);

  void touchesEnded(const Touch& touch) override;
  std::string accessibilityValue() const override;
  std::string accessibilityLabel() const override;
  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;
  void describeAttributes(std::vector<std::string>& out) const override;
  // What a dump shows besides the text: secure, keyboard, return key, disabled, focus and caret.
  void describeInputState(std::vector<std::string>& out) const;
  // The text as shown: dots for secure entry.
  std::string displayedText() const;
  // What the field holds and shows, whatever text() answers.
  const std::string& storedText() const { return text_; }

  static const char* keyboardTypeName(KeyboardType type);
  static const char* returnKeyTypeName(ReturnKeyType type);

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  // Focused, and the keyboard is the field's (no alert has it).
  bool takesKeys() const;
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
  std::optional<TextRange> marked_;
};

}  // namespace quor::platform
