#include "session/QCheckoutButtonManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "platform/base/Device.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/ResetRegistry.h"
#include "platform/http/URLError.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "records/QCheckoutButtonPictures.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QErrorCodes.h"
#include "records/QValidSDKVersionInfo.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorPaymentInfo.h"
#include "services/QDataAccessManager.h"
#include "services/QImageFetcher.h"
#include "services/QSecurityManager.h"
#include "services/QSignInManager.h"
#include "session/QSDKManager.h"
#include "session/QuorCheckoutButton.h"
#include "text/QStringAddition.h"
#include "text/SDKImage.h"

namespace quor {

namespace {

constexpr double kDynamicButtonHeight = 94;

struct ManagerState {
  std::mutex lock;
  QCheckoutButtonManager::Fetcher fetcher;
  std::optional<std::string> color;
};

ManagerState& buttonState() {
  static ManagerState s;
  static std::once_flag registered;
  std::call_once(registered, [] {
    platform::registerResetHook("QCheckoutButtonManager", [] {
      std::lock_guard<std::mutex> guard(s.lock);
      s.fetcher = nullptr;
      s.color.reset();
    });
  });
  return s;
}

std::shared_ptr<QuorLibraryDelegate> merchantDelegate() {
  auto session = QSDKManager::existingInstance();
  return session ? session->quorLibrarydelegate().lock() : nullptr;
}

bool merchantSuppressesDynamicButton() {
  auto merchant = merchantDelegate();
  return merchant && merchant->suppressDynamicButton().value_or(false);
}

std::shared_ptr<QuorCheckoutButtonDelegate> buttonOnScreen() {
  auto session = QSDKManager::existingInstance();
  return session ? session->checkoutButtonDelegate().lock() : nullptr;
}

std::int64_t buttonType() {
  auto session = QSDKManager::existingInstance();
  return session ? session->quorButtonType() : 0;
}

// A stored picture: PNG data; empty data or data that is no image reads as none.
std::shared_ptr<platform::Image> storedImage(const std::string& key) {
  auto value = QDataStorageManager::retrieveObjectForKey(key);
  if (!value) return nullptr;
  auto bytes = platform::jsonDataBytes(*value);
  if (!bytes || bytes->empty()) return nullptr;
  return platform::Image::imageWithData(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
}

void applyGuarded(QuorCheckoutButton& button, bool enabled) {
  button.setShouldEnableCheckoutButton(true);
  button.setEnabled(enabled);
  button.setShouldEnableCheckoutButton(false);
}

}  // namespace

// ---------------------------------------------------------------- colour

void QCheckoutButtonManager::setQuorBtnColor(const std::optional<std::string>& color) {
  auto& s = buttonState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.color = color;
}

std::optional<std::string> QCheckoutButtonManager::quorBtnColor() {
  auto& s = buttonState();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.color;
}

// ---------------------------------------------------------------- set-up

void QCheckoutButtonManager::setupButtonWithCompletionHandler(const std::shared_ptr<QuorCheckoutButton>& button,
                                                              std::function<void(bool enabled)> completion) {
  if (!button) return;
  if (auto view = button->imageView()) view->setContentMode(platform::ContentMode::ScaleAspectFit);
  auto picture = cachedCheckoutButtonImageForButton(button);

  if (QuorCheckoutButton::compareVersions(platform::Device::current().systemVersion, kQUnsupportedOSVersion) < 0) {
    applyGuarded(*button, false);
    button->adjustButtonImage(picture);
    QSDKManager::sharedInstance()->handleError(platform::Error(kQErrorDomain, kUnsupportedOSErrorCode));
    return;
  }

  button->adjustButtonImage(picture);
  button->setEnabled(true);
  button->setHidden(false);
  if (buttonType() == 1) updateExpressCheckoutButton();
  makeSDKVersionCall();

  std::weak_ptr<QuorCheckoutButton> weakButton = button;
  QSDKManager::sharedInstance()->checkForMerchantConfigurationAndRenderCheckoutButton(
      [weakButton, picture, completion](std::int32_t status, std::optional<platform::Error> error) {
        if (error && error->code() == kQErrorIntegrationProblem) QSDKManager::sharedInstance()->handleError(error);
        auto target = weakButton.lock();
        const bool enabled = setupButton(target, status);
        if (target) {
          applyGuarded(*target, enabled);
          if (buttonType() == 1 && target->isExpressButton()) {
            // The express button reports to the panel that owns it.
            target->changeStatusOfExpressCheckoutButtonDependingofMerchantStatus(status, enabled);
            QSecurityManager::sharedInstance()->doThreatMetrixProfilingWithCompletion();
          }
          target->adjustButtonImage(picture);
        }
        if (completion) completion(enabled);
      });
}

bool QCheckoutButtonManager::setupButton(const std::shared_ptr<QuorCheckoutButton>& button,
                                         std::int32_t merchantStatus) {
  switch (merchantStatus) {
    case 100:
    case 104:
    case 105:
      if (button) button->setEnabled(true);
      return true;
    case 102:
      if (button) {
        button->setHidden(true);
        button->setEnabled(false);
      }
      return false;
    case 103:
      if (button) {
        button->setHidden(false);
        button->setEnabled(false);
      }
      return false;
    default:
      if (button) button->setEnabled(false);
      return false;
  }
}

// ---------------------------------------------------------------- supported versions

void QCheckoutButtonManager::setSupportedVersionsFetcher(Fetcher fetcher) {
  auto& s = buttonState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.fetcher = std::move(fetcher);
}

void QCheckoutButtonManager::fetchSupportedSDKVersions(FetchCompletion completion) {
  QSDKManager::handlePreviousCrash();
  QSDKManager::createDeviceInfoAndSentToServer();

  QValidSDKVersionInfo::sharedInstance()->setSdkVersionCheckStatus(QValidSDKVersionInfo::kFetchStarted);
  Fetcher fetcher;
  {
    auto& s = buttonState();
    std::lock_guard<std::mutex> guard(s.lock);
    fetcher = s.fetcher;
  }
  auto finish = [completion](std::optional<nlohmann::json> document, std::optional<platform::Error> error) {
    auto record = QValidSDKVersionInfo::sharedInstance();
    if (!error && document) {
      record->setSdkVersionCheckStatus(QValidSDKVersionInfo::kReceived);
      record->readFromJSONDictionary(*document);
      if (completion) completion(true, std::nullopt);
      return;
    }
    record->setSdkVersionCheckStatus(QValidSDKVersionInfo::kFailed);
    const bool offline = error && error->code() == platform::kURLErrorNotConnectedToInternet;
    const std::int32_t kind = offline ? QValidSDKVersionInfo::kOffline : QValidSDKVersionInfo::kOtherFailure;
    record->setSdkVersionError(kind);
    if (completion) completion(false, platform::Error(kQSDKVersionCheckError, kind));
  };
  if (fetcher) {
    fetcher(finish);
    return;
  }
  QDataAccessManager::sharedInstance()->getSupportedSDKVersionsWithSuccess(
      [finish](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
               const platform::ResponseObject& body) {
        if (!body) {
          finish(std::nullopt, std::nullopt);
          return;
        }
        finish(body.json(), std::nullopt);
      },
      [finish](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
               const platform::Error& error, const platform::ResponseObject&) { finish(std::nullopt, error); });
}

void QCheckoutButtonManager::makeSDKVersionCall() { fetchSupportedSDKVersions(nullptr); }

// ---------------------------------------------------------------- personalised picture

nlohmann::json QCheckoutButtonManager::dynamicCheckoutButtonParameters() {
  nlohmann::json params = nlohmann::json::object();
  params["style"] = "color";
  params["size"] = platform::Screen::mainScreen().scale() == 2 ? "425" : "213";
  auto locale = QDataModel::getDefaultLocaleDetails();
  params["locale"] = locale.is_object() && locale.contains("locale") ? locale["locale"] : nlohmann::json("");
  std::string brands;
  if (auto payment = QDataModel::sharedInstance()->paymentInfo()) {
    if (const auto& list = payment->acceptedPaymentTypesAndBrands()) {
      for (const auto& brand : *list) {
        if (!brands.empty()) brands += ",";
        brands += QStringAddition::trimmedUpper(brand);
      }
    }
  }
  params["cardBrands"] = brands;
  // Whole numbers, so the query reads "94", not "94.0".
  params["height"] = static_cast<long>(kDynamicButtonHeight);
  double width = 0, height = 0;
  if (auto session = QSDKManager::existingInstance()) {
    width = session->btnWidth();
    height = session->btnHeight();
  }
  // Before the button has been sized there is no ratio to keep; the large button's stands in.
  if (width <= 0 || height <= 0) {
    width = 213;
    height = 47;
  }
  params["width"] = static_cast<long>(std::ceil(kDynamicButtonHeight * width / height));
  if (auto color = quorBtnColor()) params["color"] = *color;
  return params;
}

void QCheckoutButtonManager::fetchDynamicCheckoutButton() {
  if (merchantSuppressesDynamicButton()) return;
  if (!QSignInManager::sharedInstance()->hasUserRememberedEmailAddress()) return;
  fetchDynamicCheckoutButton(dynamicCheckoutButtonParameters());
}

void QCheckoutButtonManager::fetchDynamicCheckoutButton(const nlohmann::json& params) {
  if (merchantSuppressesDynamicButton()) return;
  QDataAccessManager::sharedInstance()->fetchCheckoutButtonImageSuccess(
      [](std::shared_ptr<platform::Image> picture, std::string, std::optional<platform::Error>) {
        // A failure, or an answer that is no picture, leaves the button with its picture.
        if (!picture) return;
        QDataModel::sharedInstance()->setDynamicButtonAvailable(true);
        if (auto onScreen = buttonOnScreen()) onScreen->updateCheckoutButton(picture);
      },
      params);
}

// ---------------------------------------------------------------- pictures

std::shared_ptr<platform::Image> QCheckoutButtonManager::defaultCheckoutButtonImageForButton(
    const std::shared_ptr<QuorCheckoutButton>& /*button*/) {
  QDataModel::sharedInstance()->setDynamicButtonAvailable(false);
  // The merchant delegate offers no button-type query, so the plain picture by colour serves.
  const bool neutral = quorBtnColor() == std::optional<std::string>(QuorCheckoutButton::kColorNeutral);
  return SDKImage::sdkImageNamed(neutral ? "xoBtnDefault_neutral" : "xoBtnDefault_standard");
}

std::shared_ptr<platform::Image> QCheckoutButtonManager::cachedCheckoutButtonImageForButton(
    const std::shared_ptr<QuorCheckoutButton>& button) {
  if (auto cached = getCachedQXOButtonImage()) return cached;
  return defaultCheckoutButtonImageForButton(button);
}

std::shared_ptr<platform::Image> QCheckoutButtonManager::getCachedQXOButtonImage() { return storedImage(kQSDKQXOArt); }

std::shared_ptr<platform::Image> QCheckoutButtonManager::getCachedButtonImage() {
  return storedImage(kQSDKRememberedCardArt);
}

bool QCheckoutButtonManager::hasCachedButtonImage() { return getCachedButtonImage() != nullptr; }

void QCheckoutButtonManager::updateCheckoutButton(const std::shared_ptr<QuorCheckoutButton>& button,
                                                  const std::shared_ptr<platform::Image>& image, bool saveImage) {
  std::weak_ptr<QuorCheckoutButton> weakButton = button;
  platform::DispatchQueue::global().async([weakButton, image, saveImage] {
    if (saveImage) {
      QCheckoutButtonManager::saveButtonImage(image);
    } else {
      QCheckoutButtonManager::clearDynamicButtonImage();
    }
    platform::DispatchQueue::main().async([weakButton, image] {
      if (auto target = weakButton.lock()) target->adjustButtonImage(image);
    });
  });
}

void QCheckoutButtonManager::saveButtonImage(const std::shared_ptr<platform::Image>& image) {
  std::string bytes;
  if (image) bytes.assign(image->pngData().begin(), image->pngData().end());
  QDataStorageManager::storeObject(platform::jsonData(bytes), kQSDKQXOArt);
}

void QCheckoutButtonManager::clearDynamicButtonImage() { QDataStorageManager::removeObjectForKey(kQSDKQXOArt); }

// ---------------------------------------------------------------- card art

void QCheckoutButtonManager::saveCardArtImageWithURL(const std::string& url, std::function<void()> /*completion*/) {
  // Stored on the answer instead of blocking the caller: answers arrive on the main queue. Card
  // art comes only from the configured image hosts.
  if (url.empty()) return;
  QImageFetcher::fetchCardArt(
      url, [](std::shared_ptr<platform::Image> picture, std::string bytes, std::optional<platform::Error>) {
        // Whatever came is stored; a failure stores empty data, which reads as no card art.
        QDataStorageManager::storeObject(platform::jsonData(bytes), kQSDKRememberedCardArt);
        if (picture && buttonType() == 1) updateExpressCheckoutButton();
      });
}

void QCheckoutButtonManager::updateExpressCheckoutButton() {
  auto onScreen = buttonOnScreen();
  if (!onScreen) return;
  onScreen->updateCheckoutButton(merchantSuppressesDynamicButton() ? nullptr : getCachedButtonImage());
}

void QCheckoutButtonManager::clearCardArtImage(std::function<void(bool)> completion) {
  QDataStorageManager::removeObjectForKey(kQSDKRememberedCardArt);
  if (completion) completion(true);
}

void QCheckoutButtonManager::clearPersonalisedButton() {
  QDataModel::sharedInstance()->setDynamicButtonAvailable(false);
  clearDynamicButtonImage();
  updateExpressCheckoutButton();
}

// The button's pictures as the layers below the session reach them (records/).
void QCheckoutButtonPictures::fetchDynamicCheckoutButton() { QCheckoutButtonManager::fetchDynamicCheckoutButton(); }

void QCheckoutButtonPictures::updateExpressCheckoutButton() { QCheckoutButtonManager::updateExpressCheckoutButton(); }

void QCheckoutButtonPictures::saveCardArtImageWithURL(const std::string& url, std::function<void()> completion) {
  QCheckoutButtonManager::saveCardArtImageWithURL(url, std::move(completion));
}

void QCheckoutButtonPictures::clearCardArtImage(std::function<void(bool)> completion) {
  QCheckoutButtonManager::clearCardArtImage(std::move(completion));
}

void QCheckoutButtonPictures::clearPersonalisedButton() { QCheckoutButtonManager::clearPersonalisedButton(); }

}  // namespace quor
