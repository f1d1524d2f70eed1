#pragma once

#include <memory>
#include <string>

#include "ui/QViewController.h"

namespace quor::platform {
class GestureRecognizer;
class ImageView;
class Label;
class LayoutConstraint;
class View;
}  // namespace quor::platform

namespace quor {

class QGlobalCTAButton;
class QLabel;

// The merchant's welcome page in front of the checkout's first screen: the merchant's logo, a
// welcome title and text from the merchant configuration, one main button to the next screen
// (`nextController`) and, below it, the other way in. The buttons follow the next screen's class:
// sign-up offers sign-in below, sign-in offers sign-up below, anything else only "Continue".
class QWelcomeViewController : public QViewController {
 public:
  QWelcomeViewController();
  explicit QWelcomeViewController(std::shared_ptr<QViewController> next);
  std::string className() const override { return "QWelcomeViewController"; }

  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;

  void setupView();
  void setupFormat();
  void setupGlobalButton();
  void setupSignInContainerView();
  void setupSignUpContainerView();
  void globalButtonClicked();
  void switchToSignIn(platform::GestureRecognizer& recognizer);
  void switchToSignUp(platform::GestureRecognizer& recognizer);

  const std::shared_ptr<QGlobalCTAButton>& globalButton() const { return globalButton_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& descriptionLabel() const { return descriptionLabel_; }
  const std::shared_ptr<platform::View>& signInContainerView() const { return signInContainerView_; }
  const std::shared_ptr<platform::View>& signUpContainerView() const { return signUpContainerView_; }
  const std::shared_ptr<platform::LayoutConstraint>& interspaceBetween2Labels() const {
    return interspaceBetween2Labels_;
  }

 private:
  // Hides an area with its height 0.
  static void collapse(const std::shared_ptr<platform::View>& area,
                       const std::shared_ptr<platform::LayoutConstraint>& height);
  void addTap(const std::shared_ptr<platform::View>& area,
              void (QWelcomeViewController::*action)(platform::GestureRecognizer&));

  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> descriptionLabel_;
  std::shared_ptr<platform::ImageView> backgroundImage_;
  std::shared_ptr<QGlobalCTAButton> globalButton_;
  std::shared_ptr<platform::View> signInContainerView_;
  std::shared_ptr<QLabel> signInDescriptionLabel_;
  std::shared_ptr<QLabel> signinLabel_;
  std::shared_ptr<platform::View> signUpContainerView_;
  std::shared_ptr<QLabel> signUpDescriptionLabel_;
  std::shared_ptr<QLabel> signUpLabel_;
  std::shared_ptr<platform::LayoutConstraint> signInContainerHeight_;
  std::shared_ptr<platform::LayoutConstraint> signUpContainerHeight_;
  std::shared_ptr<platform::LayoutConstraint> interspaceBetween2Labels_;
};

}  // namespace quor
