#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quor {

// State the screens leave about the running checkout for analytics. The reporting operations
// are deliberately inert: nothing here ever leaves the device (the event log is the only
// analytics channel that reaches the service).
class QGATracking {
 public:
  using Text = std::optional<std::string>;

  static std::shared_ptr<QGATracking> sharedInstance();
  // Starts over with a fresh instance that inherits only buttonType, xoButtonType and GAFlow.
  static void selfDestruct();
  static void resetCookieFlags();

  QGATracking() = default;

  bool cookie_banner_displayed() const { return cookie_banner_displayed_; }
  void setCookie_banner_displayed(bool v) { cookie_banner_displayed_ = v; }
  bool drop_nonessential_cookies() const { return drop_nonessential_cookies_; }
  void setDrop_nonessential_cookies(bool v) { drop_nonessential_cookies_ = v; }
  std::int32_t logintype() const { return logintype_; }
  void setLogintype(std::int32_t v) { logintype_ = v; }
  std::int32_t GAFlow() const { return GAFlow_; }
  void setGAFlow(std::int32_t v) { GAFlow_ = v; }
  std::int32_t buttonType() const { return buttonType_; }
  void setButtonType(std::int32_t v) { buttonType_ = v; }
  std::int32_t loginStatus() const { return loginStatus_; }
  void setLoginStatus(std::int32_t v) { loginStatus_ = v; }
  std::int32_t cookie_policy_accepted() const { return cookie_policy_accepted_; }
  void setCookie_policy_accepted(std::int32_t v) { cookie_policy_accepted_ = v; }
  std::int32_t checkbox_acknowledgement_for_EU() const { return checkbox_acknowledgement_for_EU_; }
  void setCheckbox_acknowledgement_for_EU(std::int32_t v) { checkbox_acknowledgement_for_EU_ = v; }
  std::int32_t checkbox_sanction_consent() const { return checkbox_sanction_consent_; }
  void setCheckbox_sanction_consent(std::int32_t v) { checkbox_sanction_consent_ = v; }

  const Text& correlationIdForGA() const { return correlationIdForGA_; }
  void setCorrelationIdForGA(Text v) { correlationIdForGA_ = std::move(v); }
  const Text& rememberedUserName() const { return rememberedUserName_; }
  void setRememberedUserName(Text v) { rememberedUserName_ = std::move(v); }
  const Text& errorOccuredOnScreen() const { return errorOccuredOnScreen_; }
  void setErrorOccuredOnScreen(Text v) { errorOccuredOnScreen_ = std::move(v); }
  const Text& currentScreenForGATracking() const { return currentScreenForGATracking_; }
  void setCurrentScreenForGATracking(Text v) { currentScreenForGATracking_ = std::move(v); }
  const Text& xoButtonType() const { return xoButtonType_; }
  void setXoButtonType(Text v) { xoButtonType_ = std::move(v); }
  const Text& cardBrandUsedAtCheckout() const { return cardBrandUsedAtCheckout_; }
  void setCardBrandUsedAtCheckout(Text v) { cardBrandUsedAtCheckout_ = std::move(v); }
  const Text& event_category() const { return event_category_; }
  void setEvent_category(Text v) { event_category_ = std::move(v); }
  const Text& event_action() const { return event_action_; }
  void setEvent_action(Text v) { event_action_ = std::move(v); }
  const Text& event_label() const { return event_label_; }
  void setEvent_label(Text v) { event_label_ = std::move(v); }
  const Text& error_type() const { return error_type_; }
  void setError_type(Text v) { error_type_ = std::move(v); }
  const Text& error_code() const { return error_code_; }
  void setError_code(Text v) { error_code_ = std::move(v); }
  const Text& error_message() const { return error_message_; }
  void setError_message(Text v) { error_message_ = std::move(v); }

  // Reporting entry points: accepted and ignored.
  void initializeGA() {}
  void loadScreenWithEvent(const Text& /*event*/, const Text& /*category*/, const Text& /*action*/,
                           const Text& /*label*/, const Text& /*screenName*/, const Text& /*partnerId*/,
                           const Text& /*partnerName*/, std::int32_t /*context*/, const Text& /*campaignLogo*/,
                           const Text& /*campaignName*/, const Text& /*campaignMarketingChannel*/,
                           const Text& /*campaignSegment*/, const Text& /*campaignPortfolio*/,
                           const Text& /*campaignSiteId*/, const Text& /*campaignPlacementId*/,
                           const Text& /*campaignPartnerId*/, const Text& /*campaignFlow*/) {}
  void loadModalwithEvent(const Text& /*event*/, const Text& /*eventAction*/, const Text& /*eventLabel*/,
                          const Text& /*modalName*/, const Text& /*screenName*/) {}
  void abondonmentwithEvent(const Text& /*event*/, const Text& /*category*/, const Text& /*action*/,
                            const Text& /*label*/, const Text& /*element*/, std::int32_t /*type*/,
                            const Text& /*screenName*/) {}
  void buttonClickwithLabel(const Text& /*buttonLabel*/, const Text& /*category*/, const Text& /*action*/,
                            const Text& /*label*/, std::int32_t /*buttonType*/, std::int32_t /*buttonState*/,
                            bool /*isImpression*/) {}
  void linkClickeventwithLabel(const Text& /*linkLabel*/, const Text& /*category*/, const Text& /*action*/,
                               const Text& /*label*/) {}
  void compoundButtonClickwithLabel(const Text& /*buttonLabel*/, const Text& /*category*/, const Text& /*action*/,
                                    const Text& /*label*/, std::int32_t /*buttonDefaultState*/,
                                    bool /*buttonStateUpdated*/, bool /*remembered*/) {}
  void dropDownClickwithLabel(const Text& /*dropDownLabel*/, const Text& /*category*/, const Text& /*action*/,
                              const Text& /*label*/, const Text& /*value*/) {}
  void errorOccuredonScreen(const Text& /*screen*/, const Text& /*category*/, const Text& /*action*/,
                            const Text& /*label*/, const Text& /*errorType*/, const Text& /*errorMessage*/,
                            const Text& /*errorStatus*/, const Text& /*errorId*/) {}
  void eventResultwithEvent(const Text& /*event*/, const Text& /*category*/, const Text& /*action*/,
                            const Text& /*label*/, bool /*withSuccess*/) {}
  void inputFieldEvent(const Text& /*event*/, const Text& /*category*/, const Text& /*action*/, const Text& /*label*/,
                       const Text& /*screenName*/) {}
  void stopGATRACKING() {}

 private:
  bool cookie_banner_displayed_ = false;
  bool drop_nonessential_cookies_ = false;
  std::int32_t logintype_ = 0;
  std::int32_t GAFlow_ = 0;
  std::int32_t buttonType_ = 0;
  std::int32_t loginStatus_ = 0;
  std::int32_t cookie_policy_accepted_ = 0;
  std::int32_t checkbox_acknowledgement_for_EU_ = 0;
  std::int32_t checkbox_sanction_consent_ = 0;
  Text correlationIdForGA_;
  Text rememberedUserName_;
  Text errorOccuredOnScreen_;
  Text currentScreenForGATracking_;
  Text xoButtonType_;
  Text cardBrandUsedAtCheckout_;
  Text event_category_;
  Text event_action_;
  Text event_label_;
  Text error_type_;
  Text error_code_;
  Text error_message_;
};

// What the screens report for a value they do not know.
inline constexpr const char* kGAUndefined = "UNDEFINED";

// Values of xoButtonType.
inline constexpr const char* QUOR_QXO = "QXO";
inline constexpr const char* QUOR_CUSTOM = "CUSTOM";
inline constexpr const char* QUOR_EXO = "EXO";

}  // namespace quor
