// The create-account screen's submission: the consent panels, the enrolment, the sign-in with the
// new credentials and where it leads.
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QCreateAccountViewController.h"
#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QChallengeViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "records/QChallengeInfo.h"
#include "records/QCheckoutButtonPictures.h"
#include "records/QLocale.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "records/QuorCheckoutButtonDelegate.h"
#include "services/QConstants.h"
#include "services/QEnrollmentManager.h"
#include "services/QSignInManager.h"
#include "text/QAdditions.h"
#include "text/QLocalizedString.h"
#include "ui/QCustomAlertView.h"
#include "ui/QGlobalCTASwitch.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

// Turns the filled-in form into an account and then into a signed-in session. The entry point,
// createAccount, is a gate that may run several times: it puts up the next outstanding consent
// panel and returns, and agreeing on that panel calls it again. Once consent and the form check
// pass, finishSignUp enrols and, on success, hands over to signInWithNewAccount, whose answer
// picks the next screen. The consent flags and accountCreated_ are the memory between these runs,
// so a failed step is resumed rather than started over. finishSignUp must run before any sign-in,
// because it sets username_.
constexpr const char* kEnrollmentCompleteEvent = "QUC - New User Enrollment Complete";
constexpr const char* kTermsContent =
    "I hereby acknowledge and confirm that I have read, understand and agree to be bound by the Quor Riduvori Terms "
    "of Service and Privacy Policy. I also accept Quor Riduvori's Electronic Communication Policy, and agree to "
    "receive notices via email instead of by mail.";
constexpr const char* kSanctionsContent =
    "I consent to my information being used to check against international sanctions.";

// The first case-insensitive occurrence of `part` in `text` (ASCII case folding).
platform::TextRange rangeIgnoringCase(const std::string& text, const std::string& part) {
  // The cast to unsigned char is required, since std::tolower is undefined for negative char
  // values. Folding byte by byte keeps the length, so an offset found in the lowered copy also
  // fits the original text.
  auto lower = [](std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const auto at = lower(text).find(lower(part));
  // A zero length means "not found"; the caller tests for it before adding a link.
  if (at == std::string::npos || part.empty()) return {0, 0};
  // Byte offsets become UTF-16 units, which differ once accented letters precede the match. In "é
  // Privacy Policy" the match starts at byte 3 but at UTF-16 position 2, with length 14.
  return {platform::Utf16::length(text.substr(0, at)), platform::Utf16::length(part)};
}

}  // namespace

// For "PL" with both flags clear, the first run shows panel 1/2, agreeing leads to a second run
// that shows 2/2, and agreeing again leads to a third run that reaches the form check.
void QCreateAccountViewController::createAccount() {
  view()->endEditing(true);
  const std::string country = QLocaleManager::sharedInstance()->userEnrolledCountry().value_or("");
  if (countryRequiresConsent(country)) {
    if (!termsCheckedForEuroUnion_) {
      showCustomTermsViewForEuroUnion(country == "PL");
      return;
    }
    if (country == "PL" && !internationalSanctionsCheckedForPoland_) {
      showCustomInternaltionalSanctionViewForPoland();
      return;
    }
  }
  // Consent comes before this check, so an invalid form stops here with the flags kept, and the
  // next tap does not ask again.
  if (!isFormValid()) return;
  if (accountCreated_) {
    // The account exists already: enrolling again would only be refused; sign in instead.
    signInWithNewAccount();
    return;
  }
  finishSignUp();
}

void QCreateAccountViewController::showConsentPanel(const std::string& title, const std::string& content,
                                                    bool withLinks, std::function<void()> agree,
                                                    std::function<void()> disagree) {
  dismissKeyboard();
  // consentPanel_ tracks a single panel. An earlier one has to leave the view before the pointer
  // is overwritten, or nothing here could remove it later.
  removeConsentPanel();
  auto panel = QCustomAlertView::create(view()->bounds());
  panel->initializeWithTitle(title, content, std::move(agree), std::move(disagree),
                             std::dynamic_pointer_cast<platform::AttributedLabelDelegate>(selfPointer()));
  if (withLinks) {
    if (auto label = panel->contentLabel()) {
      // Ranges are measured on the text the label really holds. A phrase that the localized text
      // lacks simply gets no link.
      const std::string text = label->text();
      const std::pair<const char*, std::string> links[] = {
          {"terms of service", QConstants::termsURL()},
          {"Privacy Policy", QConstants::privacyURL()},
          {"electronic communication policy", QConstants::electronicCommunicationURL()}};
      for (const auto& [key, url] : links) {
        const auto range = rangeIgnoringCase(text, localized(key));
        if (range.length > 0) label->addLinkToURL(url, range);
      }
    }
  }
  areTermsViewsShowing_ = true;
  // Only a weak reference is kept; the view hierarchy owns the panel, and the local pointer keeps
  // it alive until it is added.
  consentPanel_ = panel;
  view()->addSubview(panel);
}

void QCreateAccountViewController::removeConsentPanel() {
  if (auto panel = consentPanel_.lock()) panel->removeFromSuperview();
  consentPanel_.reset();
}

void QCreateAccountViewController::showConsentStep(const std::string& title, const std::string& content, bool withLinks,
                                                   ConsentFlag agreed, std::vector<ConsentFlag> declined) {
  // The panel holds these callbacks and this screen's view holds the panel, so a strong capture
  // would form an ownership cycle.
  auto weak = weakSelf();
  showConsentPanel(
      title, content, withLinks,
      [weak, agreed] {
        auto self = weak.lock();
        if (!self) return;
        (*self).*agreed = true;
        // Cleared before createAccount runs, because that call may open the next panel and set it
        // to true again.
        self->areTermsViewsShowing_ = false;
        // A strong reference keeps this panel alive and comparable while createAccount possibly
        // replaces it.
        auto panel = self->consentPanel_.lock();
        self->createAccount();
        // Removes the panel only if it is still the current one. In Poland the terms panel has by
        // now been replaced by the sanctions panel, which must stay.
        if (panel && self->consentPanel_.lock() == panel) self->removeConsentPanel();
      },
      [weak, declined = std::move(declined)] {
        auto self = weak.lock();
        if (!self) return;
        for (ConsentFlag flag : declined) (*self).*flag = false;
        self->areTermsViewsShowing_ = false;
        self->removeConsentPanel();
      });
}

void QCreateAccountViewController::showCustomTermsViewForEuroUnion(bool forPoland) {
  showConsentStep(localized("Terms and Conditions") + (forPoland ? " (1/2)" : ""), localized(kTermsContent), true,
                  &QCreateAccountViewController::termsCheckedForEuroUnion_,
                  {&QCreateAccountViewController::termsCheckedForEuroUnion_});
}

void QCreateAccountViewController::showCustomInternaltionalSanctionViewForPoland() {
  // Disagreeing on the second panel undoes the first as well.
  showConsentStep(localized("International Sanctions") + " (2/2)", localized(kSanctionsContent), false,
                  &QCreateAccountViewController::internationalSanctionsCheckedForPoland_,
                  {&QCreateAccountViewController::termsCheckedForEuroUnion_,
                   &QCreateAccountViewController::internationalSanctionsCheckedForPoland_});
}

void QCreateAccountViewController::finishSignUp() {
  // With a mobile user name, the plain number identifies the account and the e-mail serves for
  // notifications.
  if (useMobileNumber_ && mobileNumberField_) {
    username_ = QAdditions::getPlainNumberFromFormatedString(mobileNumberField_->textField()->storedText());
    notificationEmail_ = emailAddress_ ? std::optional<std::string>(emailAddress_->text()) : std::nullopt;
  } else {
    username_ = emailAddress_ ? std::optional<std::string>(emailAddress_->text()) : username_;
    // Drops an address left by an earlier attempt in mobile mode.
    notificationEmail_.reset();
  }
  QLoadingViewController::sharedInstance()->showSpinner();
  auto sdkLocale = QLocaleManager::sharedInstance()->sdkLocale();
  // Joins language and country, so "en" and "US" give "en-US". Without a locale the language is
  // empty and the country code is "0".
  const std::string language =
      sdkLocale ? sdkLocale->languageCode.value_or("") + "-" + sdkLocale->shortCountryName.value_or("") : "";
  const std::string countryCode = std::to_string(sdkLocale ? sdkLocale->countryNumber : 0);
  const std::string cpf =
      cpfField_ ? QAdditions::getPlainNumberFromFormatedString(cpfField_->textField()->storedText()) : "";
  auto signIn = QSignInManager::sharedInstance();
  const std::string password = passwordField_ ? passwordField_->textFieldText() : std::string();
  // A strong capture, unlike in the sign-in: the screen lives until the enrolment answers, so
  // accountCreated_ and the steps after it are handled even if the user has left.
  auto keep = std::static_pointer_cast<QCreateAccountViewController>(selfPointer());
  QEnrollmentManager::signUpUserWithFirstName(
      signIn->usersFirstNameAfterIdentityLookup(), signIn->userslastNameAfterIdentityLookup(), username_, password,
      notificationEmail_, countryCode, language, cpf, [keep](const std::optional<platform::Error>& error) {
        QLoadingViewController::sharedInstance()->hideSpinner();
        if (error) {
          // accountCreated_ stays false here, so the next tap enrols again.
          keep->handleError(error);
          return;
        }
        // Set before the sign-in starts. If that sign-in fails, createAccount goes straight back
        // to it instead of enrolling twice.
        keep->accountCreated_ = true;
        QSessionController::logFBEvent(kEnrollmentCompleteEvent);
        auto manager = QSignInManager::sharedInstance();
        manager->resetKeyChainList();
        if (keep->rememberMeSwitch_ && keep->rememberMeSwitch_->isOn())
          manager->rememberUserEmailAddress(keep->username_);
        auto sdk = QSessionController::sharedInstance();
        if (sdk->quorButtonType() != 1) {
          if (auto button = sdk->checkoutButtonDelegate().lock()) button->resetCheckoutButtonImage();
        } else {
          QCheckoutButtonPictures::updateExpressCheckoutButton();
        }
        // Only a switch the user moved by hand is stored as a preference; a preset position is not
        // taken for a choice.
        if (keep->rememberMeSwitch_ && keep->rememberMeSwitch_->userCheckedManually()) {
          manager->setRememberMeDefaultBehaviourForUser(keep->rememberMeSwitch_->isOn());
        }
        manager->resetTouchIDChoicesInKeychain();
        keep->signInWithNewAccount();
      });
  // Sent once per enrolment attempt whatever its outcome, and not when a later tap only repeats
  // the sign-in.
  sendZNTButtonClick(kStep);
}

// The user name is the one stored at enrolment, so later edits to the e-mail or number do not
// affect it. The password is read from its field at each call, which is why the fields must stay
// filled until the sign-in succeeds.
void QCreateAccountViewController::signInWithNewAccount() {
  const std::string password = passwordField_ ? passwordField_->textFieldText() : std::string();
  auto weak = weakSelf();
  QSignInManager::sharedInstance()->createAccessTokenForGrantTypeCredentialsWithUser(
      username_.value_or(""), password,
      [weak](const auto& error, const auto& challenge, bool acceptNewTerms, const auto& guids) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
          // Returning here skips clearTextFields, leaving the credentials in place for another
          // tap.
          self->handleError(error);
          return;
        }
        // A challenge takes precedence over new terms, and the review screen follows only when
        // neither is pending.
        if (challenge) {
          // The Touch ID alert is shown directly only on the review route, so this route leaves a
          // flag in the session instead.
          QSessionController::sharedInstance()->setShouldShowTouchIdPrompt(true);
          self->loadChallengeVCForObject(challenge);
        } else if (acceptNewTerms) {
          self->loadUpdatedTCVCForObject(guids);
        } else {
          self->showReviewAfterAccountCreation();
        }
        self->clearTextFields();
      });
}

void QCreateAccountViewController::loadChallengeVCForObject(const std::shared_ptr<QChallengeInfo>& info) {
  auto nav = navigationController();
  if (!nav) return;
  // The step-up screen also receives the user name; a challenge without the OTP scope, or a null
  // one, goes to the question screen.
  if (info && info->hasOTPScope()) {
    auto stepUp = std::make_shared<QStepupOptionsViewController>();
    stepUp->setChallengeInfo(info);
    stepUp->setEmailUserName(username_);
    nav->pushViewController(stepUp, true);
  } else {
    auto questions = std::make_shared<QChallengeViewController>();
    questions->setChallengeInfo(info);
    nav->pushViewController(questions, true);
  }
}

void QCreateAccountViewController::loadUpdatedTCVCForObject(const std::optional<nlohmann::json>& guids) {
  if (auto nav = navigationController())
    nav->pushViewController(std::make_shared<QUpdatedTCViewController>(guids), true);
}

void QCreateAccountViewController::showReviewAfterAccountCreation() {
  auto nav = navigationController();
  if (!nav) return;
  auto review = std::make_shared<QReviewAndContinueViewController>();
  review->setBannerMessage(std::string(kAccountCreatedBannerMessage));  // looked up as it is shown
  review->setPreviousController(selfPointer());
  auto weak = weakSelf();
  // The alert waits for the push's callback, and the weak capture skips it if this screen is gone
  // by then.
  nav->pushViewController(review, true, [weak] {
    auto self = weak.lock();
    if (self && QSignInManager::doesDeviceSupportTouchID()) {
      QSessionController::sharedInstance()->showTouchIDAlert(self, nullptr);
    }
  });
}

}  // namespace quor
