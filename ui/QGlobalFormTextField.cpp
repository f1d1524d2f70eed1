/*
 * Runs a labelled input whose owner judges the text, and turns the outcome into a display mode and
 * a redraw. The platform calls the text input methods, which consult the delegate; editing steps
 * then schedule updateModeForOperation. That computes mode_ from the text, errorText_ and the
 * visible error icon, and updateUIAfterValidationIsComplete draws it on a later turn of the main
 * queue. The delay lets an edit take effect before it is judged. A field has to be owned by a
 * shared_ptr and go through addViewFromXib before its texts are set, since input and label are
 * used unchecked.
 */
#include "ui/QGlobalFormTextField.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/Utf16.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutLoader.h"
#include "text/QLocalizedString.h"
#include "ui/QFontManager.h"
#include "ui/QFormFieldDump.h"
#include "ui/QFormStyle.h"

namespace quor {

// ---------------------------------------------------------------- QTextField

namespace {

// Null when the input has no delegate or one of another class; the setters below then update the
// platform only. The pointer owns nothing, so it is for immediate use.
QGlobalFormTextField* formFieldOf(const platform::TextField& input) {
  return dynamic_cast<QGlobalFormTextField*>(input.delegate().get());
}

}  // namespace

void QTextField::setAccessibilityLabel(std::optional<std::string> label) {
  if (auto* field = formFieldOf(*this)) field->setTextFieldAccessibilityLabel(label.value_or(""));
  platform::TextField::setAccessibilityLabel(std::move(label));
}

void QTextField::setAccessibilityHint(std::string hint) {
  if (auto* field = formFieldOf(*this)) field->setTextFieldAccessibilityHint(hint);
  platform::TextField::setAccessibilityHint(std::move(hint));
}

void QTextField::setAccessibilityValue(std::string value) {
  if (auto* field = formFieldOf(*this)) field->setTextFieldAccessibilityValue(value);
  platform::TextField::setAccessibilityValue(std::move(value));
}

bool QTextField::canPerformAction(platform::EditAction action) {
  auto delegate = this->delegate();
  // A menu-restricting field decides alone: its answer is returned without asking the platform.
  // With another delegate, or none, the platform's answer counts.
  if (auto* menu = dynamic_cast<QCustomMenuTextField*>(delegate.get()))
    return menu->textFieldCanPerformAction(*this, action);
  return platform::TextField::canPerformAction(action);
}

// ---------------------------------------------------------------- creation and set-up

std::shared_ptr<QGlobalFormTextField> QGlobalFormTextField::create(platform::Rect frame) {
  // Two steps are needed: set-up calls shared_from_this, which does not work inside a constructor,
  // so the object is first put under a shared_ptr and then loads its layout.
  return create<QGlobalFormTextField>(frame);
}

void QGlobalFormTextField::bindLayout(platform::LayoutBinder& binder) {
  binder.outlet("textField", textField_);
  binder.outlet("errorOrTitleLabel", errorOrTitleLabel_);
  binder.outlet("footerBorderView", footerBorderView_);
  binder.outlet("headerBorderView", headerBorderView_);
  binder.outlet("clearButton", clearButton_);
  binder.outlet("errorIconImageView", errorIconImageView_);
  binder.outlet("addButton", addButton_);
  binder.outlet("rightBorderView", rightBorderView_);
  binder.outlet("leftBorderView", leftBorderView_);
  binder.outlet("headerRightSpaceConstraint", headerRightSpaceConstraint_);
  binder.outlet("headerLeftSpaceConstraint", headerLeftSpaceConstraint_);
  binder.outlet("footerRightSpaceConstraint", footerRightSpaceConstraint_);
  binder.outlet("footerLeftSpaceConstraint", footerLeftSpaceConstraint_);
  binder.action("clearButtonTapped", [this] { clearButtonTapped(); });
  binder.action("addButtonTapped", [this] { addButtonTapped(); });
}

void QGlobalFormTextField::awakeFromLayout() { addViewFromXib(); }

// Loading happens once, but setupView runs on each call, so a repeated call puts the flags it sets
// back to their defaults.
void QGlobalFormTextField::addViewFromXib() {
  if (!viewFromXib_) {
    auto loaded = platform::LayoutLoader::loadLayout("QGlobalFormTextField", shared_from_this());
    if (loaded && !loaded->topLevelViews.empty()) viewFromXib_ = loaded->topLevelViews.front();
    if (!viewFromXib_) viewFromXib_ = std::make_shared<platform::View>();
    // A layout without some parts still gives a working field.
    if (!textField_) {
      textField_ = std::make_shared<QTextField>();
      viewFromXib_->addSubview(textField_);
    }
    if (!errorOrTitleLabel_) {
      errorOrTitleLabel_ = std::make_shared<platform::Label>();
      viewFromXib_->addSubview(errorOrTitleLabel_);
    }
    platform::Rect f = viewFromXib_->frame();
    // Only the width is fitted: a 320-point layout in a 375-point field becomes 375 wide and keeps
    // its own height and origin.
    if (f.width() != bounds().width()) viewFromXib_->setFrame({f.x(), f.y(), bounds().width(), f.height()});
    addSubview(viewFromXib_);
  }
  setupView();
}

// Screen settings such as setEditable or setIsLastFormField have to come after this, since it
// resets them. mode_ returns to 1 without a redraw, and continuousValidation_ is left alone.
void QGlobalFormTextField::setupView() {
  auto self = std::static_pointer_cast<QGlobalFormTextField>(shared_from_this());
  textField_->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
  for (const auto& border : {headerBorderView_, footerBorderView_, leftBorderView(), rightBorderView()})
    if (border) border->setBackgroundColor(QFormStyle::borderColor());
  textField_->setFont(QFontManager::SDKFont(14));
  textField_->setTextColor(QFormStyle::valueTextColor());
  errorOrTitleLabel_->setFont(QFontManager::SDKFont(9));
  errorOrTitleLabel_->setTextColor(QFormStyle::titleTextColor());
  setEditable(true);
  validateEachCharacter_ = true;
  isPartOfMultiTextField_ = false;
  isLastFormField_ = false;
  mode_ = 1;
}

// ---------------------------------------------------------------- what the screen sets

void QGlobalFormTextField::setTextFieldPlaceholder(const std::string& placeholder) {
  if (placeholder == textFieldPlaceholder_) return;
  textFieldPlaceholder_ = placeholder;
  textField_->setPlaceholder(placeholder);
}

void QGlobalFormTextField::setTextFieldText(const std::string& text) {
  // Stored even if the input already holds the same text, because updateModeForOperation reads
  // this copy first. The mode is not recomputed here.
  textFieldText_ = text;
  if (textField_->storedText() != text) textField_->setText(text);
}

void QGlobalFormTextField::setErrorText(const std::string& text) {
  // The text is kept even during editing, when the label call below does nothing; the next mode
  // computation then finds it.
  if (text != errorText_) errorText_ = text;
  updateErrorOrLabelTitle(text);
}

void QGlobalFormTextField::setLabelTitle(const std::string& title) {
  if (title != labelTitle_) labelTitle_ = title;
  // Lasts until the next redraw, which writes the placeholder or the error into the label.
  updateErrorOrLabelTitle(title);
}

// An empty text does not blank the label; it hides the error icon instead. That matters for the
// mode, because a visible icon counts as an error even when errorText_ is empty.
void QGlobalFormTextField::updateErrorOrLabelTitle(const std::string& text) {
  if (textField_->isEditing()) return;
  if (!text.empty())
    errorOrTitleLabel_->setText(text);
  else
    hideErrorIcon();
}

void QGlobalFormTextField::setSecretField(bool secret) {
  secretField_ = secret;
  textField_->setSecureTextEntry(secret);
}

void QGlobalFormTextField::setEditable(bool editable) {
  editable_ = editable;
  textField_->setUserInteractionEnabled(editable);
}

// ---------------------------------------------------------------- borders

void QGlobalFormTextField::adjustViewForLeftSplitTextField() {
  if (auto c = headerRightSpaceConstraint()) c->setConstant(0);
  if (auto c = footerRightSpaceConstraint()) c->setConstant(0);
}

void QGlobalFormTextField::adjustViewForRightSplitTextField() {
  if (auto c = headerLeftSpaceConstraint()) c->setConstant(0);
  if (auto c = footerLeftSpaceConstraint()) c->setConstant(0);
}

void QGlobalFormTextField::showHideHeaderBorder(std::int32_t style) {
  if (headerBorderView_) headerBorderView_->setHidden(style == 2);
}

void QGlobalFormTextField::showHideFooterBorder(std::int32_t style) {
  if (footerBorderView_) footerBorderView_->setHidden(style == 2);
}

void QGlobalFormTextField::showHideLeftBorder(std::int32_t style) {
  if (auto border = leftBorderView()) border->setHidden(style == 2);
}

void QGlobalFormTextField::showHideRightBorder(std::int32_t style) {
  if (auto border = rightBorderView()) border->setHidden(style == 2);
}

// ---------------------------------------------------------------- right-hand controls

bool QGlobalFormTextField::isShown(const std::shared_ptr<platform::View>& control) const {
  return control && !control->isHidden();
}

// Accepts null for a control the layout lacks: the others are still hidden and nothing is shown.
// The tag must change along with visibility, because hitTest reads tags to find the visible
// button.
void QGlobalFormTextField::showOnly(const std::shared_ptr<platform::View>& control) {
  if (control != clearButton_) hideClearButton();
  if (control != errorIconImageView_) hideErrorIcon();
  if (control != addButton_) hideAddButton();
  if (!control) return;
  control->setHidden(false);
  if (auto parent = control->superview()) parent->bringSubviewToFront(control);
  control->setTag(kFormFieldControlShownTag);
}

void QGlobalFormTextField::showClearButton() {
  showOnly(clearButton_);
  if (!clearButton_) return;
  // Set on every showing because hideClearButton blanks these texts.
  clearButton_->setAccessibilityLabel(QLocalizedString::localizedStringForKey("Clear", std::nullopt));
  clearButton_->setAccessibilityHint(
      QLocalizedString::localizedStringForKey("Double tap to clear the text.", std::nullopt));
  clearButton_->setAccessibilityValue(accessibility_.clearButtonAccessibilityValue);
}

void QGlobalFormTextField::showErrorIcon() {
  showOnly(errorIconImageView_);
  if (!errorIconImageView_) return;
  errorIconImageView_->setAccessibilityLabel(accessibility_.errorAccessibilityLabel);
  errorIconImageView_->setAccessibilityHint(accessibility_.errorAccessibilityHint);
  errorIconImageView_->setAccessibilityValue(accessibility_.errorAccessibilityValue);
}

// While this button shows, editing steps and redraws leave it in place: they check it before they
// show the clear button or the error icon.
void QGlobalFormTextField::showAddButton() {
  showOnly(addButton_);
  if (!addButton_) return;
  addButton_->setAccessibilityLabel(accessibility_.addButtonAccessibilityLabel);
  addButton_->setAccessibilityHint(accessibility_.addButtonAccessibilityHint);
  addButton_->setAccessibilityValue(accessibility_.addButtonAccessibilityValue);
}

void QGlobalFormTextField::hideClearButton() {
  if (!clearButton_) return;
  clearButton_->setHidden(true);
  clearButton_->setTag(kFormFieldControlHiddenTag);
  clearButton_->setAccessibilityLabel(std::string());
  clearButton_->setAccessibilityHint("");
  clearButton_->setAccessibilityValue("");
}

void QGlobalFormTextField::hideAddButton() {
  if (!addButton_) return;
  addButton_->setHidden(true);
  addButton_->setTag(kFormFieldControlHiddenTag);
  addButton_->setAccessibilityLabel(std::string());
  addButton_->setAccessibilityHint("");
  addButton_->setAccessibilityValue("");
}

void QGlobalFormTextField::hideErrorIcon() {
  if (!errorIconImageView_) return;
  errorIconImageView_->setHidden(true);
  errorIconImageView_->setTag(kFormFieldControlHiddenTag);
  errorIconImageView_->setAccessibilityLabel(accessibility_.errorAccessibilityLabel);
  errorIconImageView_->setAccessibilityHint(accessibility_.errorAccessibilityHint);
  errorIconImageView_->setAccessibilityValue(accessibility_.errorAccessibilityValue);
}

// ---------------------------------------------------------------- modes and redraws

void QGlobalFormTextField::later(double seconds, std::function<void(QGlobalFormTextField&)> block) {
  // The weak pointer lets the field die while blocks are queued; the lock then keeps it alive for
  // the length of the block.
  std::weak_ptr<QGlobalFormTextField> weak = std::static_pointer_cast<QGlobalFormTextField>(shared_from_this());
  auto run = [weak, block = std::move(block)] {
    if (auto self = weak.lock()) block(*self);
  };
  if (seconds > 0)
    platform::DispatchQueue::main().after(seconds, std::move(run));
  else
    platform::DispatchQueue::main().async(std::move(run));
}

// The mode is computed after 0.05 s and drawn one queue turn later, so mode() still gives the old
// value when this returns.
void QGlobalFormTextField::updateUIForValidationForOperation(std::int32_t operation) {
  later(DELAY_TO_VALIDATE_THE_FIELD, [operation](QGlobalFormTextField& f) { f.updateModeForOperation(operation); });
}

void QGlobalFormTextField::updateModeForOperation(std::int32_t operation) {
  // The screen's copy goes first and the input's text is the fallback, so a screen that never sets
  // textFieldText still gets the value modes.
  const std::string& value = textFieldText_.empty() ? textField_->storedText() : textFieldText_;
  bool hasError = isShown(errorIconImageView_) || !errorText_.empty();
  std::int32_t base = value.empty() ? (hasError ? 2 : 1) : (hasError ? 4 : 3);
  // With text "ab" and an error the base is 4, giving 8 during editing (operation 1 or 2) and 4
  // for other operations; with neither text nor error it is 1, giving 5 or 1.
  mode_ = (operation == 1 || operation == 2) ? base + 4 : base;
  later(0, [](QGlobalFormTextField& f) { f.updateUIAfterValidationIsComplete(); });
}

void QGlobalFormTextField::applyLabelStyle(const platform::Font& font, const platform::Color& color,
                                           const std::string& text) {
  errorOrTitleLabel_->setFont(font);
  errorOrTitleLabel_->setTextColor(color);
  errorOrTitleLabel_->setText(text);
  // Derived from the colour, so an error drawn in another colour would reach describeAttributes as
  // a plain title.
  labelShowsError_ = color == QFormStyle::errorTextColor();
}

void QGlobalFormTextField::updateUIAfterValidationIsComplete() {
  // Modes 2 and 4 can come from a visible icon alone; the placeholder then stands in and is drawn
  // in the error colour.
  const std::string errorOrPlaceholder = errorText_.empty() ? textFieldPlaceholder_ : errorText_;
  bool editingMode = mode_ >= 5 && mode_ <= 8;
  if (footerBorderView_)
    footerBorderView_->setBackgroundColor(editingMode ? QFormStyle::focusBorderColor() : QFormStyle::borderColor());
  // A part of a multi-field row keeps its borders' visibility as set from outside; just the footer
  // colour follows editing.
  bool keepsBorders = isPartOfMultiTextField_;
  if (editingMode) {
    if (!keepsBorders) {
      if (headerBorderView_) headerBorderView_->setHidden(false);
      if (footerBorderView_) footerBorderView_->setHidden(false);
    }
  } else if (!keepsBorders && !isLastFormField_ && footerBorderView_) {
    footerBorderView_->setHidden(true);
  }
  bool addHidden = !isShown(addButton_);
  auto titleStyle = [&] {
    applyLabelStyle(QFontManager::SDKBoldFont(11), QFormStyle::titleTextColor(), textFieldPlaceholder_);
  };
  auto errorStyle = [&] {
    applyLabelStyle(QFontManager::SDKFont(11), QFormStyle::errorTextColor(), errorOrPlaceholder);
  };
  switch (mode_) {
    case 2:
    case 4:
      errorStyle();
      if (addHidden) showErrorIcon();
      break;
    case 3:
      applyLabelStyle(QFontManager::SDKFont(11), QFormStyle::titleTextColor(), textFieldPlaceholder_);
      if (addHidden) hideErrorIcon();
      break;
    case 5:
      titleStyle();
      if (addHidden) hideErrorIcon();
      break;
    case 6:
    case 7:
    case 8:
      titleStyle();
      // In modes 6 and 8 the error replaces the title only when continuousValidation_ is on. It
      // starts off and textFieldDidEndEditing switches it on, so by default a first entry is not
      // marked wrong while it is being typed.
      if (mode_ != 7 && continuousValidation_) errorStyle();
      if (!textField_->storedText().empty() && addHidden) showClearButton();
      break;
    default:
      // Mode 1 keeps the title but draws it invisibly.
      applyLabelStyle(errorOrTitleLabel_->font(), platform::Color::clearColor(), textFieldPlaceholder_);
      break;
  }
}

void QGlobalFormTextField::resetToEmpty() {
  textField_->setText("");
  errorText_.clear();
  hideErrorIcon();
  mode_ = 1;
  later(0, [](QGlobalFormTextField& f) { f.updateUIAfterValidationIsComplete(); });
}

// ---------------------------------------------------------------- actions

void QGlobalFormTextField::addButtonTapped() {
  // The local owner keeps the field alive if the delegate releases it during the call; the same
  // guard stands in the methods below that go on working after a delegate call.
  auto keep = shared_from_this();
  if (auto d = delegate()) d->globalTextFieldAddTappedFor(*this, *textField_);
}

void QGlobalFormTextField::clearButtonTapped() {
  auto keep = shared_from_this();
  if (auto d = delegate()) d->globalTextFieldShouldClear(*this, *textField_);
  hideClearButton();
  // Two delays follow each other, so the new mode comes about 0.1 s after the tap. Operation 2 or
  // 3 is picked by whether the input is still being edited when the first delay ends.
  later(DELAY_TO_VALIDATE_THE_FIELD,
        [](QGlobalFormTextField& f) { f.updateUIForValidationForOperation(f.textField_->isEditing() ? 2 : 3); });
}

// ---------------------------------------------------------------- text input delegate

bool QGlobalFormTextField::textFieldShouldBeginEditing(platform::TextField& textField) {
  if (!editable_) return false;
  auto d = delegate();
  return !d || d->globalTextFieldShouldBeginEditing(*this, textField);
}

void QGlobalFormTextField::textFieldDidBeginEditing(platform::TextField& textField) {
  auto keep = shared_from_this();
  // Hidden before the mode is computed, so an icon left from the last check does not make this an
  // error mode by itself; a text in errorText_ still does.
  hideErrorIcon();
  if (!textField.storedText().empty() && !isShown(addButton_)) showClearButton();
  textField.setPlaceholder(textFieldPlaceholderHelperText_);
  setLabelTitle(textFieldPlaceholder_);
  if (auto d = delegate()) d->globalTextFieldDidBeginEditing(*this, textField);
  later(0, [](QGlobalFormTextField& f) { f.updateModeForOperation(1); });
}

bool QGlobalFormTextField::textFieldShouldChangeCharactersInRange(platform::TextField& textField,
                                                                  platform::TextRange range,
                                                                  const std::string& replacement) {
  auto keep = shared_from_this();
  // The edit has not been applied yet, so the result is predicted: with "abc", an empty
  // replacement for location 0, length 3 empties the input, and one for location 2, length 1 does
  // not. The length is in UTF-16 units to match the range, where one visible character can take
  // two or more.
  std::size_t length = platform::Utf16::length(textField.storedText());
  bool emptying = replacement.empty() && range.location == 0 && range.length == length;
  auto d = delegate();
  bool accepted =
      !d || d->globalTextFieldWithTextFieldShouldChangeCharactersInRange(*this, textField, range, replacement);
  if (!isShown(addButton_)) {
    if (emptying)
      hideClearButton();
    else
      showClearButton();
  }
  if (!replacement.empty()) textField_->selectTextAtRange(textField.selectedRange().location, 0);
  // The edit has taken effect by the time the block runs. The conditions are tested there and not
  // at the keystroke, since focus or settings can change in between.
  later(DELAY_TO_VALIDATE_THE_FIELD, [emptying](QGlobalFormTextField& f) {
    if (!f.validateEachCharacter_ || !f.continuousValidation_ || !f.textField_->isEditing()) return;
    // Without this, a textFieldText_ the screen has not updated would still count as a value and
    // give mode 7 instead of 5 in a field with no error.
    if (emptying) f.setTextFieldText("");
    f.updateModeForOperation(2);
  });
  return accepted;
}

bool QGlobalFormTextField::textFieldShouldEndEditing(platform::TextField& textField) {
  auto d = delegate();
  return !d || d->globalTextFieldShouldEndEditing(*this, textField);
}

void QGlobalFormTextField::textFieldDidEndEditing(platform::TextField& textField) {
  auto keep = shared_from_this();
  hideClearButton();
  if (auto d = delegate()) d->globalTextFieldDidEndEditing(*this, textField);
  // Set after the callback, so it ends up on whatever the delegate chose there; later edits are
  // then judged while they are typed, if validateEachCharacter_ is on.
  continuousValidation_ = true;
  textField.setPlaceholder(textFieldPlaceholder_);
  updateUIForValidationForOperation(3);
}

bool QGlobalFormTextField::textFieldShouldReturn(platform::TextField& textField) {
  auto d = delegate();
  return !d || d->globalTextFieldShouldReturn(*this, textField);
}

// ---------------------------------------------------------------- touches and dump

std::shared_ptr<platform::View> QGlobalFormTextField::hitTest(platform::Point point) {
  // A hidden, inactive, nearly transparent or missed field leaves the answer to the platform. As
  // the point has to lie inside the field, the clear button's margin ends at the field's edge.
  if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01 || !pointInside(point))
    return platform::View::hitTest(point);
  auto frameOf = [this](const std::shared_ptr<platform::View>& v) { return v->convertRectToView(v->bounds(), this); };
  if (clearButton_ && clearButton_->tag() == kFormFieldControlShownTag) {
    platform::Rect f = frameOf(clearButton_);
    // A 20 by 20 button at (340, 20) takes touches from x 330 to 370 and y 10 to 50, which
    // includes (332, 12).
    platform::Rect around(f.x() - 10, f.y() - 10, f.width() + 20, f.height() + 20);
    if (around.contains(point)) return clearButton_;
  }
  if (addButton_ && addButton_->tag() == kFormFieldControlShownTag && frameOf(addButton_).contains(point))
    return addButton_;
  return textField_;
}

void QGlobalFormTextField::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  // Null until addViewFromXib has run, for instance on a field built with the constructor alone.
  if (!textField_) return;
  bool empty = textField_->storedText().empty();
  QFormFieldDump::describe(out, *textField_, empty, textField_->placeholder(), errorOrTitleLabel_.get(),
                           labelShowsError_);
  QFormFieldDump::describeControl(out, clearButton_.get(), "clear-button");
  QFormFieldDump::describeControl(out, addButton_.get(), "add-button");
  QFormFieldDump::describeControl(out, errorIconImageView_.get(), "error-icon");
  out.push_back("mode=" + std::to_string(mode_));
}

// ---------------------------------------------------------------- QCustomMenuTextField

bool QCustomMenuTextField::textFieldCanPerformAction(platform::TextField&, platform::EditAction action) {
  // Reached through QTextField::canPerformAction, which returns it as final: Paste is offered even
  // where the platform would refuse it.
  return action == platform::EditAction::Paste;
}

}  // namespace quor
