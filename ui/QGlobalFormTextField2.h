#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Observable.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "text/QCountryEnum.h"
#include "text/QFieldInputFactories.h"
#include "text/QFieldRules.h"
#include "text/QGlobalTextFieldFormatter.h"
#include "ui/QGlobalFormTextFieldNextButtonProtocol.h"
#include "ui/QTextFieldProtocol.h"
#include "ui/QUIProtocol.h"

namespace quor {

class QCountry;
class QLocale;

// The self-validating form field: a title-or-error label over a one-line input, with a clear
// button and an error icon. It holds a per-country rule, keyboard, capitalisation and input
// formatter, re-applies them when the form's country changes, translates its placeholder and
// messages through its form's string table, and publishes `verified` and `maximumReached`.
//
// The placeholder is drawn as the input's own text in the placeholder style (grey, never
// secure); the field knows which of the two it shows. Errors stay hidden while an untouched field
// is first typed into and show once that edit ends. Main thread only.
class QGlobalFormTextField2 : public platform::View,
                              public platform::TextFieldDelegate,
                              public QUIProtocol,
                              public QTextFieldProtocol {
 public:
  using Rule = QFieldRules::Rule;
  using RuleFactory = QFieldRules::RuleFactory;
  using KeyboardFactory = QFieldInputFactories::KeyboardFactory;
  using AutocapFactory = QFieldInputFactories::AutocapFactory;
  using MaskFactory = QFieldInputFactories::MaskFactory;
  using FormatterFactory = QFieldInputFactories::FormatterFactory;
  using TextBlock = std::function<std::string(const std::string&)>;
  // Reads a model object's value at a key path ("line1", "city"); none when it has none.
  using KeyPathReader = std::function<std::optional<std::string>(const std::string& keyPath)>;

  // The arguments of the set-up operations. Each operation reads only the members its name and
  // comment list; the rest are ignored.
  struct SetUpArguments {
    std::string placeHolderString{};
    std::string accessibilityHint{};
    Rule validationRule{};
    RuleFactory validationRuleFactory{};
    TextBlock postProcessing{};
    bool secretField = false;
    bool editable = true;
    platform::KeyboardType keyboardType = platform::KeyboardType::Default;
    KeyboardFactory keyboardTypeFunction{};
    platform::ReturnKeyType returnKeyType = platform::ReturnKeyType::Default;
    std::shared_ptr<QGlobalTextFieldFormatter> formatter{};
    FormatterFactory formatterFunction{};
    MaskFactory formatterStringFactory{};
    platform::AutocapitalizationType autoCaptalizationType = platform::AutocapitalizationType::Sentences;
    AutocapFactory autoCaptalizationFunction{};
  };

  // The platform's initialiser only; create() also loads the field's layout. A field placed in
  // another layout loads its own when it wakes.
  QGlobalFormTextField2();
  ~QGlobalFormTextField2() override;
  static std::shared_ptr<QGlobalFormTextField2> create();
  template <typename T>
  static std::shared_ptr<T> create() {
    auto field = std::make_shared<T>();
    field->loadFromLayout(false);
    return field;
  }

  // ---- set-up: every operation stores the placeholder key and its translation, the secret
  // flag, keyboard, return key, editability, capitalisation and hint key, then runs setupView.
  // "Applied" means evaluated once for the field's current country (0 without a locale).
  // Rule set; formatter given (formatter function cleared); mask factory and keyboard function
  // cleared.
  void setUpWithValidationRule(const SetUpArguments& a);
  // Rule factory stored, not applied; otherwise as setUpWithValidationRule.
  void setUpWithValidationRuleFactory(const SetUpArguments& a);
  // As setUpWithValidationRuleFactory, and the mask factory stored.
  void setUpWithValidationRuleFactoryAndFormatterStringFactory(const SetUpArguments& a);
  // Rule factory stored and applied; keyboard the default type with the keyboard function stored.
  void setUpWithValidationRuleFactoryAndKeyboardTypeFunction(const SetUpArguments& a);
  // Rule factory, keyboard function and formatter function stored and applied; mask kept.
  void setUpWithValidationRuleFactoryKeyboardTypeFunctionAndFormatterFunction(const SetUpArguments& a);
  // Rule factory stored; formatter function stored (applied when given); capitalisation function
  // stored and applied (all characters without one); keyboard type given, mask and keyboard
  // function kept.
  void setUpWithValidationRuleFactoryFormatterFunctionAndAutoCaptalizationFunction(const SetUpArguments& a);
  // Rule factory stored; formatter given; capitalisation as above; functions and mask kept.
  void setUpWithValidationRuleFactoryAndAutoCaptalizationFunction(const SetUpArguments& a);
  // Rule factory stored; formatter function stored and applied; mask factory stored; keyboard
  // function cleared; the post-processing is the new formatter's unformat block; no redraw.
  void setUpWithValidationRuleFactoryFormatterFunctionAndFormatterStringFactory(const SetUpArguments& a);
  // Rule untouched; formatter given (function cleared); mask factory stored; keyboard type given
  // and keyboard function stored, not applied.
  void setUpWithPostProcessing(const SetUpArguments& a);

  virtual void setupView();

  // ---- value and validation
  const std::string& textFieldText() const { return textFieldText_; }
  // Every assignment, also of an equal value, shows and revalidates the value.
  void setTextFieldText(const std::string& text);
  // The value to submit: textFieldText through the post-processing block.
  std::string getAnswer() const;
  bool getVerifiedStatus() const { return verified(); }
  void reset();
  void observeKeyPathOfObject(const KeyPathReader& object);
  void revalidate();
  // The rule's message for the value ("" when valid), drawn unless errors are suppressed.
  std::string runValidationRule();
  // Shows an error text (translated), or the title when the text is empty.
  void setErrorOrTitleLabelToRealValue(const std::optional<std::string>& error);

  // ---- focus
  void startEditing();
  void stopEditing();

  // ---- locale, country and translation
  void updateWithNewLocale(const std::shared_ptr<QLocale>& locale) override;
  void updateWithNewLocale(const std::shared_ptr<QLocale>& locale, const std::string& table);
  void updateStringTableName(const std::string& name);
  void updateWithNewCountry(const std::shared_ptr<QCountry>& country);
  void updateWithNewCountry(const std::shared_ptr<QCountry>& country, const std::string& table);
  std::string translatedString(const std::string& key) const;
  std::shared_ptr<QLocale> locale() const override { return locale_; }
  void setLocale(std::shared_ptr<QLocale> locale) override { locale_ = std::move(locale); }

  // ---- properties
  // Observable: YES while a valid value fills the whole mask (or the formatter's maximum length)
  // with the caret at the end.
  bool maximumReached() const { return maximumReached_.get(); }
  platform::Observable<bool>& maximumReachedObservable() { return maximumReached_; }
  // Observable: the last validation gave no message.
  bool verified() const { return verified_.get(); }
  void setVerified(bool verified) { verified_.set(verified); }
  platform::Observable<bool>& verifiedObservable() { return verified_; }
  bool isOptional() const { return optional_.get(); }
  void setOptional(bool optional) { optional_.set(optional); }
  platform::Observable<bool>& optionalObservable() { return optional_; }
  // 0 untouched, 1 being edited, 2 edited at least once.
  std::int32_t state() const { return state_.get(); }
  platform::Observable<std::int32_t>& stateObservable() { return state_; }
  bool isSecureField() const { return isSecureField_; }
  void setIsSecureField(bool secure);
  void setSecretField(bool secret) { setIsSecureField(secret); }
  bool supressErrorShowing() const { return supressErrorShowing_; }
  bool customSupressErrorShowing() const { return customSupressErrorShowing_; }
  void setCustomSupressErrorShowing(bool suppress) { customSupressErrorShowing_ = suppress; }
  std::int32_t stringTableNameMask() const { return stringTableNameMask_; }
  void setStringTableNameMask(std::int32_t mask) { stringTableNameMask_ = mask; }
  const std::string& stringTableName() const { return stringTableName_; }
  const std::string& textFieldPlaceholder() const { return textFieldPlaceholder_; }
  // The key; its translation shows at once in an empty field at rest.
  void setTextFieldPlaceholder(const std::string& key);
  const std::string& translatedPlaceHolder() const { return translatedPlaceHolder_; }
  const std::string& labelTitle() const { return labelTitle_; }
  void setLabelTitle(std::string title) { labelTitle_ = std::move(title); }
  // The hint key (the field's accessibility hint is its translation).
  const std::string& accessibilityHintKey() const { return accessibilityHintKey_; }
  const std::string& observedKeyPath() const { return observedKeyPath_; }
  void setObservedKeyPath(std::string path) { observedKeyPath_ = std::move(path); }
  std::shared_ptr<QGlobalFormTextFieldNextButtonProtocol> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QGlobalFormTextFieldNextButtonProtocol> delegate) { delegate_ = std::move(delegate); }
  std::uint64_t pageIndex() const { return pageIndex_; }
  void setPageIndex(std::uint64_t index) { pageIndex_ = index; }
  const std::optional<std::string>& errorString() const { return errorString_; }
  const Rule& validationRule() const { return validationRule_; }
  void setValidationRule(Rule rule) { validationRule_ = std::move(rule); }
  const RuleFactory& masterValidationRule() const { return masterValidationRule_; }
  const TextBlock& postProcessing() const { return postProcessing_; }
  void setPostProcessing(TextBlock block) { postProcessing_ = std::move(block); }
  const std::shared_ptr<QGlobalTextFieldFormatter>& formatter() const { return formatter_; }
  void setFormatter(std::shared_ptr<QGlobalTextFieldFormatter> formatter) { formatter_ = std::move(formatter); }
  const MaskFactory& formatterFactory() const { return formatterFactory_; }
  void setFormatterFactory(MaskFactory factory) { formatterFactory_ = std::move(factory); }
  const FormatterFactory& formatterFunction() const { return formatterFunction_; }
  const KeyboardFactory& keyboardFunction() const { return keyboardFunction_; }
  const AutocapFactory& autocapFunction() const { return autocapFunction_; }
  void setAutocapFunction(AutocapFactory function) { autocapFunction_ = std::move(function); }
  platform::TextRange cursorLocation() const { return cursorLocation_; }
  const std::shared_ptr<platform::Toolbar>& keyboardBar() const { return keyboardBar_; }
  void setUpKeyboardBar(const std::shared_ptr<platform::Toolbar>& toolbar);
  void hideTopBorderView();
  // Whether the input shows the placeholder (rather than a value).
  bool showsPlaceholder() const { return showsPlaceholder_; }

  // ---- outlets
  std::shared_ptr<platform::TextField> textField() const { return textField_; }
  std::shared_ptr<platform::Label> errorOrTitleLabel() const { return errorOrTitleLabel_; }
  std::shared_ptr<platform::View> headerBorderView() const { return headerBorderView_; }
  std::shared_ptr<platform::View> footerBorderView() const { return footerBorderView_; }
  std::shared_ptr<platform::Button> clearButton() const { return clearButton_; }
  std::shared_ptr<platform::ImageView> errorIconImageView() const { return errorIconImageView_; }
  std::shared_ptr<platform::TapGestureRecognizer> focusTapGestureRecognizer() const {
    return focusTapGestureRecognizer_.lock();
  }
  std::shared_ptr<platform::LayoutConstraint> leadingSpaceForTextField() const {
    return leadingSpaceForTextField_.lock();
  }
  std::shared_ptr<platform::LayoutConstraint> trailingSpaceForAddClearErrorImage() const {
    return trailingSpaceForAddClearErrorImage_.lock();
  }

  // ---- actions
  void viewTapped();
  void clearButtonTapper();
  // What the field does after every change of its input's text (also its own formatted edits).
  virtual void editingChanged();
  bool cursorPositionAtEnd(const std::string& text) const;
  bool cursorPositionReachedMaxLength(std::int64_t length) const;

  // ---- text input delegate
  void textFieldDidBeginEditing(platform::TextField& textField) override;
  bool textFieldShouldChangeCharactersInRange(platform::TextField& textField, platform::TextRange range,
                                              const std::string& replacement) override;
  void textFieldDidEndEditing(platform::TextField& textField) override;
  bool textFieldShouldReturn(platform::TextField& textField) override;

  void bindLayout(platform::LayoutBinder& binder) override;
  void awakeFromLayout() override;
  // One line: value or placeholder, title or error, the visible controls and the flags. A secure
  // value shows as dots.
  void describeAttributes(std::vector<std::string>& out) const override;
  bool dumpsSubviews() const override { return false; }

 protected:
  // Loads the layout "QGlobalFormTextField2" into this field. `fitToField`: the layout's view
  // takes the field's size (a field placed in another layout); else the field takes the view's.
  void loadFromLayout(bool fitToField);
  // What a set-up did to the field's input settings, applied by the common steps.
  struct Applied {
    platform::KeyboardType keyboardType;
    platform::AutocapitalizationType autocapitalization;
    bool redraw = true;
  };
  void finishSetUp(const SetUpArguments& a, const Applied& applied);
  QCountryEnum currentCountry() const;
  // The label's styles.
  void showTitleInLabel();
  void setTextFieldToRealValue(const std::string& value);
  void setTextFieldToPlaceholder();
  // Draws the error icon and keeps the right-hand controls apart.
  void setErrorIconVisible(bool visible);
  void setClearButtonVisible(bool visible);

 private:
  platform::Observable<bool> maximumReached_{false};
  platform::Observable<bool> optional_{false};
  bool isSecureField_ = false;
  bool supressErrorShowing_ = false;
  bool customSupressErrorShowing_ = false;
  platform::Observable<bool> verified_{false};
  std::int32_t stringTableNameMask_ = 0;
  platform::Observable<std::int32_t> state_{0};
  std::shared_ptr<QLocale> locale_;
  std::string textFieldText_;
  std::string textFieldPlaceholder_;
  std::string labelTitle_;
  std::shared_ptr<platform::TextField> textField_;
  std::weak_ptr<platform::LayoutConstraint> leadingSpaceForTextField_;
  std::weak_ptr<platform::LayoutConstraint> trailingSpaceForAddClearErrorImage_;
  std::string observedKeyPath_;
  std::weak_ptr<QGlobalFormTextFieldNextButtonProtocol> delegate_;
  std::uint64_t pageIndex_ = 0;
  MaskFactory formatterFactory_;
  Rule validationRule_;
  std::optional<std::string> errorString_;
  AutocapFactory autocapFunction_;
  std::shared_ptr<platform::Label> errorOrTitleLabel_;
  std::shared_ptr<platform::View> headerBorderView_;
  std::shared_ptr<platform::Button> clearButton_;
  std::shared_ptr<platform::ImageView> errorIconImageView_;
  std::shared_ptr<platform::View> footerBorderView_;
  std::weak_ptr<platform::TapGestureRecognizer> focusTapGestureRecognizer_;
  TextBlock postProcessing_;
  std::shared_ptr<QGlobalTextFieldFormatter> formatter_;
  std::string accessibilityHintKey_;
  std::string translatedPlaceHolder_;
  RuleFactory masterValidationRule_;
  KeyboardFactory keyboardFunction_;
  FormatterFactory formatterFunction_;
  std::string stringTableName_;
  std::shared_ptr<platform::Toolbar> keyboardBar_;
  platform::TextRange cursorLocation_;
  std::shared_ptr<platform::View> viewFromXib_;
  // The recogniser while it is taken off the field for an edit.
  std::shared_ptr<platform::TapGestureRecognizer> detachedTapRecognizer_;
  std::weak_ptr<platform::View> tapRecognizerView_;
  bool showsPlaceholder_ = false;
  bool labelShowsError_ = false;
  bool loaded_ = false;
};

}  // namespace quor
