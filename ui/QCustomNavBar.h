#pragma once

#include <memory>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "ui/QViewControllerCustomNavBarProtocol.h"

namespace quor {

// The logo image of the bar.
inline constexpr const char* QNavBarZolLogoName = "logo_dovozo_white";

// The checkout's navigation bar: header image, logo, yellow rule, back and cancel buttons. It
// keeps nothing about the flow: every layout pass asks the screen on top (its custom delegate)
// which buttons show, their state, titles and hints, and reports taps back to it.
class QCustomNavBar : public platform::NavigationBar {
 public:
  // The bar's geometry for the device and environment.
  struct Geometry {
    double height;
    platform::Rect buttonFrame;
    double logoOffset;
  };
  static Geometry geometry();
  static platform::Color yellow();

  QCustomNavBar();

  // Held weakly: the screen holds the stack that holds the bar.
  std::shared_ptr<QViewControllerCustomNavBarProtocol> customDelegate() const { return customDelegate_.lock(); }
  void setCustomDelegate(std::weak_ptr<QViewControllerCustomNavBarProtocol> d) { customDelegate_ = std::move(d); }

  bool showLeftBarButton() const { return showLeftBarButton_; }
  void setShowLeftBarButton(bool show) { showLeftBarButton_ = show; }
  bool showRightBarButton() const { return showRightBarButton_; }
  void setShowRightBarButton(bool show) { showRightBarButton_ = show; }
  bool enableLeftNavBarButton() const { return enableLeftNavBarButton_; }
  void setEnableLeftNavBarButton(bool enable) { enableLeftNavBarButton_ = enable; }
  bool enableRightNavBarButton() const { return enableRightNavBarButton_; }
  void setEnableRightNavBarButton(bool enable) { enableRightNavBarButton_ = enable; }

  const std::shared_ptr<platform::Button>& leftNavButton() const { return leftNavButton_; }
  const std::shared_ptr<platform::Button>& rightNavButton() const { return rightNavButton_; }
  const std::shared_ptr<platform::View>& leftNavView() const { return leftNavView_; }
  const std::shared_ptr<platform::View>& rightNavView() const { return rightNavView_; }
  const std::shared_ptr<platform::BarButtonItem>& leftNavBarButton() const { return leftNavBarButton_; }
  const std::shared_ptr<platform::BarButtonItem>& rightNavBarButton() const { return rightNavBarButton_; }
  const std::shared_ptr<platform::ImageView>& navBarLogo() const { return navBarLogo_; }
  const std::shared_ptr<platform::View>& navBarFooterBorder() const { return navBarFooterBorder_; }

  platform::Size sizeThatFits(platform::Size size) const override;
  static std::shared_ptr<platform::Image> imageWithColor(const platform::Color& color);
  void layoutSubviews() override;
  // Keeps the height asked for; the bar always sits at the origin, as wide as the checkout window.
  void setFrame(platform::Rect frame) override;
  void enableDisableRightBarButtonState(bool enabled);
  void enableDisableLeftBarButtonState(bool enabled);
  void leftBarButtonItemAction();
  void rightBarButtonItemAction();

 private:
  void layoutPass();
  std::shared_ptr<platform::Image> headerImage(double barWidth) const;
  std::shared_ptr<platform::Button> makeButton(const Geometry& g) const;

  std::weak_ptr<QViewControllerCustomNavBarProtocol> customDelegate_;
  bool showLeftBarButton_ = false;
  bool showRightBarButton_ = false;
  bool enableLeftNavBarButton_ = false;
  bool enableRightNavBarButton_ = false;
  std::shared_ptr<platform::Button> leftNavButton_, rightNavButton_;
  std::shared_ptr<platform::View> leftNavView_, rightNavView_;
  std::shared_ptr<platform::BarButtonItem> leftNavBarButton_, rightNavBarButton_;
  std::shared_ptr<platform::ImageView> navBarLogo_;
  std::shared_ptr<platform::View> navBarFooterBorder_;
};

}  // namespace quor
