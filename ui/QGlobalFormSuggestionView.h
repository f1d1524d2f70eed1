#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/StackView.h"
#include "records/QBaseAddress.h"
#include "services/GoogleAddressHelper.h"
#include "ui/UIButtonWithAddress.h"

namespace quor {

class QGlobalFormTextField2;

// Told which address the customer picked from the suggestion list.
class suggestionViewDelegate {
 public:
  virtual ~suggestionViewDelegate() = default;
  virtual void getUserSelectedAddress(const std::shared_ptr<QBaseAddress>& address) = 0;
};

// The place suggestions under the first address line: a vertical stack of seven rows (index 0 to
// 6, tagged index + 10), hidden until a suggestion with an address fills them. Typing is
// debounced (kSuggestionDelay seconds after the last keystroke one request goes out), and the
// answers to an earlier request never fill the list once a newer keystroke came, nor once the
// list was closed. Main thread only.
class QGlobalFormSuggestionView : public platform::StackView {
 public:
  // The map-service helper reads no more predictions than these rows.
  static constexpr std::size_t kNumberOfRows = GoogleAddressHelper::kMaxPredictions;
  static constexpr double kSuggestionDelay = 0.3;
  static constexpr double kHideAfterChoice = 0.5;

  // The platform's initialiser only; create() also loads the list's layout. A list placed in
  // another layout loads its own when it wakes.
  QGlobalFormSuggestionView();
  static std::shared_ptr<QGlobalFormSuggestionView> create();

  std::shared_ptr<suggestionViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<suggestionViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<GoogleAddressHelper>& addressHelper() const { return addressHelper_; }

  static std::int64_t getViewTag(std::size_t index) { return static_cast<std::int64_t>(index) + 10; }
  static std::int64_t getIndexFromViewTag(std::int64_t tag) { return tag - 10; }
  std::shared_ptr<UIButtonWithAddress> rowAtIndex(std::size_t index) const;

  // Asks for suggestions for the field's text (after the typing pause).
  void startSuggestionWithContext(const QGlobalFormTextField2& field);
  // Hides rows n to 6.
  void adjustView(std::size_t count);
  // Fills and shows the suggestion's row (none for an index of 7 or more, or without address).
  void loadSuggestion(const std::shared_ptr<GoogleSuggestedAddress>& suggestion);
  void buttonClicked(const std::shared_ptr<UIButtonWithAddress>& row);
  // Closes the list: every row hidden; answers still on their way are dropped.
  void stopEditing();

  void awakeFromLayout() override;

 private:
  void viewSetup();
  std::shared_ptr<UIButtonWithAddress> getNewButtonForIndex(std::size_t index);
  void sendRequest(std::uint64_t generation, const std::string& text, const std::string& country,
                   const std::string& language);

  std::weak_ptr<suggestionViewDelegate> delegate_;
  std::shared_ptr<GoogleAddressHelper> addressHelper_;
  // Counts keystrokes and closings; an answer belongs to the generation that asked for it.
  std::uint64_t generation_ = 0;
  bool loaded_ = false;
};

}  // namespace quor
