/*
 * Checks which locale the manager puts in force: the customer's choice first, then the merchant's,
 * then the device's, and en-US when none of them is supported. The customer's choice is stored
 * only while a callback reports the user as remembered, and a new manager reads it back under the
 * same condition. State lives in singletons, so tests destroy or reset them to get a fresh
 * resolution or to imitate a restart.
 */
#include "platform/base/Device.h"
#include "platform/base/ResetRegistry.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QLocaleManager.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using Json = nlohmann::json;

class QLocaleManagerTest : public testing::QuorTest {
 protected:
  static void setDevice(const std::string& language, const std::string& region) {
    auto p = platform::DeviceProfile::phone();
    p.preferredLanguages = {language};
    p.regionCode = region;
    platform::Device::setProfile(p);
  }
  // Replaces the whole payment info, so nothing remains from an earlier merchant; nullopt stands
  // for a merchant without a preference.
  static void setMerchantLocale(const std::optional<std::string>& preferred) {
    auto info = std::make_shared<QuorPaymentInfo>();
    info->setMerchantInfo(std::make_shared<QuorMerchantInfo>());
    info->merchantInfo()->preferredLocale = preferred;
    QDataModel::sharedInstance()->setPaymentInfo(info);
  }
  std::shared_ptr<QLocaleManager> manager() {
    auto m = QLocaleManager::sharedInstance();
    if (!installed_) {
      // The callbacks read remembered and changes through the fixture at call time, so a test can
      // change its answer midway. They are installed once per fixture, and a test that resets the
      // manager has to set its own on the new one.
      m->initializeWithLocalePersistenceCallBack([this] { return remembered; }, [this] { ++changes; });
      installed_ = true;
    }
    return m;
  }
  static std::optional<Json> stored() { return QDataStorageManager::retrieveObjectForKey(kQSDKUserLocaleString); }

  bool remembered = true;
  int changes = 0;

 private:
  bool installed_ = false;
};

TEST_F(QLocaleManagerTest, ResolvesMerchantThenDeviceThenDefault) {
  struct Case {
    std::optional<std::string> merchant;
    std::string language, region;
    std::string expected;
  };
  // The character between language and country does not matter, so "enXUS" reads as en-US, but
  // letter case does. "FR_ca", the too short "fr" and the unsupported "de_DE" all fall through to
  // the device. Language and country must be supported as a pair: en-DE ends at the default
  // although English is known.
  const std::vector<Case> cases{
      {"fr_CA", "en-US", "US", "fr-CA"},      {"fr_FR", "en-US", "US", "fr-FR"},
      {"de_DE", "en-US", "US", "en-US"},      {"es-MX", "en-GB", "GB", "es-MX"},
      {"enXUS", "fr-FR", "FR", "en-US"},      {"fr", "fr-FR", "FR", "fr-FR"},
      {"FR_ca", "zh-Hant-HK", "HK", "zh-HK"}, {std::nullopt, "pt-PT", "PT", "en-US"},
      {std::nullopt, "en-DE", "DE", "en-US"},
  };
  for (const auto& c : cases) {
    // Both singletons are dropped on each pass, and device and merchant are set before the manager
    // is used again, so no locale from the previous case carries over.
    QLocaleManager::selfDestruct();
    QDataModel::selfDestruct();
    setDevice(c.language, c.region);
    setMerchantLocale(c.merchant);
    EXPECT_EQ(QLocaleManager::sharedInstance()->sdkLocale()->getLocaleString(), c.expected)
        << c.merchant.value_or("(none)") << " on " << c.language;
  }
}

TEST_F(QLocaleManagerTest, CustomerLocaleComesFirstAndIsStoredOnlyWhileRemembered) {
  setMerchantLocale("fr_CA");
  auto m = manager();
  // Only calls caused by the steps below should count, whatever installing the callbacks
  // triggered.
  changes = 0;
  m->setUserLocaleFromLocaleString(std::string("zh-HK"));
  EXPECT_EQ(m->sdkLocale(), m->localeFromLanguageCode("zh", "HK"));
  EXPECT_EQ(m->userEnrolledCountry(), std::optional<std::string>("HK"));
  EXPECT_EQ(m->userEnrolledLanguage(), std::optional<std::string>("zh"));
  EXPECT_EQ(m->userSelectedLocale(), std::optional<std::string>("zh-HK"));
  EXPECT_EQ(stored(), Json("zh-HK"));
  EXPECT_EQ(changes, 1);

  // Setting the row already held stores nothing again.
  QDataStorageManager::storeObject(Json("es-ES"), kQSDKUserLocaleString);
  // The es-ES placed in storage is a marker: a repeated store would overwrite it with zh-HK.
  m->setUserLocale(m->localeFromLanguageCode("zh", "HK"));
  EXPECT_EQ(stored(), Json("es-ES"));

  // An absent or unsupported locale clears the customer's choice; the merchant's takes over.
  m->setUserLocaleFromLocaleString(std::nullopt);
  EXPECT_FALSE(m->userLocale());
  EXPECT_FALSE(stored());
  EXPECT_EQ(m->sdkLocale()->getLocaleString(), "fr-CA");
  // One call for zh-HK and one for clearing it; setting the same row again reported nothing.
  EXPECT_EQ(changes, 2);

  remembered = false;
  m->setUserLocaleFromLocaleString(std::string("pl-PL"));
  EXPECT_EQ(m->sdkLocale()->getLocaleString(), "pl-PL");
  EXPECT_FALSE(stored());
}

TEST_F(QLocaleManagerTest, ResetKeepsTheChoiceOnlyForARememberedUser) {
  auto m = manager();
  m->setUserLocaleFromLocaleString(std::string("es-ES"));
  changes = 0;
  m->resetSDKLocale();
  EXPECT_EQ(m->sdkLocale()->getLocaleString(), "es-ES");
  EXPECT_EQ(stored(), Json("es-ES"));
  // A reset reports a change even when the locale stays the same.
  EXPECT_EQ(changes, 1);

  remembered = false;
  m->resetSDKLocale();
  EXPECT_EQ(m->sdkLocale()->getLocaleString(), "en-US");
  // With the choice dropped, userSelectedLocale() is not empty but gives the locale now in force.
  EXPECT_EQ(m->userSelectedLocale(), std::optional<std::string>("en-US"));
  EXPECT_FALSE(stored());
  EXPECT_EQ(changes, 2);
}

TEST_F(QLocaleManagerTest, StoredChoiceIsLoadedAfterARestartWithoutCallbacks) {
  QDataStorageManager::storeObject(Json("es-ES"), kQSDKUserLocaleString);
  // Stored objects survive this reset while the singletons do not, which is what makes it work as
  // a restart.
  platform::resetAllForTests();
  auto m = QLocaleManager::sharedInstance();
  // Set before the first sdkLocale() call, because the answer decides whether storage is read.
  // Loading the stored choice is not reported as a change.
  m->setPersistLocale([] { return true; });
  m->setLocaleUpdateCallBack([this] { ++changes; });
  EXPECT_EQ(m->sdkLocale()->getLocaleString(), "es-ES");
  EXPECT_EQ(changes, 0);

  // With nobody remembered nothing is read.
  platform::resetAllForTests();
  QLocaleManager::sharedInstance()->setPersistLocale([] { return false; });
  EXPECT_EQ(QLocaleManager::sharedInstance()->sdkLocale()->getLocaleString(), "en-US");
}

TEST_F(QLocaleManagerTest, EuropeanRowsAndDefaultCountry) {
  auto m = manager();
  const std::set<std::string> eu{"GB", "FR", "IE", "PL", "ES"};
  // Each supported row is made current in turn, so a row added later is checked too; countries
  // outside the set must give false.
  for (const auto& row : m->qlocaleList()) {
    m->setUserLocale(row);
    EXPECT_EQ(m->isCurrentLocaleInEU(), eu.count(*row->shortCountryName) == 1) << row->getLocaleString();
  }

  remembered = false;
  m->setUserLocale(m->localeFromLanguageCode("fr", "CA"));
  const QLocaleManager::LocaleList accepted{m->localeFromLanguageCode("en", "US"),
                                            m->localeFromLanguageCode("en", "CA")};
  // The match is by country alone: for a fr-CA customer en-CA is picked, though en-US comes first
  // and the language differs.
  EXPECT_EQ(m->defaultCountryFromArray(accepted), accepted[1]);
  const QLocaleManager::LocaleList others{m->localeFromLanguageCode("en", "GB")};
  // Without a match the customer's own locale is returned, even though it is not in the list. With
  // no customer choice either, the result is null, not the locale sdkLocale() would resolve.
  EXPECT_EQ(m->defaultCountryFromArray(others), m->localeFromLanguageCode("fr", "CA"));
  m->setUserLocale(nullptr);
  EXPECT_FALSE(m->defaultCountryFromArray(others));
}

TEST_F(QLocaleManagerTest, MalformedLocaleStringsGiveNothing) {
  auto m = manager();
  // The country must be exactly two characters and the case must match, so "en-U", "en-USA" and
  // "en-us" are all refused.
  for (const char* s : {"", "e", "en", "en-", "en-U", "en-USA", "EN-US", "en-us"}) {
    EXPECT_FALSE(m->localeFromLocaleString(std::string(s))) << s;
  }
  EXPECT_EQ(m->localeFromLocaleString(std::string("en_US")), m->qlocaleList().front());
  EXPECT_FALSE(m->localeFromLocaleString(std::nullopt));
  EXPECT_EQ(QLocaleManager::getESStateArray().size(), 52u);
  EXPECT_EQ(QLocaleManager::getIRStateArray().size(), 26u);
  // State entries reuse fields of the locale rows: the name is in shortCountryName, and for this
  // entry countryEnum equals its index.
  EXPECT_EQ(QLocaleManager::getIRStateArray()[5]->shortCountryName, std::optional<std::string>("Dublin"));
  EXPECT_EQ(QLocaleManager::getIRStateArray()[5]->countryEnum, 5);
}

}  // namespace
}  // namespace quor
