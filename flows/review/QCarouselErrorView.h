#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

namespace quor {

// The frame in which a tile shows its content (card art, address panel), with a red banner laid
// over it to say why the card or address cannot be used. Raised, the banner covers the whole view
// with the long message and a close button; lowered, it is a strip over the bottom three tenths
// with the short message and an open button (a tap anywhere on the strip raises it too). Each move
// is two slides of 0.5 s; the button of the new position is enabled only when the second ends.
// The tile adds its content with addContentView, which keeps it behind the banner.
//
// Make it with init() (the constructor alone is the platform's initialiser without the set-up).
class QCarouselErrorView : public platform::View {
 public:
  static std::shared_ptr<QCarouselErrorView> init() { return initWithFrame({}); }
  static std::shared_ptr<QCarouselErrorView> initWithFrame(platform::Rect frame);
  explicit QCarouselErrorView(platform::Rect frame = {});

  static constexpr double kSlideSeconds = 0.5;

  const std::string& specificErrorMessage() const { return specificErrorMessage_; }
  // "" means no error: the banner is left as it is.
  void setSpecificErrorMessage(const std::string& message);
  const std::string& shortErrorMessage() const { return shortErrorMessage_; }
  void setShortErrorMessage(const std::string& message);

  // A tile's content, behind the banner.
  void addContentView(const std::shared_ptr<platform::View>& view);

  // The banner's parts (tests and the tiles' dump read them).
  std::shared_ptr<platform::View> errorView() const { return errorView_; }
  std::shared_ptr<platform::Label> errorLabel() const { return errorLabel_; }
  std::shared_ptr<platform::Button> errorDismissButton() const { return errorDismissButton_; }
  std::shared_ptr<platform::Button> errorRiseButton() const { return errorRiseButton_; }
  std::shared_ptr<platform::TapGestureRecognizer> errorTapGestureRecognizer() const { return errorTap_; }
  std::shared_ptr<platform::LayoutConstraint> errorTopConstraint() const { return errorTopConstraint_; }
  std::shared_ptr<platform::LayoutConstraint> errorHeightConstraint() const { return errorHeightConstraint_; }
  bool isLowered() const { return errorTopConstraint_->constant() != 0; }
  // One phrase for a dump: nothing while hidden, else the position, the text shown and the
  // enabled button ("raised \"...\" close", "lowered \"Not Available\" open", "moving").
  std::string bannerDescription() const;

  // Action of both buttons and of the strip's tap: lowers a raised banner, raises a lowered one.
  void errorButtonPressed();

  // "#RRGGBB" or "RRGGBB" read as a hexadecimal number (0 when unreadable) and its colour.
  static unsigned intFromHexString(const std::string& hex);
  static platform::Color colorWithHexString(const std::string& hex, double alpha);

  void layoutSubviews() override;
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  void sharedInit();
  void updateErrorText();
  void shouldChangeErrorMessageByShowingDefaultMessage(bool showDefault);
  void dropErrorView();
  void raiseErrorView();
  void setLabelInsets(double inset);
  void slide(double top, std::function<void()> completion);

  std::string specificErrorMessage_;
  std::string shortErrorMessage_ = "Not available";
  std::shared_ptr<platform::View> errorView_;
  std::shared_ptr<platform::Label> errorLabel_;
  std::shared_ptr<platform::Button> errorDismissButton_;
  std::shared_ptr<platform::Button> errorRiseButton_;
  std::shared_ptr<platform::TapGestureRecognizer> errorTap_;
  std::shared_ptr<platform::LayoutConstraint> errorTopConstraint_;
  std::shared_ptr<platform::LayoutConstraint> errorHeightConstraint_;
  std::shared_ptr<platform::LayoutConstraint> errorLabelRightConstraint_, errorLabelLeftConstraint_,
      errorLabelTopConstraint_, errorLabelBottomConstraint_;
  double errorLabelInset_ = 7.0;
  double buttonInset_ = 4.0;
  double buttonSize_ = 30.0;
  std::string storedErrorMessage_ = "Specific Error message";
  std::string defaultErrorMessage_ = "Not available";
  bool moving_ = false;
};

}  // namespace quor
