/*
 * Keeps a list of address rows in step with the typed text, although requests are delayed and
 * answers arrive later. startSuggestionWithContext takes a new generation number, waits, and goes
 * on to sendRequest; the helper's answers then reach adjustView, which hides surplus rows, and
 * loadSuggestion, which fills and shows one. The number is compared before sending and again in
 * both answers, so work begun for older text drops out. A tap on a row hands its address to the
 * delegate and closes the list shortly after.
 */
#include "ui/QGlobalFormSuggestionView.h"

#include "platform/base/DispatchQueue.h"
#include "platform/ui/LayoutLoader.h"
#include "records/QLocale.h"
#include "ui/QFontManager.h"
#include "ui/QGlobalFormTextField2.h"

namespace quor {

namespace {

constexpr double kRowHeight = 40;

}  // namespace

QGlobalFormSuggestionView::QGlobalFormSuggestionView() = default;

std::shared_ptr<QGlobalFormSuggestionView> QGlobalFormSuggestionView::create() {
  auto list = std::make_shared<QGlobalFormSuggestionView>();
  list->awakeFromLayout();
  return list;
}

void QGlobalFormSuggestionView::awakeFromLayout() {
  // A second wake must stop here: it would stack another set of rows with the same tags, and
  // rowAtIndex would find only the first set.
  if (loaded_) return;
  loaded_ = true;
  auto loaded = platform::LayoutLoader::loadLayout("QGlobalFormSuggestionView", shared_from_this());
  if (loaded && !loaded->topLevelViews.empty()) {
    auto background = loaded->topLevelViews.front();
    background->setFrame({0, 0, bounds().width(), bounds().height()});
    // A plain subview, not an arranged one, so the stack does not lay it out as a row and
    // rowAtIndex does not meet it.
    addSubview(background);
  }
  addressHelper_ = std::make_shared<GoogleAddressHelper>();
  viewSetup();
}

void QGlobalFormSuggestionView::viewSetup() {
  for (std::size_t i = 0; i < kNumberOfRows; ++i) {
    auto row = getNewButtonForIndex(i);
    addArrangedSubview(row);
    row->setHidden(true);
  }
}

std::shared_ptr<UIButtonWithAddress> QGlobalFormSuggestionView::getNewButtonForIndex(std::size_t index) {
  auto row = std::make_shared<UIButtonWithAddress>();
  row->setFrame({0, 0, bounds().width(), kRowHeight});
  row->setAutoresizingMask(platform::kAutoresizingFlexibleWidth);
  row->setAlpha(1);
  row->setTitle("Button");
  row->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Left);
  row->setTitleEdgeInsets({0, 8, 0, 8});
  row->setBackgroundColor(platform::Color::rgb255(204, 204, 204));
  row->setTitleColor(platform::Color::rgb255(51, 51, 51));
  row->setTitleColor(platform::Color::rgb255(249, 159, 0), platform::kControlStateHighlighted);
  row->setTitleColor(platform::Color::rgb255(249, 159, 0), platform::kControlStateSelected);
  row->titleLabel()->setFont(QFontManager::SDKFont(14));
  row->titleLabel()->setLineBreakMode(platform::LineBreakMode::TruncatingTail);
  row->setEnabled(true);
  row->setTag(getViewTag(index));
  // Both captures are weak because the row keeps this handler and the list keeps the row; strong
  // ones would form a cycle and neither would be freed.
  std::weak_ptr<QGlobalFormSuggestionView> weak =
      std::static_pointer_cast<QGlobalFormSuggestionView>(shared_from_this());
  std::weak_ptr<UIButtonWithAddress> weakRow = row;
  row->addTarget(
      this,
      [weak, weakRow](platform::Control&) {
        auto self = weak.lock();
        auto pressed = weakRow.lock();
        if (self && pressed) self->buttonClicked(pressed);
      },
      platform::kControlEventTouchUpInside, "buttonClicked");
  return row;
}

std::shared_ptr<UIButtonWithAddress> QGlobalFormSuggestionView::rowAtIndex(std::size_t index) const {
  if (index >= kNumberOfRows) return nullptr;
  for (auto& view : arrangedSubviews()) {
    // Rows are found by tag, not by position: index 3 looks for tag 13. The cast is unchecked, so
    // an arranged view tagged 10 to 16 has to be a UIButtonWithAddress.
    if (view->tag() == getViewTag(index)) return std::static_pointer_cast<UIButtonWithAddress>(view);
  }
  return nullptr;
}

void QGlobalFormSuggestionView::startSuggestionWithContext(const QGlobalFormTextField2& field) {
  auto locale = field.locale();
  std::string language = "en";
  // The locale's own code is used only for languageEnum 0 or 1 and when one is present; a missing
  // locale, another value or no code leaves "en".
  if (locale && (locale->languageEnum == 0 || locale->languageEnum == 1) && locale->languageCode)
    language = *locale->languageCode;
  std::string country = locale ? locale->shortCountryName.value_or("") : "";
  // Raising the number makes earlier work stale at once: if 4 was waiting, its block finds 5 and
  // does nothing.
  std::uint64_t generation = ++generation_;
  std::weak_ptr<QGlobalFormSuggestionView> weak =
      std::static_pointer_cast<QGlobalFormSuggestionView>(shared_from_this());
  // One request per pause in typing: a keystroke within the delay supersedes the one before.
  platform::DispatchQueue::main().after(kSuggestionDelay,
                                        [weak, generation, text = field.textFieldText(), country, language] {
                                          auto self = weak.lock();
                                          if (self && self->generation_ == generation)
                                            self->sendRequest(generation, text, country, language);
                                        });
}

void QGlobalFormSuggestionView::sendRequest(std::uint64_t generation, const std::string& text,
                                            const std::string& country, const std::string& language) {
  std::weak_ptr<QGlobalFormSuggestionView> weak =
      std::static_pointer_cast<QGlobalFormSuggestionView>(shared_from_this());
  addressHelper_->getGoogleSuggestedAddresses(
      text, country, language,
      [weak, generation](std::size_t count) {
        auto self = weak.lock();
        if (self && self->generation_ == generation) self->adjustView(count);
      },
      [weak, generation](const std::shared_ptr<GoogleSuggestedAddress>& suggestion) {
        auto self = weak.lock();
        if (self && self->generation_ == generation) self->loadSuggestion(suggestion);
      });
}

void QGlobalFormSuggestionView::adjustView(std::size_t count) {
  // With count 3, rows 3 to 6 are hidden and rows 0 to 2 stay as they are; showing them is left to
  // loadSuggestion. A count of 7 or more leaves no surplus rows.
  if (count >= kNumberOfRows) return;
  for (std::size_t i = count; i < kNumberOfRows; ++i) {
    auto row = rowAtIndex(i);
    if (row && !row->isHidden()) row->setHidden(true);
  }
}

void QGlobalFormSuggestionView::loadSuggestion(const std::shared_ptr<GoogleSuggestedAddress>& suggestion) {
  if (!suggestion || suggestion->viewIndex >= kNumberOfRows) return;
  auto row = rowAtIndex(static_cast<std::size_t>(suggestion->viewIndex));
  if (!row) return;
  if (!suggestion->address) {
    // Nothing to pick: the row must not keep showing a place of an earlier answer either.
    row->setHidden(true);
    return;
  }
  auto current = row->associatedAddress();
  if (!current || current->addressDescription != suggestion->addressDescription) {
    row->setAssociatedAddress(suggestion);
    row->setTitle(suggestion->addressDescription);
  }
  // Needed even when the description is unchanged, because adjustView may have hidden the row
  // since it was filled.
  row->setHidden(false);
}

void QGlobalFormSuggestionView::buttonClicked(const std::shared_ptr<UIButtonWithAddress>& row) {
  row->setSelected(true);
  auto chosen = row->associatedAddress();
  if (auto d = delegate()) d->getUserSelectedAddress(chosen ? chosen->address : nullptr);
  auto self = std::static_pointer_cast<QGlobalFormSuggestionView>(shared_from_this());
  // The block holds list and row strongly, so both last until the highlight is removed and the
  // rows are hidden, even if the screen lets go of them first.
  platform::DispatchQueue::main().after(kHideAfterChoice, [self, row] {
    row->setSelected(false);
    self->adjustView(0);
  });
}

void QGlobalFormSuggestionView::stopEditing() {
  // Also stops a request still waiting out the typing pause: its block finds another number and
  // sends nothing.
  ++generation_;
  adjustView(0);
}

}  // namespace quor
