/*
 * Implements a single-line editor whose text is stored as UTF-8 while the selection and marked
 * range count UTF-16 units. Typing, composing, pasting and deleting first check takesKeys, then go
 * through replace, which asks the delegate, splices the text, moves the caret and announces the
 * change. setText and tapClearButton change the text without replace, so they must set the caret
 * themselves. Gaining and losing first responder status brackets an editing session and tells the
 * delegate, the control's targets, the notification center and the keyboard, in that order.
 */
#include "platform/ui/TextField.h"

#include <map>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutContext.h"

namespace quor::platform {

namespace {

// Gives one bullet per counted unit. displayedText passes the UTF-16 length, so a character stored
// as a surrogate pair shows as two dots.
std::string dots(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "\u2022";
  return s;
}

const char* keyboardName(KeyboardType t) {
  switch (t) {
    case KeyboardType::Default:
      return "default";
    case KeyboardType::ASCIICapable:
      return "ascii";
    case KeyboardType::NumbersAndPunctuation:
      return "numbersAndPunctuation";
    case KeyboardType::URL:
      return "url";
    case KeyboardType::NumberPad:
      return "numberPad";
    case KeyboardType::PhonePad:
      return "phonePad";
    case KeyboardType::NamePhonePad:
      return "namePhonePad";
    case KeyboardType::EmailAddress:
      return "email";
    case KeyboardType::DecimalPad:
      return "decimalPad";
    case KeyboardType::Twitter:
      return "twitter";
    case KeyboardType::WebSearch:
      return "webSearch";
  }
  return "default";
}

// Inverts keyboardName by trying each value from 0 up to WebSearch, so the names are kept in one
// place. A type added after WebSearch would not be found unless the bound moves too.
std::optional<KeyboardType> keyboardTypeNamed(const std::string& name) {
  for (int i = 0; i <= static_cast<int>(KeyboardType::WebSearch); ++i) {
    auto t = static_cast<KeyboardType>(i);
    if (name == keyboardName(t)) return t;
  }
  return std::nullopt;
}

// One table serves both directions: returnKeyNamed looks up by name, returnKeyTypeName scans by
// value. Being static, it also keeps alive the strings whose c_str() the latter returns.
const std::map<std::string, ReturnKeyType>& returnKeyNames() {
  static const std::map<std::string, ReturnKeyType> names = {{"default", ReturnKeyType::Default},
                                                             {"go", ReturnKeyType::Go},
                                                             {"google", ReturnKeyType::Google},
                                                             {"join", ReturnKeyType::Join},
                                                             {"next", ReturnKeyType::Next},
                                                             {"route", ReturnKeyType::Route},
                                                             {"search", ReturnKeyType::Search},
                                                             {"send", ReturnKeyType::Send},
                                                             {"yahoo", ReturnKeyType::Yahoo},
                                                             {"done", ReturnKeyType::Done},
                                                             {"emergencyCall", ReturnKeyType::EmergencyCall},
                                                             {"continue", ReturnKeyType::Continue}};
  return names;
}

std::optional<ReturnKeyType> returnKeyNamed(const std::string& name) {
  auto it = returnKeyNames().find(name);
  if (it == returnKeyNames().end()) return std::nullopt;
  return it->second;
}

}  // namespace

const char* editActionName(EditAction action) {
  switch (action) {
    case EditAction::Cut:
      return "cut";
    case EditAction::Copy:
      return "copy";
    case EditAction::Paste:
      return "paste";
    case EditAction::Select:
      return "select";
    case EditAction::SelectAll:
      return "selectAll";
    case EditAction::Delete:
      return "delete";
  }
  return "";
}

const char* TextField::keyboardTypeName(KeyboardType type) { return keyboardName(type); }

const char* TextField::returnKeyTypeName(ReturnKeyType type) {
  // Must bind by reference: with a copy, the returned pointer would refer to a string destroyed at
  // the end of the iteration.
  for (const auto& [name, t] : returnKeyNames())
    if (t == type) return name.c_str();
  return "default";
}

// Splits UTF-8 into one string per code point, taking the byte count from the lead byte's high
// bits: 0xC3 >> 5 is 6, so two bytes; 0xF0 >> 3 is 0x1E, so four. A byte that is no valid lead
// counts as one, so the loop always advances.
std::vector<std::string> TextField::keyPresses(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // A sequence cut short at the end of the text yields the bytes that are left.
    n = std::min(n, text.size() - i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

TextField::TextField() = default;
TextField::TextField(Rect frame) : Control(frame) {}

// Replaces the text without asking the delegate or sending change events. The marked range is
// dropped because it described the old text, and the caret goes to the end.
void TextField::setText(const std::string& text) {
  text_ = text;
  marked_.reset();
  selection_ = {Utf16::length(text_), 0};
  setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
  // The plain string is taken before the move empties the argument. Passing no value clears the
  // attributed version and leaves the plain placeholder as it was.
  if (placeholder) placeholder_ = placeholder->string();
  attributedPlaceholder_ = std::move(placeholder);
}

void TextField::setSelectedRange(TextRange range) {
  std::size_t len = Utf16::length(text_);
  range.location = std::min(range.location, len);
  // Location is limited first, so this subtraction can't wrap below zero. With five units of text,
  // {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}.
  range.length = std::min(range.length, len - range.location);
  selection_ = range;
}

bool TextField::canBecomeFirstResponder() {
  if (!isEnabled()) return false;
  // Holds a reference for the length of the call, since the delegate may release the last other
  // one. The field must therefore already be owned by a shared_ptr; the other methods that take
  // self rely on the same.
  auto self = shared_from_this();
  auto d = delegate();
  return !d || d->textFieldShouldBeginEditing(*this);
}

bool TextField::canResignFirstResponder() {
  auto self = shared_from_this();
  auto d = delegate();
  return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::didBecomeFirstResponder() {
  auto self = shared_from_this();
  editing_ = true;
  // Clearing comes before the caret is computed, so an emptied field starts with its caret at 0.
  if (clearsOnBeginEditing_) text_.clear();
  selection_ = {Utf16::length(text_), 0};
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(kControlEventEditingDidBegin);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidBeginEditingNotification, this);
  // Checked again because the delegate, an action or an observer above may already have made the
  // field resign; the keyboard must not open for it then.
  if (isFirstResponder()) Keyboard::shared().inputBegan(*this);
}

void TextField::didResignFirstResponder() {
  auto self = shared_from_this();
  editing_ = false;
  // Ends composition by forgetting the range; the characters it covered stay in the text as
  // ordinary input.
  marked_.reset();
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(kControlEventEditingDidEnd);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidEndEditingNotification, this);
  Keyboard::shared().inputEnded();
}

bool TextField::takesKeys() const { return isFirstResponder() && Keyboard::shared().takesKeysFor(*this); }

// Returns false, with the text untouched, if the field is disabled or the delegate refuses.
// Otherwise the caret lands after the replacement: in "hello", replacing {1, 3} with "a" gives
// "hao" and a caret at 2. The marked range isn't touched here, so callers have to reset or adjust
// it.
bool TextField::replace(TextRange range, const std::string& replacement) {
  if (!isEnabled()) return false;
  auto self = shared_from_this();
  if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRange(*this, range, replacement)) return false;
  text_ = Utf16::replaceRange(text_, range.location, range.length, replacement);
  // The two limits keep the caret inside the new text even if the range began past its end.
  selection_ = {std::min(range.location, Utf16::length(text_)) + Utf16::length(replacement), 0};
  selection_.location = std::min(selection_.location, Utf16::length(text_));
  sendActionsForControlEvents(kControlEventEditingChanged);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
  return true;
}

bool TextField::insertText(const std::string& key) {
  if (!takesKeys() || key.empty()) return false;
  // Text being composed takes precedence over the selection, so the final key replaces it. The
  // mark is gone even if the delegate then refuses the change.
  TextRange range = marked_ ? *marked_ : selection_;
  marked_.reset();
  return replace(range, key);
}

// Each call replaces the previous composition. With the caret at 2, "ka" marks {2, 2}; a following
// "kan" replaces those two units and marks {2, 3}. A refusal keeps the old mark, and empty text
// removes the composition and leaves no mark.
bool TextField::setMarkedText(const std::string& text) {
  if (!takesKeys()) return false;
  TextRange range = marked_ ? *marked_ : selection_;
  if (!replace(range, text)) return false;
  std::size_t start = std::min(range.location, Utf16::length(text_));
  marked_ = TextRange{start, Utf16::length(text)};
  if (marked_->length == 0) marked_.reset();
  return true;
}

// A secure field refuses the actions that would copy or select its text but still accepts a paste.
// Select needs a bare caret, and SelectAll is withheld once everything is selected.
bool TextField::canPerformAction(EditAction action) {
  std::size_t length = Utf16::length(text_);
  switch (action) {
    case EditAction::Paste:
      return true;
    case EditAction::Cut:
    case EditAction::Copy:
      return !secure_ && selection_.length > 0;
    case EditAction::Select:
      return !secure_ && length > 0 && selection_.length == 0;
    case EditAction::SelectAll:
      return !secure_ && length > 0 && selection_.length < length;
    case EditAction::Delete:
      return false;
  }
  return false;
}

std::vector<EditAction> TextField::editMenuActions() {
  std::vector<EditAction> offered;
  if (!isFirstResponder()) return offered;
  auto self = shared_from_this();
  // The order of this list is the order in which the actions are offered.
  for (auto a : {EditAction::Cut, EditAction::Copy, EditAction::Paste, EditAction::Select, EditAction::SelectAll})
    if (canPerformAction(a)) offered.push_back(a);
  return offered;
}

bool TextField::paste(const std::string& text) {
  if (!takesKeys() || text.empty() || !canPerformAction(EditAction::Paste)) return false;
  marked_.reset();
  // The pasted text goes in as one replacement, so the delegate is asked once for the whole of it.
  // It replaces the selection, not the text that was being composed.
  return replace(selection_, text);
}

bool TextField::selectAll() {
  if (!takesKeys() || !canPerformAction(EditAction::SelectAll)) return false;
  selection_ = {0, Utf16::length(text_)};
  return true;
}

void TextField::reloadInputViews() {
  if (isFirstResponder()) Keyboard::shared().inputReloaded(*this);
}

bool TextField::deleteBackward() {
  if (!takesKeys()) return false;
  TextRange range = selection_;
  if (range.length == 0) {
    // Nothing lies before the caret, so the delegate isn't asked.
    if (range.location == 0) return false;
    // The character before the caret: one code point (two units for a surrogate pair).
    auto keys = keyPresses(Utf16::substringTo(text_, range.location));
    // For "a" followed by an emoji outside the basic plane the caret is at 3; the last code point
    // measures two units, so the range becomes {1, 2} and the pair is never split.
    std::size_t units = keys.empty() ? 1 : Utf16::length(keys.back());
    range = {range.location - units, units};
  }
  // Copied before replace runs, because its callbacks may call setText, which clears the mark.
  // With {2, 3} marked and the caret at 5, one deletion removes {4, 1} and leaves {2, 2} marked.
  auto marked = marked_;
  if (!replace(range, "")) return false;
  // Deleting inside marked text shortens it.
  if (marked && marked->length > range.length && range.location >= marked->location)
    marked_ = TextRange{marked->location, marked->length - range.length};
  else
    marked_.reset();
  return true;
}

bool TextField::pressReturn() {
  if (!takesKeys()) return false;
  auto self = shared_from_this();
  bool should = true;
  if (auto d = delegate()) should = d->textFieldShouldReturn(*this);
  if (!should) return false;
  // The field gives up first responder status here only if a target is registered for this event.
  // Without one it keeps the focus and still returns true, unless the delegate refused.
  if (hasActionsForControlEvents(kControlEventEditingDidEndOnExit)) {
    sendActionsForControlEvents(kControlEventEditingDidEndOnExit);
    resignFirstResponder();
  }
  return true;
}

// Works without the focus, unlike the key-driven edits. The delegate is asked whether to clear,
// not about a range of characters, and targets and observers then hear of an ordinary text change.
bool TextField::tapClearButton() {
  auto self = shared_from_this();
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  text_.clear();
  selection_ = {};
  sendActionsForControlEvents(kControlEventEditingChanged);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
  return true;
}

void TextField::touchesEnded(const Touch& touch) {
  if (!isEnabled()) return;
  Control::touchesEnded(touch);
  // Tested after the base class has handled the touch, so a field that has gained focus by then
  // doesn't ask for it again.
  if (!isFirstResponder()) becomeFirstResponder();
}

std::string TextField::displayedText() const { return secure_ ? dots(Utf16::length(text_)) : text_; }

std::string TextField::accessibilityValue() const {
  // A value set for an open field is read out; a secure field only ever reads as dots.
  if (!secure_ && !View::accessibilityValue().empty()) return View::accessibilityValue();
  // An empty field reads its placeholder, even when secure, as there is nothing to hide.
  if (text_.empty()) return placeholder_;
  return displayedText();
}

std::string TextField::accessibilityLabel() const {
  // A secure field's text never becomes its label, whoever set it.
  if (auto& l = explicitAccessibilityLabel(); l && !(secure_ && !text_.empty() && *l == text_)) return *l;
  return placeholder_;
}

// Keys that are absent leave the current values alone. An unknown keyboard or return key name is
// reported through the context and also changes nothing.
void TextField::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  Control::applyLayoutProperties(node, context);
  using C = LayoutContext;
  if (auto v = C::string(node, "text")) setText(*v);
  if (auto v = C::string(node, "placeholder")) setPlaceholder(*v);
  if (auto v = C::font(node, "font")) setFont(*v);
  if (auto v = C::color(node, "textColor")) setTextColor(*v);
  if (auto v = C::boolean(node, "secureTextEntry")) setSecureTextEntry(*v);
  if (auto v = C::string(node, "keyboardType")) {
    if (auto t = keyboardTypeNamed(*v))
      setKeyboardType(*t);
    else
      context.warn("unknown keyboard type " + *v);
  }
  if (auto v = C::string(node, "returnKeyType")) {
    if (auto t = returnKeyNamed(*v))
      setReturnKeyType(*t);
    else
      context.warn("unknown return key type " + *v);
  }
  if (auto v = C::number(node, "autocapitalizationType"))
    setAutocapitalizationType(static_cast<AutocapitalizationType>(static_cast<int>(*v)));
  if (auto v = C::number(node, "autocorrectionType"))
    setAutocorrectionType(static_cast<AutocorrectionType>(static_cast<int>(*v)));
  if (auto v = C::number(node, "borderStyle")) setBorderStyle(static_cast<TextBorderStyle>(static_cast<int>(*v)));
  if (auto v = C::number(node, "clearButtonMode"))
    setClearButtonMode(static_cast<TextFieldViewMode>(static_cast<int>(*v)));
  if (auto v = C::number(node, "textAlignment")) setTextAlignment(static_cast<TextAlignment>(static_cast<int>(*v)));
  // Only the word "owner" connects a delegate. The cast yields null if the owner doesn't implement
  // TextFieldDelegate, and the field then has none.
  if (C::string(node, "delegate").value_or("") == "owner")
    setDelegate(std::dynamic_pointer_cast<TextFieldDelegate>(context.owner));
}

void TextField::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  // Uses displayedText, so a secure field's characters reach the dump as dots.
  if (!text_.empty())
    out.push_back("\"" + displayedText() + "\"");
  else
    out.push_back("placeholder=\"" + placeholder_ + "\"");
  describeInputState(out);
}

// Default keyboard and return key types are left out to keep the dump short. Positions are in
// UTF-16 units, written as location+length: "selection=2+3" covers units 2 to 4, while an empty
// selection is printed as "caret=2".
void TextField::describeInputState(std::vector<std::string>& out) const {
  if (secure_) out.push_back("secure");
  if (keyboardType_ != KeyboardType::Default) out.push_back(std::string("keyboard=") + keyboardName(keyboardType_));
  if (returnKeyType_ != ReturnKeyType::Default)
    out.push_back(std::string("return=") + returnKeyTypeName(returnKeyType_));
  if (!isEnabled()) out.push_back("disabled");
  if (!isUserInteractionEnabled()) out.push_back("read-only");
  if (isFirstResponder()) {
    out.push_back("first-responder");
    if (selection_.length == 0)
      out.push_back("caret=" + std::to_string(selection_.location));
    else
      out.push_back("selection=" + std::to_string(selection_.location) + "+" + std::to_string(selection_.length));
    if (marked_) out.push_back("marked=" + std::to_string(marked_->location) + "+" + std::to_string(marked_->length));
  }
}

}  // namespace quor::platform
