/*
 * Runs a single validated input: it loads the layout, makes itself the input's delegate and then
 * reacts to the editing callbacks. Beginning an edit blanks the placeholder and marks the focus,
 * each change is measured before it is applied, and ending the edit restores the placeholder and
 * runs the validation rule. The title and the error label share one role, so showing the error
 * hides the title. Loading must come before setup(), which uses the input without a null check.
 */
#include "ui/QSATextField.h"

#include "platform/base/Utf16.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutLoader.h"
#include "ui/QFontManager.h"
#include "ui/QFormFieldDump.h"
#include "ui/QFormStyle.h"

namespace quor {

std::shared_ptr<QSATextField> QSATextField::create(platform::Rect frame) {
  auto field = std::make_shared<QSATextField>(frame);
  field->addViewFromXib();
  field->setup();
  return field;
}

void QSATextField::bindLayout(platform::LayoutBinder& binder) {
  binder.outlet("errorLabel", errorLabel_);
  binder.outlet("titleLabel", titleLabel_);
  binder.outlet("textField", textField_);
  binder.outlet("errorImageView", errorImageView_);
  binder.outlet("clearButton", clearButton_);
  binder.outlet("leftBorderView", leftBorderView_);
  binder.outlet("rightBorderView", rightBorderView_);
  binder.outlet("topBorderView", topBorderView_);
  binder.outlet("bottomBorderView", bottomBorderView_);
  binder.action("clearButtonTapped", [this] { clearButtonTapped(); });
}

void QSATextField::awakeFromLayout() {
  addViewFromXib();
  setup();
}

void QSATextField::addViewFromXib() {
  // Both create() and awakeFromLayout() come through here; the guard keeps a second pass from
  // stacking another copy of the content.
  if (viewFromXib_) return;
  auto loaded = platform::LayoutLoader::loadLayout("QSATextField", shared_from_this());
  if (loaded && !loaded->topLevelViews.empty()) viewFromXib_ = loaded->topLevelViews.front();
  if (!viewFromXib_) viewFromXib_ = std::make_shared<platform::View>();
  viewFromXib_->setFrame(bounds());
  addSubview(viewFromXib_);
  // A layout without an input still gives a working field.
  if (!textField()) {
    auto input = std::make_shared<platform::TextField>();
    viewFromXib_->addSubview(input);
    textField_ = input;
  }
}

// Puts back the defaults as well as the looks, so a maximum length, accepted-characters pattern or
// validation switch chosen earlier is lost if this runs again. Owners set theirs afterwards.
void QSATextField::setup() {
  shouldValidate_ = true;
  maximumLength_ = 128;
  regExAcceptedCharacters_ = "*";
  for (const auto& label : {errorLabel(), titleLabel()})
    if (label) label->setHidden(true);
  if (auto title = titleLabel()) {
    title->setFont(QFontManager::SDKBoldFont(11));
    title->setTextColor(QFormStyle::titleTextColor());
  }
  if (auto error = errorLabel()) {
    error->setFont(QFontManager::SDKFont(11));
    error->setTextColor(QFormStyle::errorTextColor());
  }
  if (auto icon = errorImageView()) icon->setHidden(true);
  if (auto clear = clearButton()) clear->setHidden(true);
  for (const auto& border : {topBorderView(), bottomBorderView()})
    if (border) border->setBackgroundColor(QFormStyle::borderColor());
  // The cast goes down to this class first, because the delegate interface is a second base that
  // the view pointer doesn't know about.
  auto self = std::static_pointer_cast<QSATextField>(shared_from_this());
  textField()->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
}

void QSATextField::clearButtonTapped() {
  if (auto input = textField()) input->setText("");
}

void QSATextField::textFieldDidBeginEditing(platform::TextField& textField) {
  if (auto icon = errorImageView()) icon->setHidden(true);
  if (auto border = bottomBorderView()) border->setBackgroundColor(QFormStyle::focusBorderColor());
  // The placeholder is saved before it is blanked; textFieldDidEndEditing() puts it back. A
  // placeholder set on the input during editing is overwritten then.
  placeholderStringWhileEditing_ = textField.placeholder();
  textField.setPlaceholder("");
  auto error = errorLabel();
  // An error from the last validation stays visible while the text is being corrected, so the
  // title appears only when no error is showing.
  if (auto title = titleLabel()) title->setHidden(error && !error->isHidden());
  if (auto clear = clearButton(); clear && !textField.storedText().empty()) clear->setHidden(false);
}

bool QSATextField::textFieldShouldChangeCharactersInRange(platform::TextField& textField, platform::TextRange range,
                                                          const std::string& replacement) {
  // Builds the text as it would be after the edit, without changing the input. Range and length
  // count UTF-16 units, so a character outside the basic plane counts as two.
  std::string edited = platform::Utf16::replaceRange(textField.storedText(), range.location, range.length, replacement);
  auto clear = clearButton();
  // Emptying the field is accepted before the length is looked at, so it works even with a maximum
  // of 0.
  if (edited.empty()) {
    if (clear) clear->setHidden(true);
    return true;
  }
  if (clear) clear->setHidden(false);
  // The comparison is strict: with a maximum of 128, an edit giving 127 units passes and one
  // giving 128 is refused. Returning false rejects the whole edit, so a long paste is not cut to
  // fit.
  return platform::Utf16::length(edited) < maximumLength_;
}

void QSATextField::textFieldDidEndEditing(platform::TextField& textField) {
  if (auto border = bottomBorderView()) border->setBackgroundColor(QFormStyle::borderColor());
  textField.setPlaceholder(placeholderStringWhileEditing_);
  if (auto clear = clearButton()) clear->setHidden(true);
  // With validation switched off, the title and error label stay as they were when editing began.
  if (!shouldValidate_) return;
  // A field without a rule counts as valid, which hides any earlier error and shows the title.
  std::optional<std::string> error = validationRule_ ? validationRule_(textField.storedText()) : std::nullopt;
  auto errorText = errorLabel();
  auto title = titleLabel();
  auto icon = errorImageView();
  if (errorText) {
    if (error) errorText->setText(*error);
    errorText->setHidden(!error);
  }
  if (title) title->setHidden(error.has_value());
  if (icon) icon->setHidden(!error);
}

bool QSATextField::textFieldShouldReturn(platform::TextField&) {
  // Holds the field until the delegate returns, as the delegate may remove it from the screen and
  // drop the last other owner.
  auto keep = shared_from_this();
  if (auto d = delegate()) d->textFieldDidFinishEditing(*this);
  return false;
}

void QSATextField::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  auto input = textField();
  if (!input) return;
  auto error = errorLabel();
  bool errorShown = error && !error->isHidden();
  // Describes whichever of the two labels is in use: the error while it is visible, otherwise the
  // title.
  auto label = errorShown ? error : titleLabel();
  QFormFieldDump::describe(out, *input, input->storedText().empty(), input->placeholder(), label.get(), errorShown);
  QFormFieldDump::describeControl(out, clearButton().get(), "clear-button");
  QFormFieldDump::describeControl(out, errorImageView().get(), "error-icon");
}

}  // namespace quor
