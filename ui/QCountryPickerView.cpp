/*
 * Turns locales and plain strings into sorted, title-merged wheel rows, and keeps the title label
 * and the observed selection in step with the wheel. The views come from a layout, and the label,
 * wheel and height constraint are built in code where the layout lacks them. Programmatic
 * selection and a turn of the wheel both end in pickerViewDidSelectRow(), which sets the title and
 * tells the observers. Opening and closing both pass through applyWheel(), which sets the height
 * constraint that intrinsicContentSize() reads. The rows have to be filled in before a selection,
 * which an empty list ignores.
 */
#include "ui/QCountryPickerView.h"

#include <algorithm>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutLoader.h"
#include "ui/QFormFieldClasses.h"
#include "ui/QLabel.h"

namespace quor {

namespace {

// The canonical composition in UTF-16, so canonically equivalent titles compare equal.
icu::UnicodeString composed(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
  // Without a normalizer the raw text is compared: sorting still works, but equivalent spellings
  // no longer merge.
  if (U_FAILURE(status) || !nfc) return source;
  icu::UnicodeString out = nfc->normalize(source, status);
  return U_FAILURE(status) ? source : out;
}

std::string titleOf(const std::shared_ptr<QCountryPickerItem>& item) { return item->titleLabel.value_or(""); }

}  // namespace

bool QCountryPickerView::titleLess(const std::string& a, const std::string& b) {
  // Compares code units and follows no language's alphabet: "Zypern" (Z is 0x5A) comes before
  // "Österreich" (Ö is 0xD6).
  return composed(a).compare(composed(b)) < 0;
}

bool QCountryPickerView::titleEqual(const std::string& a, const std::string& b) {
  // An "e" followed by a combining acute (U+0065 U+0301) composes to U+00E9, so both spellings of
  // a title count as one.
  return composed(a).compare(composed(b)) == 0;
}

std::shared_ptr<QCountryPickerView> QCountryPickerView::create(platform::Rect frame) {
  auto control = std::make_shared<QCountryPickerView>(frame);
  // Needs shared_from_this(), which works only once make_shared has finished; the constructor
  // could not do this.
  control->initWithCoder();
  return control;
}

void QCountryPickerView::bindLayout(platform::LayoutBinder& binder) {
  binder.outlet("titleLabel", titleLabel_);
  binder.outlet("countryPicker", countryPicker_);
  binder.outlet("countryPickerHeightConstraint", countryPickerHeightConstraint_);
  binder.outlet("viewGestureRecognizer", viewGestureRecognizer_);
  binder.outlet("toggleMarkGestureRecognizer", toggleMarkGestureRecognizer_);
  binder.outlet("view", view_);
  binder.action("viewTapped", [this] { viewTapped(); });
  binder.action("toggleCountryPickerView", [this] { toggleCountryPickerView(); });
  binder.action("handleSingleTap", [this] { handleSingleTap(); });
}

void QCountryPickerView::awakeFromLayout() { initWithCoder(); }

void QCountryPickerView::initWithCoder() {
  // Both create() and awakeFromLayout() lead here, and a second load would add the content twice.
  if (content_) return;
  registerFormFieldClasses();  // the layout holds a QLabel
  auto loaded = platform::LayoutLoader::loadLayout("QCountryPickerView", shared_from_this());
  if (loaded && !loaded->topLevelViews.empty()) content_ = loaded->topLevelViews.front();
  if (!content_) content_ = std::make_shared<platform::View>();
  // Starts at the open height, 40 + 162 = 202; closing the wheel further down shrinks the content
  // to the control's bounds.
  content_->setFrame({0, 0, bounds().width(), kTitleHeight + kWheelHeight});
  addSubview(content_);
  // A layout without its parts still gives a working control.
  if (!titleLabel()) {
    auto label = std::make_shared<QLabel>(platform::Rect(15, 0, bounds().width() - 30, kTitleHeight));
    // titleLabel_ is weak, so the content must own the label before the local pointer goes out of
    // scope. The same holds for the wheel below.
    content_->addSubview(label);
    titleLabel_ = label;
  }
  if (!countryPicker()) {
    auto wheel = std::make_shared<platform::PickerView>(platform::Rect(0, kTitleHeight, bounds().width(), 0));
    content_->addSubview(wheel);
    countryPicker_ = wheel;
  }
  if (!countryPickerHeightConstraint()) {
    // With no second item, the constant alone gives the wheel's height; it starts at 0, which
    // means closed. The wheel owns the constraint, the control only watches it.
    auto c = std::make_shared<platform::LayoutConstraint>(
        countryPicker(), platform::LayoutConstraint::Attribute::Height, platform::LayoutConstraint::Relation::Equal,
        std::weak_ptr<platform::View>(), platform::LayoutConstraint::Attribute::NotAnAttribute, 1, 0);
    countryPicker()->addConstraint(c);
    countryPickerHeightConstraint_ = c;
  }
  hideCountryPicker();
  qLocaleList_.clear();
  setEditing(false);
  auto self = std::static_pointer_cast<QCountryPickerView>(shared_from_this());
  countryPicker()->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(self));
  // A data source already wired by the layout stays in place.
  if (!countryPicker()->dataSource())
    countryPicker()->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(self));
}

void QCountryPickerView::updateTitleLableFontSize(const std::optional<platform::Font>& font,
                                                  const std::optional<platform::Color>& color) {
  auto label = titleLabel();
  if (!label) return;
  if (font) label->setFont(*font);
  if (color) label->setTextColor(*color);
}

// Sets the height in both the constraint and the wheel's frame, since no solver carries one into
// the other, then resizes the control from the constraint. Opening sets 162, which makes the
// control 202 high.
void QCountryPickerView::applyWheel(double height, bool hidden) {
  if (auto c = countryPickerHeightConstraint()) c->setConstant(height);
  if (auto wheel = countryPicker()) {
    wheel->setHidden(hidden);
    platform::Rect f = wheel->frame();
    wheel->setFrame({f.x(), f.y(), f.width(), height});
  }
  invalidateIntrinsicContentSize();
}

void QCountryPickerView::hideCountryPicker() { applyWheel(0, true); }

void QCountryPickerView::showCountryPicker() { applyWheel(kWheelHeight, false); }

// showCountryPicker() and hideCountryPicker() leave editing_ alone, so a change that should keep
// flag and wheel together has to come through here.
void QCountryPickerView::setEditing(bool editing) {
  editing_ = editing;
  if (editing_)
    showCountryPicker();
  else
    hideCountryPicker();
}

void QCountryPickerView::sortAndMerge(bool merge) {
  // The sort is stable and comes first because unique() drops only neighbouring duplicates and
  // keeps the earliest of them.
  std::stable_sort(qLocaleList_.begin(), qLocaleList_.end(),
                   [](const auto& a, const auto& b) { return titleLess(titleOf(a), titleOf(b)); });
  // Re-titling passes false: two rows whose titles happen to match in the new language both stay.
  if (!merge) return;
  // Of items with one title the first one stays (rows already shown keep their identity).
  qLocaleList_.erase(std::unique(qLocaleList_.begin(), qLocaleList_.end(),
                                 [](const auto& a, const auto& b) { return titleEqual(titleOf(a), titleOf(b)); }),
                     qLocaleList_.end());
}

void QCountryPickerView::setupViewWithArray(const std::vector<Element>& array, TitleFunction titleFunction) {
  titleLableFunction_ = std::move(titleFunction);
  // Replaced on each call while qLocaleList_ grows: 3 elements and then 2 leave 2 here and up to 5
  // rows.
  localeArray_ = array;
  for (const auto& element : array) {
    if (const auto* locale = std::get_if<std::shared_ptr<QLocale>>(&element)) {
      if (!*locale) continue;
      qLocaleList_.push_back(QCountryPickerItem::initWithLocale(**locale, titleLableFunction_));
    } else {
      auto item = std::make_shared<QCountryPickerItem>();
      item->titleLabel = std::get<std::string>(element);
      qLocaleList_.push_back(item);
    }
  }
  sortAndMerge(true);
}

void QCountryPickerView::selectRowAndReport(std::size_t index) {
  auto wheel = countryPicker();
  // An empty list fails this test even for the default index 0, so neither the label nor the
  // observers hear of it.
  if (!wheel || index >= qLocaleList_.size()) return;
  wheel->selectRow(static_cast<long>(index), 0, false);
  pickerViewDidSelectRow(*wheel, static_cast<long>(index), 0);
}

void QCountryPickerView::setToSelectedLocale(const std::shared_ptr<QLocale>& locale) {
  // Rows are found by the title the function makes for the locale, because merging left one row
  // per title. Without a locale or a function there is no key, and row 0 is taken.
  std::optional<std::string> key;
  if (locale && titleLableFunction_) key = titleLableFunction_(*locale);
  std::size_t index = 0;
  for (std::size_t i = 0; i < qLocaleList_.size(); ++i) {
    if (key && qLocaleList_[i]->titleLabel == key) {
      index = i;
      break;
    }
  }
  selectRowAndReport(index);
}

// Where several rows share a code, such as one country in two languages, the first in title order
// is chosen.
void QCountryPickerView::setToSelectedLocaleFromCountryCode(const std::string& code) {
  std::size_t index = 0;
  for (std::size_t i = 0; i < qLocaleList_.size(); ++i) {
    if (qLocaleList_[i]->shortCountryName == code) {
      index = i;
      break;
    }
  }
  selectRowAndReport(index);
}

void QCountryPickerView::setToSelectedLocaleFromFullCountryName(const std::string& name) {
  std::size_t index = 0;
  for (std::size_t i = 0; i < qLocaleList_.size(); ++i) {
    // An exact comparison: a name in different case matches nothing and falls back to row 0.
    if (qLocaleList_[i]->fullCountryName == name) {
      index = i;
      break;
    }
  }
  selectRowAndReport(index);
}

void QCountryPickerView::updateWithNewLocale(const std::shared_ptr<QLocale>& locale) {
  auto wheel = countryPicker();
  if (!wheel || qLocaleList_.empty()) return;
  // Sorting the new titles can move the chosen row, so the item itself is remembered and its new
  // position looked up afterwards.
  long row = wheel->selectedRowInComponent(0);
  std::shared_ptr<QCountryPickerItem> remembered = row >= 0 && static_cast<std::size_t>(row) < qLocaleList_.size()
                                                       ? qLocaleList_[static_cast<std::size_t>(row)]
                                                       : nullptr;
  for (const auto& item : qLocaleList_) item->updateWithSDKLocale(locale, titleLableFunction_);
  sortAndMerge(false);
  // The wheel must reload before the selection below, whose row number counts in the new order.
  wheel->reloadAllComponents();
  auto it = std::find(qLocaleList_.begin(), qLocaleList_.end(), remembered);
  if (it == qLocaleList_.end()) return;
  // Set directly and not through selectRowAndReport(), which would tell the observers of a choice
  // nobody made.
  wheel->selectRow(static_cast<long>(it - qLocaleList_.begin()), 0, false);
  if (auto label = titleLabel()) label->setText(titleOf(*it));
}

void QCountryPickerView::viewTapped() {
  if (editing_) return;
  setEditing(true);
  becomeFirstResponder();
}

void QCountryPickerView::handleSingleTap() { showCountryPicker(); }

void QCountryPickerView::toggleCountryPickerView() { setEditing(!editing_); }

// A query with a side effect: calling it just to learn the answer opens the wheel, as
// canResignFirstResponder() closes it.
bool QCountryPickerView::canBecomeFirstResponder() {
  setEditing(true);
  return true;
}

bool QCountryPickerView::canResignFirstResponder() {
  setEditing(false);
  return true;
}

// Although const, this also fits the layout's root view to the control's current frame. A missing
// constraint counts as a closed wheel, so a control 375 wide then measures 375 by 40.
platform::Size QCountryPickerView::intrinsicContentSize() const {
  if (auto root = view()) root->setFrame({0, 0, frame().width(), frame().height()});
  auto c = countryPickerHeightConstraint();
  return {frame().width(), (c ? c->constant() : 0) + kTitleHeight};
}

void QCountryPickerView::invalidateIntrinsicContentSize() {
  platform::Rect f = frame();
  platform::Size size = intrinsicContentSize();
  // The new frame has to be set before bounds() is copied to the content, which would otherwise
  // keep the old height.
  setFrame({f.x(), f.y(), f.width(), size.height});
  if (content_) content_->setFrame(bounds());
  if (auto parent = superview()) parent->setNeedsLayout();
}

long QCountryPickerView::numberOfComponentsInPickerView(platform::PickerView&) { return 1; }

long QCountryPickerView::pickerViewNumberOfRowsInComponent(platform::PickerView&, long) {
  return static_cast<long>(qLocaleList_.size());
}

std::optional<std::string> QCountryPickerView::pickerViewTitleForRow(platform::PickerView&, long row, long) {
  if (row < 0 || static_cast<std::size_t>(row) >= qLocaleList_.size()) return std::nullopt;
  return qLocaleList_[static_cast<std::size_t>(row)]->titleLabel;
}

void QCountryPickerView::pickerViewDidSelectRow(platform::PickerView&, long row, long) {
  if (row < 0 || static_cast<std::size_t>(row) >= qLocaleList_.size()) return;
  auto item = qLocaleList_[static_cast<std::size_t>(row)];
  // An observer told of the choice may let go of the control; this pointer keeps it alive until
  // the size update at the end.
  auto keep = shared_from_this();
  if (auto label = titleLabel()) label->setText(titleOf(item));
  setSelectedLocale(item);
  invalidateIntrinsicContentSize();
}

void QCountryPickerView::describeAttributes(std::vector<std::string>& out) const {
  platform::View::describeAttributes(out);
  auto c = countryPickerHeightConstraint();
  // Read from the constraint and not from editing_, so a wheel opened by handleSingleTap() counts
  // as open too.
  out.push_back(c && c->constant() > 0 ? "open" : "closed");
}

}  // namespace quor
