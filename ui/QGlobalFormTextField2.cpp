/*
 * A one-line form text field with a floating title that gives way to an error message, built
 * around a platform text field loaded from a layout. Load the layout first, then run one of the
 * set-up methods; the rule, formatter, keyboard and capitalization can come from functions of the
 * country. Typed text passes through the formatter into textFieldText_, and from there the
 * validation rule updates the label, the icon and the verified and maximum-reached values. The
 * state is 0 for an untouched field, 1 during an edit and 2 after one, and it decides when an
 * empty field may complain. A country change rebuilds the country-dependent parts and lays the
 * value out again.
 */
#include "ui/QGlobalFormTextField2.h"

#include "platform/base/Utf16.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutLoader.h"
#include "records/QLocale.h"
#include "text/QLocalizedString.h"
#include "text/SDKBundle.h"
#include "ui/QContactBookKeyboardBar.h"
#include "ui/QFontManager.h"
#include "ui/QFormFieldDump.h"
#include "ui/QFormStyle.h"

namespace quor {

namespace {

// The address tables: "quor.address.<country>".
constexpr const char* kAddressTablePrefix = "quor.address.";

// Translates a key in a language, in the bundle's language tables.
std::string translatedInLanguage(const std::string& key, const std::shared_ptr<QLocale>& locale) {
  // Without a locale no language is named in the lookup. The key itself goes in as the comment
  // argument too.
  return QLocalizedString::localizedStringForKeyDefaultValueCountryCodeInBundleCommentsInLanguage(
      key, std::nullopt, std::nullopt, SDKBundle::sdkBundle(), key, locale ? locale->languageCode : std::nullopt);
}

}  // namespace

QGlobalFormTextField2::QGlobalFormTextField2() = default;

QGlobalFormTextField2::~QGlobalFormTextField2() = default;

// Instances have to be owned by a shared_ptr, because loading, set-up and the editing callbacks
// call shared_from_this().
std::shared_ptr<QGlobalFormTextField2> QGlobalFormTextField2::create() { return create<QGlobalFormTextField2>(); }

// The names are matched against the layout as strings, so they must change together with it. The
// borders, clear button and error icon may stay unbound, and the code tests them for null before
// use; the text field and the label get substitutes in loadFromLayout.
void QGlobalFormTextField2::bindLayout(platform::LayoutBinder& binder) {
  binder.outlet("textField", textField_);
  binder.outlet("errorOrTitleLabel", errorOrTitleLabel_);
  binder.outlet("headerBorderView", headerBorderView_);
  binder.outlet("footerBorderView", footerBorderView_);
  binder.outlet("clearButton", clearButton_);
  binder.outlet("errorIconImageView", errorIconImageView_);
  binder.outlet("focusTapGestureRecognizer", focusTapGestureRecognizer_);
  binder.outlet("leadingSpaceForTextField", leadingSpaceForTextField_);
  binder.outlet("trailingSpaceForAddClearErrorImage", trailingSpaceForAddClearErrorImage_);
  binder.action("viewTapped", [this] { viewTapped(); });
  binder.action("clearButtonTapper", [this] { clearButtonTapper(); });
}

void QGlobalFormTextField2::awakeFromLayout() {
  // Placed in a screen's layout: the field fills in its own contents, at its own size.
  loadFromLayout(true);
}

// Must run before any set-up or value call, since those use textField_ and errorOrTitleLabel_
// without a null check. With fitToField the set-up is left to a later set-up call; otherwise
// setupView runs at the end.
void QGlobalFormTextField2::loadFromLayout(bool fitToField) {
  if (loaded_) return;
  // Set before the loader is handed this object, so that a nested or repeated call returns at once
  // and the contents are not added twice.
  loaded_ = true;
  auto self = std::static_pointer_cast<QGlobalFormTextField2>(shared_from_this());
  auto loaded = platform::LayoutLoader::loadLayout("QGlobalFormTextField2", self);
  if (loaded && !loaded->topLevelViews.empty()) viewFromXib_ = loaded->topLevelViews.front();
  if (!viewFromXib_) viewFromXib_ = std::make_shared<platform::View>();
  // A layout without some parts still gives a working field.
  if (!textField_) {
    textField_ = std::make_shared<platform::TextField>();
    viewFromXib_->addSubview(textField_);
  }
  if (!errorOrTitleLabel_) {
    errorOrTitleLabel_ = std::make_shared<platform::Label>();
    viewFromXib_->addSubview(errorOrTitleLabel_);
  }
  // The two modes size in opposite directions. For a field of 300 by 44 and a layout view of 320
  // by 50, fitToField shrinks the layout view to 300 by 44; without it the field itself becomes
  // 320 by 50 at the origin.
  platform::Rect content = viewFromXib_->frame();
  if (fitToField) {
    viewFromXib_->setFrame({content.x(), content.y(), bounds().width(), bounds().height()});
    if (footerBorderView_) footerBorderView_->setHidden(false);
  } else {
    setFrame({0, 0, content.width(), content.height()});
  }
  addSubview(viewFromXib_);
  customSupressErrorShowing_ = false;
  if (!fitToField) setupView();
}

// Without a locale this is country 0, and that is the value the rule, formatter and keyboard
// functions then receive.
QCountryEnum QGlobalFormTextField2::currentCountry() const {
  return static_cast<QCountryEnum>(locale_ ? locale_->countryEnum : 0);
}

// ---------------------------------------------------------------- set-up

namespace {

// What the rule set-ups hand on to the general one: no keyboard function and, unless they name
// one, no mask factory.
QGlobalFormTextField2::SetUpArguments handedOn(const QGlobalFormTextField2::SetUpArguments& a, bool withMask) {
  // Works on a copy, so the caller's arguments stay as they were.
  QGlobalFormTextField2::SetUpArguments rest = a;
  rest.keyboardTypeFunction = nullptr;
  if (!withMask) rest.formatterStringFactory = nullptr;
  return rest;
}

}  // namespace

void QGlobalFormTextField2::setUpWithValidationRule(const SetUpArguments& a) {
  // The rule arrives ready made and is stored directly, not through masterValidationRule_.
  validationRule_ = a.validationRule;
  setUpWithPostProcessing(handedOn(a, false));
}

// Stores the factory without calling it. updateWithNewCountry makes the rule from it, so the
// country has to be supplied after this set-up.
void QGlobalFormTextField2::setUpWithValidationRuleFactory(const SetUpArguments& a) {
  masterValidationRule_ = a.validationRuleFactory;
  setUpWithPostProcessing(handedOn(a, false));
}

void QGlobalFormTextField2::setUpWithValidationRuleFactoryAndFormatterStringFactory(const SetUpArguments& a) {
  masterValidationRule_ = a.validationRuleFactory;
  setUpWithPostProcessing(handedOn(a, true));
}

// Unlike the plain factory set-up, this one makes the rule at once for the current country. The
// keyboard starts as Default, and the function is kept for updateWithNewCountry to call.
void QGlobalFormTextField2::setUpWithValidationRuleFactoryAndKeyboardTypeFunction(const SetUpArguments& a) {
  masterValidationRule_ = a.validationRuleFactory;
  validationRule_ = masterValidationRule_ ? masterValidationRule_(currentCountry()) : nullptr;
  SetUpArguments rest = a;
  rest.keyboardType = platform::KeyboardType::Default;
  rest.formatterStringFactory = nullptr;
  setUpWithPostProcessing(rest);
}

// Builds the rule, formatter and keyboard for the current country straight away and keeps their
// functions, so that updateWithNewCountry can build them again. A missing function gives no rule,
// no formatter or the default keyboard.
void QGlobalFormTextField2::setUpWithValidationRuleFactoryKeyboardTypeFunctionAndFormatterFunction(
    const SetUpArguments& a) {
  QCountryEnum country = currentCountry();
  masterValidationRule_ = a.validationRuleFactory;
  validationRule_ = masterValidationRule_ ? masterValidationRule_(country) : nullptr;
  formatterFunction_ = a.formatterFunction;
  formatter_ = formatterFunction_ ? formatterFunction_(country) : nullptr;
  keyboardFunction_ = a.keyboardTypeFunction;
  postProcessing_ = a.postProcessing;
  finishSetUp(
      a, {keyboardFunction_ ? keyboardFunction_(country) : platform::KeyboardType::Default, a.autoCaptalizationType});
}

void QGlobalFormTextField2::setUpWithValidationRuleFactoryFormatterFunctionAndAutoCaptalizationFunction(
    const SetUpArguments& a) {
  QCountryEnum country = currentCountry();
  masterValidationRule_ = a.validationRuleFactory;
  formatterFunction_ = a.formatterFunction;
  // Without a formatter function the formatter already in place stays. Without a capitalization
  // function, the call below falls back to AllCharacters.
  if (formatterFunction_) formatter_ = formatterFunction_(country);
  autocapFunction_ = a.autoCaptalizationFunction;
  postProcessing_ = a.postProcessing;
  finishSetUp(a, {a.keyboardType,
                  autocapFunction_ ? autocapFunction_(country) : platform::AutocapitalizationType::AllCharacters});
}

void QGlobalFormTextField2::setUpWithValidationRuleFactoryAndAutoCaptalizationFunction(const SetUpArguments& a) {
  masterValidationRule_ = a.validationRuleFactory;
  formatter_ = a.formatter;
  autocapFunction_ = a.autoCaptalizationFunction;
  postProcessing_ = a.postProcessing;
  finishSetUp(a, {a.keyboardType, autocapFunction_ ? autocapFunction_(currentCountry())
                                                   : platform::AutocapitalizationType::AllCharacters});
}

// The mask string is not fetched here: the factory is stored, and updateWithNewCountry applies its
// result to the formatter.
void QGlobalFormTextField2::setUpWithValidationRuleFactoryFormatterFunctionAndFormatterStringFactory(
    const SetUpArguments& a) {
  masterValidationRule_ = a.validationRuleFactory;
  formatterFunction_ = a.formatterFunction;
  formatter_ = formatterFunction_ ? formatterFunction_(currentCountry()) : nullptr;
  formatterFactory_ = a.formatterStringFactory;
  keyboardFunction_ = nullptr;
  // The answer is cleaned by the formatter's own unformat function, and the caller's
  // postProcessing is not used. Without a formatter, getAnswer returns the text as it stands.
  postProcessing_ = formatter_ ? formatter_->unformatFunction() : nullptr;
  finishSetUp(a, {a.keyboardType, a.autoCaptalizationType, false});
}

// The formatter is a fixed object here. Clearing formatterFunction_ makes a country change keep
// that object and replace just its mask string, if a mask factory was given.
void QGlobalFormTextField2::setUpWithPostProcessing(const SetUpArguments& a) {
  postProcessing_ = a.postProcessing;
  formatter_ = a.formatter;
  formatterFunction_ = nullptr;
  formatterFactory_ = a.formatterStringFactory;
  keyboardFunction_ = a.keyboardTypeFunction;
  finishSetUp(a, {a.keyboardType, a.autoCaptalizationType});
}

// The common end of the set-ups, and its order matters. The placeholder goes first because
// setIsSecureField asks whether it is showing, and setupView comes after the secure flag and the
// hint key because it reads both.
void QGlobalFormTextField2::finishSetUp(const SetUpArguments& a, const Applied& applied) {
  setTextFieldPlaceholder(a.placeHolderString);
  setIsSecureField(a.secretField);
  textField_->setKeyboardType(applied.keyboardType);
  textField_->setReturnKeyType(a.returnKeyType);
  textField_->setUserInteractionEnabled(a.editable);
  textField_->setAutocapitalizationType(applied.autocapitalization);
  accessibilityHintKey_ = a.accessibilityHint;
  setupView();
  if (applied.redraw) setNeedsDisplay();
}

// Safe to repeat as far as the target goes, but it also resets the error suppression and derives
// the state anew from the current text.
void QGlobalFormTextField2::setupView() {
  auto self = std::static_pointer_cast<QGlobalFormTextField2>(shared_from_this());
  textField_->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
  // A secure field's value never becomes its spoken label.
  textField_->setAccessibilityLabel(isSecureField_ ? translatedPlaceHolder_ : textFieldText_);
  textField_->setAccessibilityHint(
      accessibilityHintKey_.empty() ? translatedPlaceHolder_ : translatedInLanguage(accessibilityHintKey_, locale_));
  if (clearButton_) {
    clearButton_->setAccessibilityLabel(translatedInLanguage("Clear", locale_));
    clearButton_->setAccessibilityHint(translatedInLanguage("Double tap to clear the text.", locale_));
  }
  textField_->setFont(QFontManager::SDKFont(14));
  textField_->setTextColor(QFormStyle::valueTextColor());
  errorOrTitleLabel_->setFont(QFontManager::SDKFont(11));
  errorOrTitleLabel_->setTextColor(QFormStyle::titleTextColor());
  if (headerBorderView_) headerBorderView_->setBackgroundColor(QFormStyle::borderColor());
  if (footerBorderView_) footerBorderView_->setBackgroundColor(QFormStyle::borderColor());
  supressErrorShowing_ = false;
  // A field that already holds text counts as edited (2), so emptying it later runs the rule. An
  // empty one starts untouched (0) and stays quiet.
  state_.set(textFieldText_.empty() ? 0 : 2);
  // One registration however often the set-up runs.
  textField_->removeTarget(this, platform::kControlEventEditingChanged);
  // The text field belongs to this object and keeps the handler, so a strong pointer in it would
  // form a cycle and neither would be released.
  std::weak_ptr<QGlobalFormTextField2> weak = self;
  textField_->addTarget(
      this,
      [weak](platform::Control&) {
        if (auto field = weak.lock()) field->editingChanged();
      },
      platform::kControlEventEditingChanged, "editingChanged");
}

// ---------------------------------------------------------------- value and validation

void QGlobalFormTextField2::setTextFieldText(const std::string& text) {
  textFieldText_ = text;
  // Typing arrives here with the text already in the input, so the input is not rewritten. The
  // flag is tested as well because a value can equal the placeholder: with "City" showing as
  // placeholder and "City" as the new value, the texts match but the colour and title still have
  // to change.
  if (showsPlaceholder_ || textField_->storedText() != text) setTextFieldToRealValue(text);
  // Empty text in an untouched field skips validation; in state 1 or 2 it is checked like any
  // other value.
  if (!text.empty() || state() != 0) {
    revalidate();
    return;
  }
  // A field being edited keeps showing its (empty) value: a placeholder drawn into it would be
  // typed after or taken for the value when the edit ends.
  if (!textField_->isEditing()) setTextFieldToPlaceholder();
  errorOrTitleLabel_->setText("");
}

// Gives the value for use outside the field, for instance without mask literals when the
// post-processing is a formatter's unformat function. The stored text is not changed.
std::string QGlobalFormTextField2::getAnswer() const {
  return postProcessing_ ? postProcessing_(textFieldText_) : textFieldText_;
}

void QGlobalFormTextField2::reset() {
  // Must precede setTextFieldText: with the state still 1 or 2, the empty text would be validated
  // and a required field could show an error.
  state_.set(0);
  setTextFieldText("");
  verified_.set(false);
  // Untouched again: nothing to complain about until the customer edits it.
  setErrorIconVisible(false);
}

void QGlobalFormTextField2::observeKeyPathOfObject(const KeyPathReader& object) {
  if (observedKeyPath_.empty() || !object) return;
  // A missing value is read as empty, so it clears the field. The value is formatted before it is
  // stored, as it is when an edit ends.
  std::string value = object(observedKeyPath_).value_or("");
  if (formatter_) formatter_->processedWithAllRequirement(value, false);
  setTextFieldText(value);
}

// An optional empty field passes without asking the rule, and so does a field with no rule.
// Returns the error text, or an empty string for a valid value.
std::string QGlobalFormTextField2::runValidationRule() {
  if (!validationRule_ || (isOptional() && textFieldText_.empty()))
    errorString_.reset();
  else
    errorString_ = validationRule_(textFieldText_);
  // Suppression affects the label alone. errorString_ and verified_ are still updated, so a form
  // can see that a field is invalid before the customer does.
  if (!supressErrorShowing_ && !customSupressErrorShowing_) setErrorOrTitleLabelToRealValue(errorString_);
  verified_.set(errorString_.value_or("").empty());
  return errorString_.value_or("");
}

// Besides the verdict, works out whether the value is complete with the caret at its end. Without
// a rule it returns at once and leaves maximumReached_ as it was.
void QGlobalFormTextField2::revalidate() {
  if (!validationRule_) return;
  bool valid = runValidationRule().empty();
  bool reached = false;
  if (valid && formatter_) {
    std::size_t length = platform::Utf16::length(textFieldText_);
    const auto& mask = formatter_->formatString();
    if (mask && !mask->empty()) {
      // For a mask of 14 units, a valid text of 14 units with the caret at 14 and nothing selected
      // counts as reached. With the caret at 5 it does not, since the customer is correcting
      // something in the middle.
      reached = length == platform::Utf16::length(*mask) && cursorPositionAtEnd(*mask);
    } else {
      // Compared as signed numbers, so a negative maximum length matches no text.
      reached = static_cast<std::int64_t>(length) == formatter_->maxLength() &&
                cursorPositionReachedMaxLength(formatter_->maxLength());
    }
  }
  if (reached)
    maximumReached_.set(true);
  else if (maximumReached_.get())
    maximumReached_.set(false);
}

// A suppressed error is treated as no error, and the label falls back to the title or to nothing.
void QGlobalFormTextField2::setErrorOrTitleLabelToRealValue(const std::optional<std::string>& error) {
  bool suppressed = supressErrorShowing_ || customSupressErrorShowing_;
  if (error && !error->empty() && !suppressed) {
    errorOrTitleLabel_->setText(translatedString(*error));
    errorOrTitleLabel_->setFont(QFontManager::SDKFont(11));
    errorOrTitleLabel_->setTextColor(QFormStyle::errorTextColor());
    labelShowsError_ = true;
    // During an edit the message alone appears; the icon waits until the edit is over.
    if (!textField_->isEditing()) setErrorIconVisible(true);
    return;
  }
  // The placeholder and the title are the same words, so the label is emptied to avoid showing
  // them twice.
  if (showsPlaceholder_) {
    errorOrTitleLabel_->setText("");
    labelShowsError_ = false;
    return;
  }
  showTitleInLabel();
}

void QGlobalFormTextField2::showTitleInLabel() {
  errorOrTitleLabel_->setText(translatedPlaceHolder_);
  errorOrTitleLabel_->setFont(QFontManager::SDKBoldFont(11));
  errorOrTitleLabel_->setTextColor(QFormStyle::titleTextColor());
  labelShowsError_ = false;
  setErrorIconVisible(false);
}

void QGlobalFormTextField2::setTextFieldToRealValue(const std::string& value) {
  // Cleared first, because setErrorOrTitleLabelToRealValue at the end reads it to choose between
  // the title and an empty label.
  showsPlaceholder_ = false;
  textField_->setText(value);
  textField_->setFont(QFontManager::SDKFont(14));
  textField_->setTextColor(QFormStyle::valueTextColor());
  textField_->setSecureTextEntry(isSecureField_);
  setErrorOrTitleLabelToRealValue(errorString_);
}

void QGlobalFormTextField2::setTextFieldToPlaceholder() {
  // The flag has to change together with the text: it is how the rest of the code tells a drawn
  // placeholder from a typed value.
  showsPlaceholder_ = true;
  textField_->setText(translatedPlaceHolder_);
  textField_->setFont(QFontManager::SDKFont(14));
  textField_->setTextColor(QFormStyle::placeholderTextColor());
  // Secure entry goes off so that the placeholder stays readable; setTextFieldToRealValue turns it
  // on again for a secure field.
  textField_->setSecureTextEntry(false);
}

void QGlobalFormTextField2::setErrorIconVisible(bool visible) {
  if (errorIconImageView_) errorIconImageView_->setHidden(!visible);
}

void QGlobalFormTextField2::setClearButtonVisible(bool visible) {
  if (clearButton_) clearButton_->setHidden(!visible);
}

void QGlobalFormTextField2::setIsSecureField(bool secure) {
  isSecureField_ = secure;
  // While the placeholder is showing it must not be hidden as if it were a secret.
  textField_->setSecureTextEntry(secure && !showsPlaceholder_);
  if (!textFieldText_.empty()) textField_->becomeFirstResponder();
}

void QGlobalFormTextField2::setTextFieldPlaceholder(const std::string& key) {
  textFieldPlaceholder_ = key;
  translatedPlaceHolder_ = translatedString(key);
  // An empty field at rest shows its (new) placeholder.
  if (textFieldText_.empty() && !textField_->isFirstResponder()) setTextFieldToPlaceholder();
}

// Positions and lengths are in UTF-16 units, not bytes or characters: an emoji outside the basic
// plane counts as 2.
bool QGlobalFormTextField2::cursorPositionAtEnd(const std::string& text) const {
  return cursorLocation_.location == platform::Utf16::length(text) && cursorLocation_.length == 0;
}

bool QGlobalFormTextField2::cursorPositionReachedMaxLength(std::int64_t length) const {
  return length >= 0 && cursorLocation_.length == 0 && cursorLocation_.location == static_cast<std::size_t>(length);
}

// ---------------------------------------------------------------- focus and actions

void QGlobalFormTextField2::startEditing() { textField_->becomeFirstResponder(); }

void QGlobalFormTextField2::stopEditing() { textField_->resignFirstResponder(); }

void QGlobalFormTextField2::viewTapped() {
  if (!textField_->isFirstResponder()) textField_->becomeFirstResponder();
}

void QGlobalFormTextField2::clearButtonTapper() {
  setTextFieldText("");
  setClearButtonVisible(false);
}

void QGlobalFormTextField2::setUpKeyboardBar(const std::shared_ptr<platform::Toolbar>& toolbar) {
  // Other toolbars are remembered in keyboardBar_ but not attached above the keyboard.
  if (std::dynamic_pointer_cast<QContactBookKeyboardBar>(toolbar)) textField_->setInputAccessoryView(toolbar);
  keyboardBar_ = toolbar;
}

void QGlobalFormTextField2::hideTopBorderView() {
  if (headerBorderView_) headerBorderView_->setHidden(true);
}

void QGlobalFormTextField2::editingChanged() {
  setClearButtonVisible(!textField_->storedText().empty());
  // The caret has to be stored before setTextFieldText, because revalidate compares it with the
  // end of the text.
  cursorLocation_ = textField_->selectedRange();
  setTextFieldText(textField_->storedText());
}

// ---------------------------------------------------------------- text input delegate

void QGlobalFormTextField2::textFieldDidBeginEditing(platform::TextField&) {
  // Holds the field for the length of the callback.
  auto keep = shared_from_this();
  // The tap recognizer is taken off its view for the duration of the edit. The outlet is a weak
  // reference, so detachedTapRecognizer_ keeps the recognizer alive until textFieldDidEndEditing
  // puts it back.
  if (auto recognizer = focusTapGestureRecognizer_.lock()) {
    if (auto owner = recognizer->view()) {
      tapRecognizerView_ = owner;
      detachedTapRecognizer_ = recognizer;
      owner->removeGestureRecognizer(recognizer);
    }
  }
  // Has to be read before the state becomes 1. A first edit hides errors until it ends, whereas a
  // return to an edited field (state 2) shows them while typing.
  if (state() == 0) supressErrorShowing_ = true;
  state_.set(1);
  // Takes the placeholder out of the input so that typing starts from empty text, and moves its
  // words up into the label unless something is already there.
  if (textFieldText_.empty()) {
    setTextFieldToRealValue("");
    if (errorOrTitleLabel_->text().empty()) showTitleInLabel();
  }
  if (!textField_->storedText().empty()) setClearButtonVisible(true);
  if (errorOrTitleLabel_->text() == translatedPlaceHolder_) errorOrTitleLabel_->setFont(QFontManager::SDKBoldFont(11));
  if (footerBorderView_) footerBorderView_->setBackgroundColor(QFormStyle::focusBorderColor());
  if (auto parent = superview()) parent->bringSubviewToFront(keep);
  setErrorIconVisible(false);
}

bool QGlobalFormTextField2::textFieldShouldChangeCharactersInRange(platform::TextField& textField,
                                                                   platform::TextRange range,
                                                                   const std::string& replacement) {
  // The keyboard's double-space shortcut.
  if (replacement == ". ") return false;
  // Returning true lets the input make the change itself. Returning false means that the change
  // was refused or has been made here.
  if (!formatter_) return true;
  const std::string current = textField.storedText();
  const auto& mask = formatter_->formatString();
  if (!mask || mask->empty()) {
    std::string text = current;
    // Without a mask the formatter decides whether the input has to be rewritten; if not, the
    // input carries on normally.
    if (!formatter_->needFormatWithInputString(text, range, replacement)) return true;
    if (text != current) textField.setText(text);
    return false;
  }
  platform::TextRange plainRange = formatter_->translateRangeFromFormatedString(range);
  std::size_t length = platform::Utf16::length(current);
  // A backspace over a trailing literal of the mask: the input deletes it itself.
  if (length > 0 && range.location == length - 1 && range.length == 1 && plainRange.length == 0 &&
      replacement.empty()) {
    return true;
  }
  // The edit is made on the unmasked text and the mask is then laid over the result, so literals
  // move to their right places. The range was translated to plain positions above for this
  // purpose.
  std::string text = current;
  formatter_->unProcessedWithFormatterString(text);
  text = platform::Utf16::replaceRange(text, plainRange.location, plainRange.length, replacement);
  // A true result refuses the change, and the input keeps its current text.
  if (formatter_->processedWithAllRequirement(text, true)) return false;
  textField.setText(text);
  // A deletion leaves the caret where the removed range began. An insertion puts it after the
  // inserted text in masked positions, but no further than the end of the text.
  std::size_t caret = range.location;
  if (!replacement.empty()) {
    platform::TextRange inserted =
        formatter_->translateRangeToFormattedString({range.location, platform::Utf16::length(replacement)});
    caret = std::min(inserted.max(), platform::Utf16::length(text));
  }
  textField.setSelectedRange({caret, 0});
  // Called by hand because the input is told not to make the change. It comes after
  // setSelectedRange so that the new caret is the one recorded.
  editingChanged();
  return false;
}

void QGlobalFormTextField2::textFieldDidEndEditing(platform::TextField&) {
  auto keep = shared_from_this();
  if (detachedTapRecognizer_) {
    if (auto owner = tapRecognizerView_.lock()) owner->addGestureRecognizer(detachedTapRecognizer_);
    detachedTapRecognizer_.reset();
  }
  // The suppression ends before the value is stored below, so that an error from this edit can
  // appear.
  supressErrorShowing_ = false;
  state_.set(2);
  // A drawn placeholder is not a value and must not be stored as one.
  std::string text = showsPlaceholder_ ? std::string() : textField_->storedText();
  if (formatter_) formatter_->processedWithAllRequirement(text, false);
  if (text != textField_->storedText()) textField_->setText(text);
  setTextFieldText(text);
  if (headerBorderView_) headerBorderView_->setBackgroundColor(QFormStyle::borderColor());
  if (footerBorderView_) footerBorderView_->setBackgroundColor(QFormStyle::borderColor());
  setClearButtonVisible(false);
  // Asks the rule directly for a required field, whatever the label is showing. Errors that the
  // form suppresses for itself leave the icon alone.
  if (!customSupressErrorShowing_ && validationRule_ && !isOptional() && !validationRule_(textFieldText_).empty())
    setErrorIconVisible(true);
  if (textFieldText_.empty()) setTextFieldToPlaceholder();
  // Run again now that an empty field shows its placeholder: where there is a rule and no error,
  // the label drops the title that would repeat it.
  revalidate();
}

bool QGlobalFormTextField2::textFieldShouldReturn(platform::TextField&) {
  auto keep = shared_from_this();
  // The return key moves the form on through the delegate; the field does not end its own edit
  // here.
  if (auto d = delegate()) d->nextButtonClicked(keep);
  return true;
}

// ---------------------------------------------------------------- locale, country and translation

std::string QGlobalFormTextField2::translatedString(const std::string& key) const {
  std::string text = key;
  // A table entry is returned as it is, except from an address table, whose wording goes through
  // the language lookup. With no table or no entry, the key itself is looked up.
  if (!stringTableName_.empty()) {
    auto wording = QLocalizedString::stringFromTable(key, stringTableName_, SDKBundle::sdkBundle());
    // A language table's entry is the text to show; an address table's is the country's English
    // wording, looked up in the language below.
    if (wording && stringTableName_.rfind(kAddressTablePrefix, 0) != 0) return *wording;
    text = wording.value_or(key);
  }
  return QLocalizedString::localizedStringForKey(text, std::nullopt);
}

void QGlobalFormTextField2::updateStringTableName(const std::string& name) {
  if (name.empty()) return;
  // With the mask at 1, the name is cut at its first underscore, so "ab_CD" becomes "ab"; a name
  // without one stays whole. An empty name keeps the table in use.
  stringTableName_ = stringTableNameMask_ == 1 ? name.substr(0, name.find('_')) : name;
}

void QGlobalFormTextField2::updateWithNewLocale(const std::shared_ptr<QLocale>& locale, const std::string& table) {
  // The table goes first because the locale update translates the placeholder with it.
  updateStringTableName(table);
  updateWithNewLocale(locale);
}

void QGlobalFormTextField2::updateWithNewCountry(const std::shared_ptr<QCountry>& country, const std::string& table) {
  updateStringTableName(table);
  updateWithNewCountry(country);
}

void QGlobalFormTextField2::updateWithNewLocale(const std::shared_ptr<QLocale>& locale) {
  if (!locale) return;
  // Nothing is redone when both language and country are unchanged. Otherwise this refreshes the
  // wording; the rule, formatter and keyboard are rebuilt by updateWithNewCountry.
  if (locale_ && locale_->languageEnum == locale->languageEnum && locale_->countryEnum == locale->countryEnum) return;
  // The field keeps its own copy: a country change edits it, and the table's rows are shared.
  locale_ = std::dynamic_pointer_cast<QLocale>(locale->copy());
  translatedPlaceHolder_ = translatedString(textFieldPlaceholder_);
  if (!supressErrorShowing_) setErrorOrTitleLabelToRealValue(errorString_);
  if (textFieldText_.empty() && !textField_->isFirstResponder()) setTextFieldToPlaceholder();
  // A keyboard bar with wording of its own follows the language, and the input views are reloaded
  // to show it.
  if (auto bar = std::dynamic_pointer_cast<QUIProtocol>(textField_->inputAccessoryView())) {
    bar->updateWithNewLocale(locale_);
    textField_->reloadInputViews();
  }
}

// Order matters throughout: end the edit, replace the wording and the rule, strip the old format
// from the value, then install the new formatter and lay the value out with it.
void QGlobalFormTextField2::updateWithNewCountry(const std::shared_ptr<QCountry>& country) {
  if (!country) return;
  auto keep = shared_from_this();
  if (!locale_) locale_ = std::make_shared<QLocale>();
  locale_->countryEnum = country->countryEnum;
  locale_->shortCountryName = country->shortCountryName;
  locale_->fullCountryName = country->fullCountryName;
  QCountryEnum code = currentCountry();
  // Done while the old rule and formatter are still in place, so the edit is closed with the ones
  // it began with.
  if (textField_->isFirstResponder()) stopEditing();

  std::string oldPlaceholder = translatedPlaceHolder_;
  translatedPlaceHolder_ = translatedString(textFieldPlaceholder_);
  if (translatedPlaceHolder_ != oldPlaceholder) {
    if (showsPlaceholder_) textField_->setText(translatedPlaceHolder_);
    // The label is changed only if it shows the old title, so an error message is not overwritten.
    if (errorOrTitleLabel_->text() == oldPlaceholder) errorOrTitleLabel_->setText(translatedPlaceHolder_);
  }
  if (masterValidationRule_) {
    validationRule_ = masterValidationRule_(code);
    // A field without a rule keeps its verdict.
    if (state() != 0 && validationRule_) runValidationRule();
  }
  if (keyboardFunction_) textField_->setKeyboardType(keyboardFunction_(code));
  if (autocapFunction_) textField_->setAutocapitalizationType(autocapFunction_(code));
  // Must use the old post-processing, before the formatter is replaced. If it strips "-",
  // "12345-6789" becomes "123456789", which the new formatter can then lay out its own way.
  if (!textFieldText_.empty() && postProcessing_) setTextFieldText(postProcessing_(textField_->storedText()));
  if (formatterFunction_) formatter_ = formatterFunction_(code);
  if (formatter_) {
    if (formatterFactory_) formatter_->setFormatString(formatterFactory_(code));
    // From here on, getAnswer unformats with the current formatter, in place of any function given
    // at set-up.
    postProcessing_ = formatter_->unformatFunction();
  }
  // Goes back through setTextFieldText so that the input, the verdict and the maximum-reached
  // value all follow the newly formatted text.
  if (!textFieldText_.empty()) {
    std::string text = textFieldText_;
    if (formatter_) formatter_->processedWithFormatterString(text);
    setTextFieldText(text);
  }
}

// ---------------------------------------------------------------- dump

void QGlobalFormTextField2::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  // Before loading, the two parts may not exist yet, and the dump then stops at the attributes of
  // the base view.
  if (!textField_ || !errorOrTitleLabel_) return;
  QFormFieldDump::describe(out, *textField_, showsPlaceholder_, translatedPlaceHolder_, errorOrTitleLabel_.get(),
                           labelShowsError_);
  QFormFieldDump::describeControl(out, clearButton_.get(), "clear-button");
  QFormFieldDump::describeControl(out, errorIconImageView_.get(), "error-icon");
  if (verified()) out.push_back("verified");
  if (maximumReached()) out.push_back("maximum-reached");
}

}  // namespace quor
