#pragma once

#include <memory>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace quor {

// A banner that slides down from the top of a screen: the confirmation variant slides back up
// and leaves by itself, the permanent variant stays. Fire and forget: once shown, only its
// parent holds it.
class QNotificationView : public platform::View {
 public:
  // The platform's initialiser only; create() also loads the banner's contents.
  QNotificationView();
  static std::shared_ptr<QNotificationView> create();

  static void showNotificationWithText(const std::string& text, const std::shared_ptr<platform::View>& parentView);
  static void showCookieNotificationWithText(const platform::AttributedString& text,
                                             const std::shared_ptr<platform::View>& parentView);

  void addAndConfigureViewFromXib();
  void showNotification();
  void showNotificationPermenent();
  void removeNotification();

  // The banner's height: the bottom edge of its border.
  double bannerHeight() const;
  // The range the permanent variant underlines, clamped to the text.
  static platform::TextRange underlinedRange(std::size_t length);

  std::shared_ptr<platform::Label> notificationLabel() const { return notificationLabel_.lock(); }
  std::shared_ptr<platform::ImageView> borderImageView() const { return borderImageView_.lock(); }
  std::shared_ptr<platform::LayoutConstraint> notificationLabelHgtConstant() const {
    return notificationLabelHgtConstant_.lock();
  }
  std::shared_ptr<platform::View> notificationBackground() const { return notificationBackground_.lock(); }
  std::shared_ptr<platform::ImageView> confirmationIcon() const { return confirmationIcon_.lock(); }
  std::shared_ptr<platform::View> parentView() const { return parentView_.lock(); }
  void setParentView(const std::shared_ptr<platform::View>& parent) { parentView_ = parent; }
  const std::shared_ptr<platform::View>& viewFromXib() const { return viewFromXib_; }

  void bindLayout(platform::LayoutBinder& binder) override;

 private:
  static std::shared_ptr<QNotificationView> build(const std::shared_ptr<platform::View>& parentView);
  void moveTo(double y);

  std::weak_ptr<platform::Label> notificationLabel_;
  std::weak_ptr<platform::ImageView> borderImageView_;
  std::weak_ptr<platform::LayoutConstraint> notificationLabelHgtConstant_;
  std::weak_ptr<platform::View> notificationBackground_;
  std::weak_ptr<platform::ImageView> confirmationIcon_;
  std::weak_ptr<platform::View> parentView_;
  std::shared_ptr<platform::View> viewFromXib_;
};

}  // namespace quor
