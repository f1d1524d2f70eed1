/*
 * Lets a screen supply the titles, accessibility hints, visibility, enabled state and back image
 * of a navigation bar's two buttons, and receive their taps. Each question passes the bar and the
 * item concerned, and the answer travels back as the return value, so this interface holds no
 * state. QViewControllerProtocol inherits it, and every method has a default body, so a screen
 * overrides just those it cares about.
 */
#pragma once

#include <optional>
#include <string>

namespace quor::platform {
// Declarations suffice because the signatures use pointers and references; an override that calls
// into the item or the bar must include the full header.
class BarButtonItem;
}

namespace quor {

class QCustomNavBar;

// What the checkout's navigation bar asks the screen on top. Every question is optional: an
// unanswered one (std::nullopt) leaves the bar's own value, as when the screen lacks the method.
class QViewControllerCustomNavBarProtocol {
 public:
  virtual ~QViewControllerCustomNavBarProtocol() = default;

  // An override must repeat this signature exactly and should be marked override, otherwise it
  // becomes a separate method and the default keeps answering.
  virtual std::optional<std::string> navigationBarTitleOfLeftItem(QCustomNavBar& bar, platform::BarButtonItem* item) {
    (void)bar, (void)item;
    // Differs from an empty string, which counts as an answer.
    return std::nullopt;
  }
  virtual std::optional<std::string> navigationBarTitleOfRightItem(QCustomNavBar& bar, platform::BarButtonItem* item) {
    (void)bar, (void)item;
    return std::nullopt;
  }
  // Returns nothing, so the caller cannot tell a handled tap from one ignored by this empty
  // default.
  virtual void navigationBarDidTapLeftItem(QCustomNavBar& bar, platform::BarButtonItem* item) { (void)bar, (void)item; }
  virtual void navigationBarDidTapRightItem(QCustomNavBar& bar, platform::BarButtonItem* item) {
    (void)bar, (void)item;
  }
  virtual std::optional<std::string> navigationBarAccessibilityHintOfLeftItem(QCustomNavBar& bar,
                                                                              platform::BarButtonItem* item) {
    (void)bar, (void)item;
    return std::nullopt;
  }
  virtual std::optional<std::string> navigationBarAccessibilityHintOfRightItem(QCustomNavBar& bar,
                                                                               platform::BarButtonItem* item) {
    (void)bar, (void)item;
    return std::nullopt;
  }
  // Three outcomes: true, false or unanswered. An optional holding false still tests as true in a
  // condition, so check for presence first and then read the value.
  virtual std::optional<bool> navigationBarShowHideLeftButtonForItem(QCustomNavBar& bar,
                                                                     platform::BarButtonItem* item) {
    (void)bar, (void)item;
    return std::nullopt;
  }
  virtual std::optional<bool> navigationBarShowHideRightButtonForItem(QCustomNavBar& bar,
                                                                      platform::BarButtonItem* item) {
    (void)bar, (void)item;
    return std::nullopt;
  }
  virtual std::optional<bool> navigationBarEnableDisableLeftButtonForItem(QCustomNavBar& bar,
                                                                          platform::BarButtonItem* item) {
    (void)bar, (void)item;
    return std::nullopt;
  }
  virtual std::optional<bool> navigationBarEnableDisableRightButtonForItem(QCustomNavBar& bar,
                                                                           platform::BarButtonItem* item) {
    (void)bar, (void)item;
    return std::nullopt;
  }
  virtual std::optional<bool> navigationBarShowBackImage(QCustomNavBar& bar, platform::BarButtonItem* item) {
    (void)bar, (void)item;
    return std::nullopt;
  }
};

}  // namespace quor
