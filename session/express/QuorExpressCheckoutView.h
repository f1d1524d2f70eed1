#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Export.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "session/express/QuorExpressCheckoutActionDelegate.h"

namespace quor::platform {
class Button;
class GestureRecognizer;
class Label;
class TapGestureRecognizer;
class Timer;
}  // namespace quor::platform

namespace quor {

class PasswordTextView;
class QCardArtView;
class QuorExpressCheckoutButton;
class QuorLibraryDelegate;

// The express panel the merchant places on its own screen: 77 points high, at least 213 wide.
// For a remembered customer it shows the card art over the express bar, the masked user name and
// a gear; sliding the card right uncovers a password field (or starts a Touch ID sign-in), and the
// sign-in services open the checkout at the screen that follows sign-in. For a customer who is
// not remembered the same gesture opens the full checkout. Main thread only.
//
// Layout, states, timer, keyboard and merchant status: QuorExpressCheckoutView.cpp.
// Actions and sign-in paths: QuorExpressCheckoutViewActions.cpp.
class QUOR_EXPORT QuorExpressCheckoutView : public platform::View,
                                public platform::TextFieldDelegate,
                                public QuorExpressCheckoutActionDelegate {
 public:
  static constexpr double kHeight = 77;
  static constexpr double kMinimumWidth = 213;
  static constexpr double kBottomRowHeight = 30;
  static constexpr double kChildrenDelay = 0.1;
  static constexpr double kMoveDuration = 0.3;
  static constexpr int kTimerSeconds = 20;
  static constexpr int kTypingTimerSeconds = 30;
  static constexpr std::size_t kPasswordLimit = 32;

  // The platform initialisation with the set-up; the host sets color and
  // expressCheckoutdelegate in the same turn of the run loop (children come 0.1 s later).
  static std::shared_ptr<QuorExpressCheckoutView> create(platform::Rect frame);
  explicit QuorExpressCheckoutView(platform::Rect frame);
  ~QuorExpressCheckoutView() override;
  std::string className() const override { return "QuorExpressCheckoutView"; }

  // --- offered to the host
  const std::string& color() const { return color_; }
  // "neutral" or "standard" (any other value becomes "standard"), handed on to the button.
  void setColor(const std::string& color);
  std::shared_ptr<QuorLibraryDelegate> expressCheckoutdelegate() const { return expressCheckoutdelegate_.lock(); }
  void setExpressCheckoutdelegate(const std::shared_ptr<QuorLibraryDelegate>& delegate) {
    expressCheckoutdelegate_ = delegate;
  }
  // Width within 213 and the checkout window's width; height always 77.
  void setFrame(platform::Rect frame) override;
  void setBounds(platform::Rect bounds) override;
  // Moves the panel above the keyboard while its password field shows.
  void addNotificationtosetViews();
  // The button's enabled state, and (a departure, see the architecture notes) the panel's own
  // setting: no touches before the merchant status is known or while "Forgot?" opens the reset.
  bool isUserInteractionEnabled() const override;

  // --- QuorExpressCheckoutActionDelegate
  void moveCardToRight() override;
  void setTransparencyForLogo(float alpha) override;
  void moveCardToLeft() override;
  void updateExpressCheckoutCardArt(const std::shared_ptr<platform::Image>& image) override;
  void resetCheckoutButtonImage() override;
  void changeStatusOfExpressCheckoutButtonDependingofMerchantStatus(std::int32_t status, bool enabled) override;

  // --- text field delegate (the password field only)
  bool textFieldShouldChangeCharactersInRange(platform::TextField& textField, platform::TextRange range,
                                              const std::string& replacement) override;
  bool textFieldShouldReturn(platform::TextField& textField) override;

  // --- layout and states (QuorExpressCheckoutView.cpp)
  static std::string formatUserName(const std::string& name);
  std::optional<std::string> getRememberedUserName() const;
  bool isUserRemebered() const;
  void settingsClick();
  void longPressCheckoutButton(platform::GestureRecognizer& recognizer);
  void moVeCardArtAccordingtoGesture(double x);
  // A one-shot timer of `seconds` that sends `action` to the panel (started on the next turn).
  void setTimerAction(int seconds, std::function<void(QuorExpressCheckoutView&)> action);
  // Stops the running timer and any request not started yet.
  void stopTimer();
  void keyboardWillShow(const platform::Rect& keyboardEndFrame);
  void keyboardWillHide();

  // --- actions and sign-in paths (QuorExpressCheckoutViewActions.cpp)
  void assignDelegateToCheckoutButton();
  void reassignDelegateifUserLaunchesSdkmorethanoneTimeForSession();
  void checkoutButtonClick();
  bool isPasswordFieldLengthValid() const;
  void goButtonClickedWithUsername(const std::string& userName, const std::string& password,
                                   std::function<void(const std::optional<platform::Error>&)> completion);
  void finishGoButtonClickedWithUsername(const std::string& userName, const std::string& password,
                                         std::function<void(const std::optional<platform::Error>&)> completion);
  void showErrorDialog(const std::string& message);
  void launchSdk();
  void forgotclick();
  void launchForgotViewController();
  void signInLabelClick();
  void sendZNTButtonClick();
  void sendZNTLinkClick(const std::string& step);

  // --- state, for the button manager, the host and tests
  const std::shared_ptr<QuorExpressCheckoutButton>& expressCheckoutButton() const { return expressCheckoutButton_; }
  const std::shared_ptr<QCardArtView>& cardArtImage() const { return cardArtImage_; }
  const std::shared_ptr<PasswordTextView>& passwordTextField() const { return passwordTextField_; }
  const std::shared_ptr<platform::Label>& forgotLabel() const { return forgotLabel_; }
  const std::shared_ptr<platform::Label>& userIdLabel() const { return userIdLabel_; }
  const std::shared_ptr<platform::Button>& signInButton() const { return signInButton_; }
  const std::shared_ptr<platform::Button>& settingsButton() const { return settingsButton_; }
  const std::shared_ptr<platform::View>& topView() const { return topView_; }
  const std::shared_ptr<platform::View>& bottomView() const { return bottomView_; }
  const std::shared_ptr<platform::Timer>& timer() const { return timer_; }
  const platform::Font& font() const { return font_; }
  bool isSettingsVisible() const { return isSettingsVisible_; }
  bool cardMovedToRight() const { return cardMovedToRight_; }
  bool failedAttemptToLaunchSDK() const { return failedAttemptToLaunchSDK_; }
  platform::Rect previousRect() const { return previousRect_; }

  // The dump: the panel's state in words ("collapsed", "expanded"...), then its parts.
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  std::shared_ptr<QuorExpressCheckoutView> self();
  std::weak_ptr<QuorExpressCheckoutView> weakSelf();
  // Runs `block` with the panel after `seconds` on the main queue; the task keeps the panel.
  void later(double seconds, std::function<void(QuorExpressCheckoutView&)> block);

  void setupView();
  void initwithDefaults();
  void setupChildViews();
  void setupPasswordField();
  void placePasswordField();
  void setBottomView();
  void setForgotField();
  void setSignInField();
  void setsettings();
  void setUserId(const std::string& maskedName);
  void addGesturesForViews();
  void showDefaultCard();
  platform::Font passwordFont(bool bold) const;
  void resetPasswordField();
  // The card is back at the left: it takes touches, the forgot label and the typed password go,
  // no GO and no spinner.
  void cardBackAtLeft();
  // The bottom row and the password field as the remembered user name has them: shown with the
  // masked name and the gear for a remembered customer, hidden otherwise.
  void showRememberedRows();
  void arrivalActions();
  // One final answer of a password sign-in: spinner off, key window back, GO off.
  void finishPasswordSignIn(const std::optional<platform::Error>& error);
  void refreshTokenAnswered(const std::optional<platform::Error>& error, std::int32_t stage);
  void runPreCheck(std::function<void(const std::optional<platform::Error>&)> answer);
  static void setKeyWindowTakesTouches(bool takes);

  std::string color_ = "standard";
  std::weak_ptr<QuorLibraryDelegate> expressCheckoutdelegate_;
  std::shared_ptr<QuorExpressCheckoutButton> expressCheckoutButton_;
  std::shared_ptr<QCardArtView> cardArtImage_;
  std::shared_ptr<platform::View> topView_;
  std::shared_ptr<platform::View> bottomView_;
  std::shared_ptr<platform::Label> forgotLabel_;
  std::shared_ptr<platform::Button> signInButton_;
  std::shared_ptr<platform::Label> userIdLabel_;
  std::shared_ptr<platform::TapGestureRecognizer> userIdTap_;
  std::shared_ptr<PasswordTextView> passwordTextField_;
  std::shared_ptr<platform::Button> settingsButton_;
  std::shared_ptr<platform::View> view_;
  platform::Font font_;
  std::shared_ptr<platform::Timer> timer_;
  bool isSettingsVisible_ = true;
  bool cardMovedToRight_ = false;
  bool failedAttemptToLaunchSDK_ = false;
  bool observesKeyboard_ = false;
  // Counts timer requests and stops, so that a stop also cancels a request still on its way.
  std::uint64_t timerRequest_ = 0;
  platform::Rect previousRect_;
};

}  // namespace quor
