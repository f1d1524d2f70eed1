/*
 * Joins a suggesting input field and the list under it into one form view whose height follows the
 * list. Waking loads the layout, creates whichever part it did not bind, and connects the two;
 * from then on the field's verified flag is copied to the wrapper and a change in a row's
 * visibility refits the frames. Reset, focus and country changes are passed inward, while the
 * field's return key comes back through nextButtonClicked and goes on to the wrapper's own
 * delegate. These calls need awakeFromLayout to have run, since they use the parts without
 * checking for them.
 */
#include "ui/QGlobalFormTextFieldSuggested.h"

#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutLoader.h"
#include "ui/QFormFieldClasses.h"

namespace quor {

QGlobalFormTextFieldSuggested::QGlobalFormTextFieldSuggested() = default;

QGlobalFormTextFieldSuggested::~QGlobalFormTextFieldSuggested() {
  // Observers are registered under this wrapper's address, so they come off before it goes; the
  // field or the rows may be held elsewhere and outlive it.
  if (textField_) textField_->verifiedObservable().removeObserver(this);
  if (suggestionView_) {
    for (auto& row : suggestionView_->arrangedSubviews()) row->removeHiddenObserver(this);
  }
}

std::shared_ptr<QGlobalFormTextFieldSuggested> QGlobalFormTextFieldSuggested::create() {
  auto wrapper = std::make_shared<QGlobalFormTextFieldSuggested>();
  // Waking uses shared_from_this, which works only once a shared pointer owns the object, so it
  // cannot be done in the constructor.
  wrapper->awakeFromLayout();
  return wrapper;
}

void QGlobalFormTextFieldSuggested::bindLayout(platform::LayoutBinder& binder) {
  binder.outlet("textField", textField_);
  binder.outlet("suggestionView", suggestionView_);
}

void QGlobalFormTextFieldSuggested::awakeFromLayout() {
  if (loaded_) return;
  loaded_ = true;
  registerFormFieldClasses();
  auto loaded = platform::LayoutLoader::loadLayout("QGlobalFormTextFieldSuggested", shared_from_this());
  if (loaded && !loaded->topLevelViews.empty()) content_ = loaded->topLevelViews.front();
  if (!content_) content_ = std::make_shared<platform::View>();
  if (!textField_) {
    textField_ = QGlobalFormTextField2::create<QGlobalFormTextField2ForSuggestions>();
    content_->addSubview(textField_);
  }
  if (!suggestionView_) {
    suggestionView_ = QGlobalFormSuggestionView::create();
    content_->addSubview(suggestionView_);
  }
  platform::Rect field = textField_->frame();
  // Made in code: the wrapper takes the field's size; placed in a layout it keeps its own width.
  double width = bounds().width() > 0 ? bounds().width() : field.width();
  setFrame({frame().x(), frame().y(), width, field.height()});
  addSubview(content_);
  viewSetup();
}

void QGlobalFormTextFieldSuggested::viewSetup() {
  textField_->setSuggestionView(suggestionView_);
  auto self = std::static_pointer_cast<QGlobalFormTextFieldSuggested>(shared_from_this());
  textField_->setDelegate(std::static_pointer_cast<QGlobalFormTextFieldNextButtonProtocol>(self));
  std::weak_ptr<QGlobalFormTextFieldSuggested> weak = self;
  // The wrapper owns the field and the list, which keep these blocks, so the blocks hold it weakly
  // to avoid a cycle.
  textField_->verifiedObservable().addObserver(this, [weak](bool, bool) {
    if (auto wrapper = weak.lock()) wrapper->verified_.set(wrapper->textField_->getVerifiedStatus());
  });
  for (auto& row : suggestionView_->arrangedSubviews()) {
    row->addHiddenObserver(this, [weak](bool, bool) {
      if (auto wrapper = weak.lock()) wrapper->fitToContents();
    });
  }
  fitToContents();
}

void QGlobalFormTextFieldSuggested::fitToContents() {
  const double width = bounds().width();
  const double fieldHeight = textField_->frame().height();
  const double listHeight = suggestionView_->intrinsicContentSize().height;
  // With a field 60 high and a list of 120, the content is 180 high, the list starts at y 60 and
  // the wrapper becomes 180; a list of height 0 brings it back to 60.
  content_->setFrame({0, 0, width, fieldHeight + listHeight});
  textField_->setFrame({0, 0, width, fieldHeight});
  suggestionView_->setFrame({0, fieldHeight, width, listHeight});
  suggestionView_->layoutIfNeeded();
  platform::Rect f = frame();
  if (f.height() != fieldHeight + listHeight) setFrame({f.x(), f.y(), f.width(), fieldHeight + listHeight});
}

void QGlobalFormTextFieldSuggested::updateWithNewCountry(const std::shared_ptr<QCountry>& country,
                                                         const std::string& table) {
  textField_->updateWithNewCountry(country, table);
  suggestionView_->stopEditing();
}

void QGlobalFormTextFieldSuggested::reset() {
  // The list takes the wrapper's delegate for its picks here, if that object also implements
  // suggestionViewDelegate; one already set is kept.
  if (!suggestionView_->delegate()) {
    if (auto picks = std::dynamic_pointer_cast<suggestionViewDelegate>(delegate())) suggestionView_->setDelegate(picks);
  }
  textField_->reset();
}

void QGlobalFormTextFieldSuggested::startEditing() {
  if (!textField_->textField()->isFirstResponder()) textField_->startEditing();
}

void QGlobalFormTextFieldSuggested::stopEditing() {
  if (textField_->textField()->isFirstResponder()) textField_->stopEditing();
  suggestionView_->stopEditing();
}

void QGlobalFormTextFieldSuggested::nextButtonClicked(const std::shared_ptr<platform::View>&) {
  // Held so that the wrapper lasts until its delegate has returned.
  auto self = shared_from_this();
  stopEditing();
  if (auto d = delegate()) d->nextButtonClicked(self);
}

std::shared_ptr<platform::View> QGlobalFormTextFieldSuggested::hitTest(platform::Point point) {
  if (!isHidden() && pointInside(point)) {
    if (auto parent = superview()) parent->bringSubviewToFront(shared_from_this());
  }
  return View::hitTest(point);
}

}  // namespace quor
