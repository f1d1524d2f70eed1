#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace quor::platform {
class Button;
class GestureRecognizer;
class Label;
}  // namespace quor::platform

namespace quor {

// What "Remember me on this device" does: a 280 x 280 panel centred on the key window, over a
// dimmed backdrop covering the whole window, closed by its button or a tap on the backdrop. Made
// from the layout "QRememberUserNameAndPreferenceView" (its first top-level view); the panel finds
// its labels and wires its close button when it wakes. Read by VoiceOver as one element.
class QRememberUserNameAndPreferenceView : public platform::View {
 public:
  static constexpr double kPanelSide = 280;
  static constexpr double kCornerRadius = 7;
  static constexpr double kBackdropOpacity = 0.6;

  QRememberUserNameAndPreferenceView();
  explicit QRememberUserNameAndPreferenceView(platform::Rect frame);

  // Run after the opener has added the panel to its view: backdrop and panel go on the key window.
  void showRememberUserNameAndPreferencesView();
  // The backdrop's tap: closes when the recogniser's view is the backdrop.
  void handleSingleTap(platform::GestureRecognizer& recognizer);
  void removeUserNameAndPreferencesForAccessbility();
  void closeRememberPreferenceView();

  void layoutSubviews() override;
  void awakeFromLayout() override;
  std::string accessibilityLabel() const override;
  bool isAccessibilityElement() const override { return true; }
  bool shouldGroupAccessibilityChildren() const { return true; }

  std::shared_ptr<platform::Label> userNameAndPreferenceTitleLabel() const { return titleLabel_.lock(); }
  std::shared_ptr<platform::Label> userNameAndPreferenceDescriptionLabel1() const { return description1_.lock(); }
  std::shared_ptr<platform::Label> userNameAndPreferenceDescriptionLabel2() const { return description2_.lock(); }
  std::shared_ptr<platform::Button> closeButton() const { return closeButton_.lock(); }
  const std::shared_ptr<platform::View>& backGroundOverlay() const { return backGroundOverlay_; }

  // The three texts, in the checkout's language.
  static std::string titleText();
  static std::string firstParagraphText();
  static std::string secondParagraphText();

 private:
  void removeBackdropAndPanel();

  std::weak_ptr<platform::Label> titleLabel_;
  std::weak_ptr<platform::Label> description1_;
  std::weak_ptr<platform::Label> description2_;
  std::weak_ptr<platform::Button> closeButton_;
  std::shared_ptr<platform::View> backGroundOverlay_;
};

}  // namespace quor
