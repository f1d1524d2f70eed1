#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace quor::platform {

class Image;
class NavigationItem;

enum class BarMetrics { Default = 0, Compact = 1 };
enum class BarStyle { Default = 0, Black = 1 };

// The bar of a navigation container: a stack of items, the top one shown. The custom views of the
// top item's left and right bar button items are subviews of the bar while that item is on top.
class NavigationBar : public View {
 public:
  NavigationBar();
  explicit NavigationBar(Rect frame);

  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
  void pushNavigationItem(const std::shared_ptr<NavigationItem>& item, bool animated = false);
  std::shared_ptr<NavigationItem> popNavigationItemAnimated(bool animated = false);
  std::shared_ptr<NavigationItem> topItem() const;
  std::shared_ptr<NavigationItem> backItem() const;

  const std::optional<Color>& barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> color) { barTintColor_ = std::move(color); }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle style) { barStyle_ = style; }
  std::shared_ptr<Image> backgroundImageForBarMetrics(BarMetrics metrics) const;
  void setBackgroundImage(std::shared_ptr<Image> image, BarMetrics metrics);
  const std::shared_ptr<Image>& shadowImage() const { return shadowImage_; }
  void setShadowImage(std::shared_ptr<Image> image) { shadowImage_ = std::move(image); }

  // Standard height 44 at the offered width.
  Size sizeThatFits(Size size) const override;
  // Places the top item's custom views (left at x 8, right 8 from the right edge, centred).
  void layoutSubviews() override;

 private:
  friend class NavigationItem;
  void itemChanged(const NavigationItem& item);
  void installItemViews();

  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::vector<std::weak_ptr<View>> installed_;
  std::optional<Color> barTintColor_;
  bool translucent_ = true;
  BarStyle barStyle_ = BarStyle::Default;
  std::map<BarMetrics, std::shared_ptr<Image>> backgrounds_;
  std::shared_ptr<Image> shadowImage_;
};

}  // namespace quor::platform
