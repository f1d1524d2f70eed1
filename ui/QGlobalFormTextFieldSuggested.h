#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Observable.h"
#include "platform/ui/View.h"
#include "ui/QGlobalFormSuggestionView.h"
#include "ui/QGlobalFormTextField2ForSuggestions.h"
#include "ui/QGlobalFormTextFieldNextButtonProtocol.h"

namespace quor {

// The first address line of the address forms: a suggesting form field with its list of place
// suggestions below it. The wrapper forwards the field operations the screens use to the inner
// field; its own frame grows over the fields below while rows are shown (its bounds are
// observable, see platform::View). Main thread only.
class QGlobalFormTextFieldSuggested : public platform::View, public QGlobalFormTextFieldNextButtonProtocol {
 public:
  using SetUpArguments = QGlobalFormTextField2::SetUpArguments;

  // The platform's initialiser only; create() also loads the layout "QGlobalFormTextFieldSuggested".
  // Placed in another layout, the wrapper loads it when it wakes.
  QGlobalFormTextFieldSuggested();
  ~QGlobalFormTextFieldSuggested() override;
  static std::shared_ptr<QGlobalFormTextFieldSuggested> create();

  // ---- outlets and properties
  std::shared_ptr<QGlobalFormTextField2ForSuggestions> textField() const { return textField_; }
  std::shared_ptr<QGlobalFormSuggestionView> suggestionView() const { return suggestionView_; }
  std::shared_ptr<QGlobalFormTextFieldNextButtonProtocol> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QGlobalFormTextFieldNextButtonProtocol> delegate) { delegate_ = std::move(delegate); }
  std::uint64_t pageIndex() const { return pageIndex_; }
  void setPageIndex(std::uint64_t index) { pageIndex_ = index; }
  // Observable copy of the inner field's verdict.
  bool verified() const { return verified_.get(); }
  platform::Observable<bool>& verifiedObservable() { return verified_; }

  // ---- set-up: each passes its arguments unchanged to the inner field's operation of that name.
  void setUpWithValidationRule(const SetUpArguments& a) { textField_->setUpWithValidationRule(a); }
  void setUpWithValidationRuleFactory(const SetUpArguments& a) { textField_->setUpWithValidationRuleFactory(a); }
  void setUpWithValidationRuleFactoryAndFormatterStringFactory(const SetUpArguments& a) {
    textField_->setUpWithValidationRuleFactoryAndFormatterStringFactory(a);
  }
  void setUpWithValidationRuleFactoryAndKeyboardTypeFunction(const SetUpArguments& a) {
    textField_->setUpWithValidationRuleFactoryAndKeyboardTypeFunction(a);
  }
  void setUpWithValidationRuleFactoryKeyboardTypeFunctionAndFormatterFunction(const SetUpArguments& a) {
    textField_->setUpWithValidationRuleFactoryKeyboardTypeFunctionAndFormatterFunction(a);
  }
  void setUpWithValidationRuleFactoryFormatterFunctionAndAutoCaptalizationFunction(const SetUpArguments& a) {
    textField_->setUpWithValidationRuleFactoryFormatterFunctionAndAutoCaptalizationFunction(a);
  }
  void setUpWithValidationRuleFactoryAndAutoCaptalizationFunction(const SetUpArguments& a) {
    textField_->setUpWithValidationRuleFactoryAndAutoCaptalizationFunction(a);
  }
  void setUpWithValidationRuleFactoryFormatterFunctionAndFormatterStringFactory(const SetUpArguments& a) {
    textField_->setUpWithValidationRuleFactoryFormatterFunctionAndFormatterStringFactory(a);
  }

  // ---- forwarded
  void observeKeyPathOfObject(const QGlobalFormTextField2::KeyPathReader& object) {
    textField_->observeKeyPathOfObject(object);
  }
  std::string getAnswer() const { return textField_->getAnswer(); }
  bool getVerifiedStatus() const { return textField_->getVerifiedStatus(); }
  void setSecretField(bool secret) { textField_->setSecretField(secret); }
  void updateWithNewLocale(const std::shared_ptr<QLocale>& locale) { textField_->updateWithNewLocale(locale); }
  void updateWithNewLocale(const std::shared_ptr<QLocale>& locale, const std::string& table) {
    textField_->updateWithNewLocale(locale, table);
  }
  // Forwarded, then the list is closed.
  void updateWithNewCountry(const std::shared_ptr<QCountry>& country, const std::string& table);
  // A list without a delegate takes the wrapper's delegate (when it hears of picks); then the
  // inner field is reset.
  void reset();
  void startEditing();
  // Ends the inner field's edit and closes the list.
  void stopEditing();

  // The inner field's return key: stop editing, then tell the screen with the wrapper.
  void nextButtonClicked(const std::shared_ptr<platform::View>& textField) override;

  platform::Size intrinsicContentSize() const override { return frame().size; }
  // A touch inside the wrapper first brings it to the front of its superview.
  std::shared_ptr<platform::View> hitTest(platform::Point point) override;
  void bindLayout(platform::LayoutBinder& binder) override;
  void awakeFromLayout() override;

 private:
  void viewSetup();
  // The wrapper's height follows the field and the rows shown below it.
  void fitToContents();

  platform::Observable<bool> verified_{false};
  std::shared_ptr<QGlobalFormTextField2ForSuggestions> textField_;
  std::weak_ptr<QGlobalFormTextFieldNextButtonProtocol> delegate_;
  std::uint64_t pageIndex_ = 0;
  std::shared_ptr<QGlobalFormSuggestionView> suggestionView_;
  std::shared_ptr<platform::View> content_;
  bool loaded_ = false;
};

}  // namespace quor
