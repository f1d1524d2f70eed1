#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Observable.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "records/QCountryPickerItem.h"

namespace quor {

class QLabel;

// The country (or country-and-language) chooser: a one-line title showing the choice and, below
// it, a wheel that opens when the customer taps the control and closes when focus moves
// elsewhere. The screen fills it with locales and a title function, preselects one, and observes
// `selectedLocale`. Rows are merged by title and sorted by character values. Heights: 40 closed,
// 202 open. Its content comes from the layout "QCountryPickerView" with the control as owner.
class QCountryPickerView : public platform::View,
                           public platform::PickerViewDataSource,
                           public platform::PickerViewDelegate {
 public:
  using TitleFunction = QCountryPickerItem::TitleFunction;
  // A locale, or a plain string that becomes a title-only row.
  using Element = std::variant<std::shared_ptr<QLocale>, std::string>;

  static constexpr double kTitleHeight = 40;
  static constexpr double kWheelHeight = 162;

  // The platform's initialiser only; create() also loads the content.
  QCountryPickerView() = default;
  explicit QCountryPickerView(platform::Rect frame) : platform::View(frame) {}
  static std::shared_ptr<QCountryPickerView> create(platform::Rect frame = {0, 0, 375, kTitleHeight});
  // Loads the layout, adds its first view, closes the wheel and makes the control the wheel's
  // delegate (what the platform's coder initialiser does).
  void initWithCoder();

  // A nil argument leaves that attribute alone.
  void updateTitleLableFontSize(const std::optional<platform::Font>& font, const std::optional<platform::Color>& color);
  void hideCountryPicker();
  void showCountryPicker();
  // Adds the rows (a second filling adds to the first), merges them by title and sorts them.
  void setupViewWithArray(const std::vector<Element>& array, TitleFunction titleFunction);

  // Programmatic selection: the row is selected and reported exactly as a turn of the wheel;
  // no match selects the first row. Nothing happens while the list is empty.
  void setToSelectedLocale(const std::shared_ptr<QLocale>& locale);
  void setToSelectedLocaleFromCountryCode(const std::string& code);
  void setToSelectedLocaleFromFullCountryName(const std::string& name);
  // Re-titles the rows for a new checkout locale; the choice stays and nobody is told.
  void updateWithNewLocale(const std::shared_ptr<QLocale>& locale);

  // Taps: the control (opens and takes the focus), a single tap (opens the wheel only), the
  // open/close mark (flips `editing`).
  void viewTapped();
  void handleSingleTap();
  void toggleCountryPickerView();

  // Taking the focus opens the wheel; being asked to give it up closes it.
  bool canBecomeFirstResponder() override;
  bool canResignFirstResponder() override;

  // Open state: every assignment re-applies it.
  bool editing() const { return editing_; }
  void setEditing(bool editing);

  // Observable: every assignment tells the observers, also the same item again.
  std::shared_ptr<QLocale> selectedLocale() const { return selectedLocale_.get(); }
  void setSelectedLocale(std::shared_ptr<QLocale> locale) { selectedLocale_.set(std::move(locale)); }
  platform::Observable<std::shared_ptr<QLocale>>& selectedLocaleObservable() { return selectedLocale_; }

  const std::vector<std::shared_ptr<QCountryPickerItem>>& qLocaleList() const { return qLocaleList_; }
  const std::vector<Element>& localeArray() const { return localeArray_; }
  const TitleFunction& titleLableFunction() const { return titleLableFunction_; }
  std::shared_ptr<QLabel> titleLabel() const { return titleLabel_.lock(); }
  std::shared_ptr<platform::PickerView> countryPicker() const { return countryPicker_.lock(); }
  std::shared_ptr<platform::LayoutConstraint> countryPickerHeightConstraint() const {
    return countryPickerHeightConstraint_.lock();
  }
  std::shared_ptr<platform::View> view() const { return view_.lock(); }

  // The control's width by the wheel's height plus 40.
  platform::Size intrinsicContentSize() const override;
  // No layout solver: the control takes its intrinsic height and its superview lays out again.
  void invalidateIntrinsicContentSize();

  // Wheel data source and delegate.
  long numberOfComponentsInPickerView(platform::PickerView& pickerView) override;
  long pickerViewNumberOfRowsInComponent(platform::PickerView& pickerView, long component) override;
  std::optional<std::string> pickerViewTitleForRow(platform::PickerView& pickerView, long row, long component) override;
  // The selection report: title, selectedLocale (observers told), size.
  void pickerViewDidSelectRow(platform::PickerView& pickerView, long row, long component) override;

  void bindLayout(platform::LayoutBinder& binder) override;
  void awakeFromLayout() override;
  // "open" or "closed": whether the wheel shows.
  void describeAttributes(std::vector<std::string>& out) const override;

  // The title order: UTF-16 values of the canonically composed texts (accented letters after z).
  static bool titleLess(const std::string& a, const std::string& b);
  static bool titleEqual(const std::string& a, const std::string& b);

 private:
  void selectRowAndReport(std::size_t index);
  void sortAndMerge(bool merge);
  void applyWheel(double height, bool hidden);

  bool editing_ = false;
  std::weak_ptr<QLabel> titleLabel_;
  platform::Observable<std::shared_ptr<QLocale>> selectedLocale_;
  std::vector<std::shared_ptr<QCountryPickerItem>> qLocaleList_;
  std::weak_ptr<platform::LayoutConstraint> countryPickerHeightConstraint_;
  std::weak_ptr<platform::PickerView> countryPicker_;
  std::shared_ptr<platform::TapGestureRecognizer> viewGestureRecognizer_;
  std::shared_ptr<platform::TapGestureRecognizer> toggleMarkGestureRecognizer_;
  std::vector<Element> localeArray_;
  std::weak_ptr<platform::View> view_;
  TitleFunction titleLableFunction_;
  std::shared_ptr<platform::View> content_;
};

}  // namespace quor
