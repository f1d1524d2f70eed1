/*
 * Turns the service's merchant JSON into one process-wide record and decides from that record
 * whether a branded welcome page can be shown. The full reading and the reading by difference
 * share the same parsing helpers, so an absent or empty result means the same in both. A logo
 * address is first offered to the session record and then downloaded; the completion stores the
 * saved file's path before it moves the status to 2. The welcome-page decision rests on that path,
 * so it stays false until a picture has been saved. Each setter takes the record's lock by itself,
 * so a reading as a whole is not one atomic step.
 */
#include "records/QMerchantConfig.h"

#include <chrono>
#include <thread>
#include <utility>

#include "platform/base/AppFolders.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Singleton.h"
#include "platform/ui/Image.h"
#include "records/QDataModel.h"
#include "records/QRecordServices.h"
#include "text/QUtility.h"

namespace quor {

namespace {

constexpr const char* kMerchantLogoFileName = "merchantLogo";
constexpr double kLoadingWaitSeconds = 0.5;

void realWait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The replaceable wait has a mutex of its own, because a test may swap it while another thread is
// about to use it.
struct Hooks {
  std::mutex lock;
  std::function<void(double)> wait = realWait;
};

Hooks& hooks() {
  static Hooks instance;
  return instance;
}

bool isEmpty(const QMerchantConfig::Text& text) { return !text || text->empty(); }

// An absent, non-object or empty dictionary gives an absent list, while a non-empty object without
// usable regions gives a present but empty one. With regions "US", "" and "CA" the result is "US",
// "CA": blank codes are dropped, while order and duplicates are kept.
QMerchantConfig::TextList countryCodes(const std::optional<nlohmann::json>& dictionary) {
  if (!dictionary || !dictionary->is_object() || dictionary->empty()) return std::nullopt;
  std::vector<std::string> codes;
  const auto accepted = QJSONSerializable::objectForKey(*dictionary, "acceptedRegions");
  const auto regions = accepted ? QJSONSerializable::listForKey(*accepted, "region") : std::nullopt;
  if (regions) {
    for (const auto& entry : *regions) {
      auto code = QJSONSerializable::textForKey(entry, "countryCode");
      if (code && !code->empty()) codes.push_back(std::move(*code));
    }
  }
  return codes;
}

}  // namespace

std::shared_ptr<QMerchantConfig> QMerchantConfig::sharedInstance() {
  // The test reset also puts the real wait back.
  static platform::SingletonSlot<QMerchantConfig> slot("QMerchantConfig", [](auto& s) {
    {
      // The inner scope releases the hook lock before the record is let go, so the record's
      // destruction does not run under it.
      std::lock_guard<std::mutex> guard(hooks().lock);
      hooks().wait = realWait;
    }
    s.reset();
  });
  return slot.get([] { return std::make_shared<QMerchantConfig>(); });
}

// Shipping and payment lists start present but empty, while the billing list starts absent.
QMerchantConfig::QMerchantConfig()
    : shippingContraints_(std::vector<std::string>()), paymentContraints_(std::vector<std::string>()) {}

void QMerchantConfig::setWaitForTests(std::function<void(double)> wait) {
  std::lock_guard<std::mutex> guard(hooks().lock);
  // An empty function restores the real sleep, so the stored wait can be called without a check.
  hooks().wait = wait ? std::move(wait) : realWait;
}

void QMerchantConfig::readFromJSONDictionary(const nlohmann::json& dictionary) {
  setCountry(textForKey(dictionary, "merchantCountryCode"));
  const auto logo = QUtility::q_nilOrObjectForKey(dictionary, "logo");
  setLogoUrl(logo ? textForKey(*logo, "url") : std::nullopt);
  setWebUrl(textForKey(dictionary, "websiteUrl"));
  setCsUrl(textForKey(dictionary, "customerSupportUrl"));
  setProfileId(textForKey(dictionary, "externalProfileId"));
  setShippingContraints(parseAddressConstraints(QUtility::q_nilOrObjectForKey(dictionary, "shippingConstraints")));
  setBillingConstraints(parseBillingConstraints(QUtility::q_nilOrObjectForKey(dictionary, "billingConstraints")));
  setPaymentContraints(parsePaymentConstraints(QUtility::q_nilOrObjectForKey(dictionary, "paymentConstraints")));
  setDataLevel(textForKey(dictionary, "datalevel"));
  setDefaultProfile(QUtility::q_nilOrObjectForKey(dictionary, "defaultProfile"));
  setWidgetStyle(textForKey(dictionary, "widgetStyle"));
  offerLogoURLToSessionRecord(logoUrl());
  // The flag's value decides, as in the reading by difference (a server false keeps branding off).
  setAllowCustomBranding(boolValueForKey(dictionary, "allowCustomBranding"));
  setNaiveUserWelcomeMessage(textForKey(dictionary, "newUserWelcomeMessage"));
  setNaiveUserWelcomeMessageDescription(textForKey(dictionary, "newUserWelcomeMessageDescription"));
  setReturningUserWelcomeMessage(textForKey(dictionary, "returningUserWelcomeMessage"));
  setBackgroundImageId(textForKey(dictionary, "backgroundImageId"));
  setImageDictionary(parseImageArray(QUtility::q_nilOrObjectForKey(dictionary, "backgroundImages")));
  // The download starts last, so its completion finds the other fields already filled from this
  // dictionary.
  downloadLogo(logoUrl());
}

// A key missing from the dictionary reads as absent and so differs from a stored value: with "US"
// stored and no "merchantCountryCode", the country is cleared rather than kept.
void QMerchantConfig::updateFromDictionary(const nlohmann::json& dictionary) {
  // A stored absent value always counts as different.
  auto differs = [](const auto& stored, const auto& fresh) { return !stored || stored != fresh; };
  // The getter returns a copy taken under the lock and the setter locks again, so the mutex, which
  // is not recursive, is not held across the two calls.
  auto updateText = [&](Text (QMerchantConfig::*getter)() const, void (QMerchantConfig::*setter)(Text),
                        const char* key) {
    auto fresh = textForKey(dictionary, key);
    if (differs((this->*getter)(), fresh)) (this->*setter)(std::move(fresh));
  };

  updateText(&QMerchantConfig::country, &QMerchantConfig::setCountry, "merchantCountryCode");

  const auto logo = QUtility::q_nilOrObjectForKey(dictionary, "logo");
  const Text freshLogo = logo ? textForKey(*logo, "url") : std::nullopt;
  // With both addresses absent this branch is still entered, but the offer and the download return
  // at once on an empty address. When a stored address gives way to an absent one, the address is
  // cleared and the path of the logo saved earlier stays.
  if (differs(logoUrl(), freshLogo)) {
    setLogoUrl(freshLogo);
    offerLogoURLToSessionRecord(freshLogo);
    downloadLogo(freshLogo);
  }

  updateText(&QMerchantConfig::webUrl, &QMerchantConfig::setWebUrl, "websiteUrl");
  updateText(&QMerchantConfig::csUrl, &QMerchantConfig::setCsUrl, "customerSupportUrl");
  updateText(&QMerchantConfig::profileId, &QMerchantConfig::setProfileId, "externalProfileId");

  auto shipping = parseAddressConstraints(QUtility::q_nilOrObjectForKey(dictionary, "shippingConstraints"));
  if (differs(shippingContraints(), shipping)) setShippingContraints(std::move(shipping));
  auto billing = parseBillingConstraints(QUtility::q_nilOrObjectForKey(dictionary, "billingConstraints"));
  if (differs(billingConstraints(), billing)) setBillingConstraints(std::move(billing));
  auto payment = parsePaymentConstraints(QUtility::q_nilOrObjectForKey(dictionary, "paymentConstraints"));
  if (differs(paymentContraints(), payment)) setPaymentContraints(std::move(payment));

  updateText(&QMerchantConfig::dataLevel, &QMerchantConfig::setDataLevel, "datalevel");
  setDefaultProfile(QUtility::q_nilOrObjectForKey(dictionary, "defaultProfile"));

  // An intent answer sets the flag from the value itself.
  const bool branding = boolValueForKey(dictionary, "allowCustomBranding");
  if (allowCustomBranding() != branding) setAllowCustomBranding(branding);

  updateText(&QMerchantConfig::naiveUserWelcomeMessage, &QMerchantConfig::setNaiveUserWelcomeMessage,
             "newUserWelcomeMessage");
  updateText(&QMerchantConfig::naiveUserWelcomeMessageDescription,
             &QMerchantConfig::setNaiveUserWelcomeMessageDescription, "newUserWelcomeMessageDescription");
  updateText(&QMerchantConfig::returningUserWelcomeMessage, &QMerchantConfig::setReturningUserWelcomeMessage,
             "returningUserWelcomeMessage");

  auto backgroundId = textForKey(dictionary, "backgroundImageId");
  // The image map follows the identifier: with "b1" stored and "b1" in the answer, the images are
  // not parsed again.
  if (differs(backgroundImageId(), backgroundId)) {
    setBackgroundImageId(std::move(backgroundId));
    setImageDictionary(parseImageArray(QUtility::q_nilOrObjectForKey(dictionary, "backgroundImages")));
  }
}

QMerchantConfig::TextList QMerchantConfig::parseAddressConstraints(const std::optional<nlohmann::json>& dictionary) {
  return countryCodes(dictionary);
}

QMerchantConfig::TextList QMerchantConfig::parseBillingConstraints(const std::optional<nlohmann::json>& dictionary) {
  return countryCodes(dictionary);
}

// Keeps the absent and empty cases apart as the country lists do. Brands without a known code are
// dropped, so "AMEX" followed by an unknown name gives just "am".
QMerchantConfig::TextList QMerchantConfig::parsePaymentConstraints(const std::optional<nlohmann::json>& dictionary) {
  if (!dictionary || !dictionary->is_object() || dictionary->empty()) return std::nullopt;
  std::vector<std::string> codes;
  const auto types = objectForKey(*dictionary, "paymentTypes");
  const auto entries = types ? listForKey(*types, "paymentType") : std::nullopt;
  if (entries) {
    for (const auto& entry : *entries) {
      if (auto code = determineCardType(textForKey(entry, "cardBrand"))) codes.push_back(std::move(*code));
    }
  }
  return codes;
}

// The match is exact and case-sensitive: "AMEX" gives "am", "Amex" gives absent.
QMerchantConfig::Text QMerchantConfig::determineCardType(const Text& brand) {
  static const std::pair<const char*, const char*> kBrands[] = {
      {"QUOR", "qu"}, {"MASTERCARD", "mc"}, {"AMEX", "am"}, {"DISCOVER", "di"}, {"ORBELIN", "qe"}, {"ELO", "el"},
  };
  if (isEmpty(brand)) return std::nullopt;
  for (const auto& [name, code] : kBrands) {
    if (*brand == name) return std::string(code);
  }
  return std::nullopt;
}

QMerchantConfig::ImageDictionary QMerchantConfig::parseImageArray(const std::optional<nlohmann::json>& list) {
  if (!list || !list->is_array() || list->empty()) return std::nullopt;
  std::map<std::string, std::string> images;
  for (const auto& entry : *list) {
    // An entry without an identifier has nowhere to go.
    const auto id = textForKey(entry, "imageId");
    if (!id) continue;
    if (auto url = textForKey(entry, "imageURL")) {
      images[*id] = std::move(*url);
    } else {
      // The last entry for an identifier decides. If "a" comes first with an address and again
      // without one, the earlier address is removed and "a" is missing from the map.
      images.erase(*id);
    }
  }
  return images;
}

QMerchantConfig::Text QMerchantConfig::saveImage(const std::shared_ptr<platform::Image>& image,
                                                 const std::string& name) {
  if (!image || !image->hasPNGData()) return std::nullopt;
  const auto& bytes = image->pngData();
  const auto path = platform::AppFolders::documentsDirectory() / name;
  // Written by the background writer (the download lands on the main thread); reading the file
  // (getLogoImage) answers the new picture at once.
  platform::AtomicFile::writeSoon(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return path.string();
}

namespace {

// Null covers an absent path, a file that can't be read and an empty file. No picture is kept
// here, so each call with a path reads it again.
std::shared_ptr<platform::Image> imageAtPath(const QMerchantConfig::Text& path) {
  if (isEmpty(path)) return nullptr;
  auto bytes = platform::AtomicFile::read(*path);
  if (!bytes || bytes->empty()) return nullptr;
  return platform::Image::imageWithData(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
}

}  // namespace

std::shared_ptr<platform::Image> QMerchantConfig::getLogoImage() const { return imageAtPath(logoImageFullPath()); }

std::shared_ptr<platform::Image> QMerchantConfig::getBackgroundImage() const {
  return imageAtPath(backgroundImageFullPath());
}

bool QMerchantConfig::readyToShowWelcomePage() const {
  const std::int32_t current = status();
  if (current == 0) return false;
  // The exchange lets a single call per record through to the wait. The flag is spent by the first
  // call that finds status 1, whichever thread makes it, and later calls decide at once.
  if (current == 1 && !waitedForLoading_.exchange(true) && !platform::isMainThread()) {
    std::function<void(double)> wait;
    {
      std::lock_guard<std::mutex> guard(hooks().lock);
      // The function is copied out so that the sleep runs without the hook lock, and replacing the
      // hook is not held up meanwhile.
      wait = hooks().wait;
    }
    wait(kLoadingWaitSeconds);
  }
  // From here the fields are read directly: a getter would lock the same mutex again and deadlock.
  // One lock over all the checks also gives the decision a consistent view.
  std::lock_guard<std::mutex> guard(lock_);
  if (!allowCustomBranding_) return false;
  if (isEmpty(naiveUserWelcomeMessage_) && isEmpty(returningUserWelcomeMessage_) &&
      isEmpty(naiveUserWelcomeMessageDescription_)) {
    return false;
  }
  // The status is not asked again after the wait, since 2 is also set when a download failed; the
  // saved path shows that there is a logo.
  return !isEmpty(logoImageFullPath_);
}

void QMerchantConfig::offerLogoURLToSessionRecord(const Text& logoUrl) {
  // An empty address returns early, so it can't erase one the session record already holds.
  if (isEmpty(logoUrl)) return;
  auto model = QDataModel::sharedInstance();
  const auto& payment = model->paymentInfo();
  const auto merchant = payment ? payment->merchantInfo() : nullptr;
  // A merchant who brought its own name or logo keeps it.
  if (merchant && (!isEmpty(merchant->displayName) || !isEmpty(merchant->merchantLogoAssetName))) return;
  model->setMerchantLogoURL(logoUrl);
}

void QMerchantConfig::downloadLogo(const Text& address) {
  if (isEmpty(address)) return;
  // The weak reference lets the record go away during a download, and the completion then does
  // nothing. It needs a record owned by a shared_ptr, as the shared instance is; otherwise the
  // lock below gives null.
  std::weak_ptr<QMerchantConfig> weakSelf = weak_from_this();
  QRecordServices::fetchImageWithPath(*address, [weakSelf](std::shared_ptr<platform::Image> picture, std::string,
                                                           std::optional<platform::Error> error) {
    auto self = weakSelf.lock();
    if (!self) return;
    // A failed download keeps a logo saved earlier in this process.
    if (!error) self->setLogoImageFullPath(saveImage(picture, kMerchantLogoFileName));
    self->setStatus(2);
  });
}

}  // namespace quor
