#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/http/URLRequest.h"
#include "platform/ui/AttributedLabel.h"
#include "platform/ui/WebView.h"
#include "ui/QViewController.h"

namespace quor::platform {
class Button;
class LayoutConstraint;
}  // namespace quor::platform

namespace quor {

class QGlobalCTAButton;

// The updated-terms screen a sign-in leads to when the service asks for new terms: a notice with
// links to the terms and the privacy policy, the service's policy-update page, "Agree and
// Continue" and, in the European countries, "Disagree and Sign Out". Agreeing records the
// acceptance (a terms call, or the terms token grant in the token flow) and then creates the
// intent and routes as a sign-in does. Layout "QUpdatedTCViewController".
//
// Outside the token flow the terms are fetched at load; when that failed, "Agree and Continue"
// fetches them again first and reports a second failure: an acceptance of no terms is never sent.
class QUpdatedTCViewController : public QViewController,
                                 public platform::AttributedLabelDelegate,
                                 public platform::WebViewDelegate {
 public:
  static constexpr const char* kStep = "update_t_n_c";
  static constexpr double kNetworkTimeout = 30;

  explicit QUpdatedTCViewController(std::optional<nlohmann::json> guidsArray);
  std::string className() const override { return "QUpdatedTCViewController"; }

  // --- life cycle
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Leaving the stack while the page loads: the load stops and its busy overlay goes.
  void viewDidDisappear(bool animated) override;

  // --- texts and bar
  void setAttributedText();
  void setupLocalizationOnView() override;
  void setupAccessibilityOnView() override;
  std::optional<std::string> accessibilityScreenName() override;
  void leftBarButtonAction() override;
  // No arrow beside "Cancel".
  bool showBackImage() const override { return false; }
  void backToRootViewController();
  // The page the screen shows ("<api>/legal/policy_updates?display=widget&country=..&locale=..").
  static std::string policyUpdatesAddress();

  // --- actions
  virtual void agreeAndContinue();
  void disagreeToTerms();
  virtual void cancel();

  // --- the service
  void fetchTnC(std::function<void(bool fetched)> then = nullptr);
  void acceptTnC();
  virtual void acceptTnCForOauthFlow();
  void routeOnward();

  // --- delegates
  void attributedLabelDidSelectLinkWithURL(platform::AttributedLabel& label,
                                           const std::optional<std::string>& url) override;
  // Only the service's own pages load here; any other link or redirect is not loaded.
  bool webViewShouldStartLoadWithRequest(platform::WebView& webView, const platform::URLRequest& request,
                                         platform::WebViewNavigationType navigationType) override;
  void webViewDidStartLoad(platform::WebView& webView) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::WebView& webView, const platform::Error& error) override;

  // --- state
  const std::optional<nlohmann::json>& guidsArray() const { return guidsArray_; }
  const std::optional<nlohmann::json>& guidsDictionary() const { return guidsDictionary_; }
  const std::shared_ptr<platform::Button>& agreeAndContinueButton() const { return agreeAndContinueButton_; }
  const std::shared_ptr<QGlobalCTAButton>& disagreeButton() const { return disagreeButton_; }
  const std::shared_ptr<platform::WebView>& websiteView() const { return websiteView_; }
  const std::shared_ptr<platform::AttributedLabel>& attributedLabel() const { return attributedLabel_; }

 protected:
  std::optional<nlohmann::json> guidsArray_;
  std::optional<nlohmann::json> guidsDictionary_;
  std::shared_ptr<platform::WebView> websiteView_;
  std::shared_ptr<platform::AttributedLabel> attributedLabel_;
  std::shared_ptr<platform::Button> agreeAndContinueButton_;
  std::shared_ptr<QGlobalCTAButton> disagreeButton_;
  std::shared_ptr<platform::LayoutConstraint> disagreeButtonHeightConstraint_;
  std::shared_ptr<platform::LayoutConstraint> disagreeAgreeButtonsVerticalDistance_;
  platform::URLRequest request_;

 private:
  // The page's busy overlay, raised once per load and lowered once.
  void raisePageOverlay();
  void lowerPageOverlay();
  bool pageOverlayShown_ = false;
};

// The terms screen inside a re-authentication: it always accepts by the token grant, then lifts
// the restriction, runs the action that waited for the password, shows the screen that was to
// follow and leaves the stack. Leaving it any way (cancel or the bar's button) puts the access
// token from before the re-authentication back.
class QReauthorizeUpdatedTCViewController : public QUpdatedTCViewController {
 public:
  using Activity = std::function<void()>;

  explicit QReauthorizeUpdatedTCViewController(std::optional<nlohmann::json> guidsArray)
      : QUpdatedTCViewController(std::move(guidsArray)) {}
  std::string className() const override { return "QReauthorizeUpdatedTCViewController"; }

  void restoreOldAccessToken();
  void agreeAndContinue() override;
  void cancel() override;
  void leftBarButtonAction() override;
  void acceptTnCForOauthFlow() override;

  const Activity& delegateFunctionActivity() const { return delegateFunctionActivity_; }
  void setDelegateFunctionActivity(Activity activity) { delegateFunctionActivity_ = std::move(activity); }

 private:
  Activity delegateFunctionActivity_;
};

}  // namespace quor
