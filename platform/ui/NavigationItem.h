/*
 * Holds the title, views and buttons one screen gives to a navigation bar, together with a weak
 * link to the bar. Setters defined in the source file report each change to that bar, while the
 * ones written inline only store their value.
 */
#pragma once

#include <memory>
#include <string>

namespace quor::platform {

class BarButtonItem;
class NavigationBar;
class View;

// What a screen shows in the navigation bar while it is on top.
class NavigationItem : public std::enable_shared_from_this<NavigationItem> {
 public:
  NavigationItem() = default;
  explicit NavigationItem(std::string title) : title_(std::move(title)) {}

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> view);
  const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return left_; }
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
  const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return right_; }
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
  const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
  // Stores the item without calling changed, so the bar hears nothing of it.
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { back_ = std::move(item); }
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides, bool animated = false);
  const std::string& prompt() const { return prompt_; }
  void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }

 private:
  // Lets the bar reach bar_, which no method of this class assigns.
  friend class NavigationBar;
  void changed();

  std::string title_;
  std::shared_ptr<View> titleView_;
  std::shared_ptr<BarButtonItem> left_, right_, back_;
  bool hidesBackButton_ = false;
  std::string prompt_;
  // Weak, so an item kept by its screen does not keep the bar alive.
  std::weak_ptr<NavigationBar> bar_;
};

}  // namespace quor::platform
