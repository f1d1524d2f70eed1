/*
 * Checks which string table a lookup reads for a given country, language, checkout locale or
 * device language, and what comes back when an entry, table or bundle is absent. The fixture
 * writes small tables into a folder under appHome and points BUNDLE_PATH at it, so the text
 * returned for "Hello" names the table used. The tests then look strings up through that bundle
 * while changing the shared locale manager, the device profile or the settings. The last test
 * reads back the log that lookups leave behind.
 */
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Device.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/Settings.h"
#include "records/QLocaleManager.h"
#include "tests/support/QuorTest.h"
#include "text/QLocalizedString.h"

namespace quor {
namespace {

using Text = std::optional<std::string>;

// A bundle whose every table translates "Hello" into its own name, so a lookup shows which
// table it read.
class QLocalizedStringTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    bundle = appHome / "Test.bundle";
    std::filesystem::create_directories(bundle / "strings");
    // There is no German table among these; the "de-DE" device case further down expects English.
    for (const char* t : {"quor.en", "quor.fr", "quor.pt", "quor.es", "quor.pl", "quor.zh_CN", "quor.zh_HK"}) {
      // The stream is a temporary, so it is flushed and closed at the end of the statement, before
      // a lookup can open the file.
      std::ofstream(bundle / "strings" / (std::string(t) + ".json")) << "{\"Hello\": \"" << t << "\"}";
    }
    platform::Settings::set("BUNDLE_PATH", bundle.string());
  }
  // The default text must not come back in any case here: the tests expect a table name or the
  // key, so a returned default fails the comparison.
  static std::string lookup(const Text& country, const Text& language) {
    return QLocalizedString::localizedStringForKeyDefaultValueCountryCodeInBundleCommentsInLanguage(
        "Hello", std::string("unused default"), country, SDKBundle::sdkBundle(), std::nullopt, language);
  }
  // Starts from a fresh phone profile and replaces the whole language list with one entry, so
  // nothing from an earlier case remains as a second choice.
  static void setDeviceLanguage(const std::string& language, const std::string& region) {
    auto p = platform::DeviceProfile::phone();
    p.preferredLanguages = {language};
    p.regionCode = region;
    platform::Device::setProfile(p);
  }
  std::filesystem::path bundle;
};

TEST_F(QLocalizedStringTest, TableFollowsLanguageAndCountry) {
  struct Case {
    Text country, language;
    std::string table;
  };
  // Country matters for Chinese: HK in either letter case picks zh_HK, while SG and CN pick zh_CN.
  // An empty language lets BR choose Portuguese but leaves MX on English, and an upper-case "FR"
  // language is accepted even with country CA.
  const std::vector<Case> cases{
      {"HK", "zh", "quor.zh_HK"}, {"hk", "zh", "quor.zh_HK"},      {"SG", "zh", "quor.zh_CN"},
      {"CN", "zh", "quor.zh_CN"}, {"BR", "", "quor.pt"},           {"MX", "", "quor.en"},
      {"CA", "FR", "quor.fr"},    {std::nullopt, "pl", "quor.pl"}, {"", std::nullopt, "quor.en"},
  };
  for (const auto& c : cases) {
    // The lookup proves which file was read and the next check which name was computed, so a
    // disagreement between the two shows up.
    EXPECT_EQ(lookup(c.country, c.language), c.table) << c.country.value_or("-") << "/" << c.language.value_or("-");
    EXPECT_EQ(QLocalizedString::tableNameForCountryCode(c.country, c.language), c.table);
  }
}

TEST_F(QLocalizedStringTest, CheckoutLocaleAndDeviceLanguage) {
  auto m = QLocaleManager::sharedInstance();
  // The user locale lives in the shared manager, so each change affects the lookups after it that
  // name neither country nor language.
  m->setUserLocale(m->localeFromLanguageCode("zh", "HK"));
  EXPECT_EQ(QLocalizedString::localizedStringForKey("Hello"), "quor.zh_HK");
  m->setUserLocale(m->localeFromLanguageCode("zh", "CN"));
  EXPECT_EQ(QLocalizedString::localizedStringForKey("Hello"), "quor.zh_CN");
  // The locale's language outranks the country passed in: BR with an empty language gives quor.pt
  // above, but here Spanish wins.
  m->setUserLocale(m->localeFromLanguageCode("es", "MX"));
  EXPECT_EQ(QLocalizedString::localizedStringForKey("Hello", std::string("BR")), "quor.es");

  struct Case {
    std::string deviceLanguage, region, table;
  };
  // The user locale is still es/MX, so these results show that kDeviceLanguage passes it over.
  // Note that "zh-Hant-HK" gives zh_CN here, although country HK with language "zh" gives zh_HK.
  for (const auto& c :
       {Case{"de-DE", "DE", "quor.en"}, Case{"zh-Hant-HK", "HK", "quor.zh_CN"}, Case{"fr-FR", "FR", "quor.fr"}}) {
    setDeviceLanguage(c.deviceLanguage, c.region);
    EXPECT_EQ(QLocalizedString::localizedStringForKey("Hello", std::string(QLocalizedString::kDeviceLanguage)), c.table)
        << c.deviceLanguage;
  }
}

TEST_F(QLocalizedStringTest, MissingEntriesTablesAndBundleGiveTheKey) {
  EXPECT_EQ(QLocalizedString::localizedStringForKey("Pay %@ now?"), "Pay %@ now?");
  // A language without a table does not fall back to the country's: FR alone does not bring in
  // quor.fr. The path-like language below ends the same way.
  EXPECT_EQ(lookup("FR", "xx"), "Hello");
  EXPECT_EQ(lookup("FR", "../../etc/passwd"), "Hello");
  // A missing entry yields the key even when a default is supplied, so callers cannot count on
  // "fallback" being shown.
  EXPECT_EQ(QLocalizedString::localizedStringForKeyDefaultValueCountryCodeComments("Missing", std::string("fallback"),
                                                                                   std::nullopt, std::nullopt),
            "Missing");

  // The library's own bundle holds real translations.
  platform::Settings::clear("BUNDLE_PATH");
  platform::resetAllForTests();
  platform::Settings::set("APP_HOME", appHome.string());
  // Stops the test if no bundle is found, since the lookup below would then exercise the no-bundle
  // case instead.
  ASSERT_TRUE(SDKBundle::sdkBundle());
  EXPECT_EQ(QLocalizedString::localizedStringForKeyDefaultValueCountryCodeInBundleCommentsInLanguage(
                "Cancel", std::nullopt, std::string("FR"), SDKBundle::sdkBundle(), std::nullopt, std::string("fr")),
            "Annuler");

  // No bundle at all: the main bundle's tables, else the key.
  platform::Settings::set("MAIN_BUNDLE", (appHome / "nowhere").string());
  EXPECT_EQ(QLocalizedString::localizedStringForKeyCountryCodeInBundle("Cancel", std::string("FR"), std::nullopt),
            "Cancel");
}

// With a key log set, every lookup, the address tables' included, is appended to it as one JSON line:
// the bundle's absolute folder, the table and the key exactly as asked for.
TEST_F(QLocalizedStringTest, EveryLookupIsWrittenToTheKeyLog) {
  const auto log = appHome / "keys.jsonl";
  platform::Settings::set("KEYLOG", log.string());
  // The key holds a newline and quotes on purpose: written unescaped, it would split the record
  // over two lines and break the parsing below.
  QLocalizedString::localizedStringForKeyDefaultValueCountryCodeInBundleCommentsInLanguage(
      "Two\nlines, \"quoted\"", std::nullopt, std::string("FR"), SDKBundle::sdkBundle(), std::nullopt,
      std::string("fr"));
  // This table is named directly, and the fixture never wrote it, so the log must also record
  // lookups that find nothing.
  QLocalizedString::stringFromTable("Zip Code placeholder label", "quor.address.gb", SDKBundle::sdkBundle());
  platform::Settings::clear("KEYLOG");
  QLocalizedString::localizedStringForKey("Hello");  // not logged any more

  std::ifstream in(log);
  std::vector<nlohmann::json> lines;
  // Comparing the whole vector checks the number and order of records, while the order of fields
  // inside a record does not matter.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  const std::string folder = std::filesystem::absolute(bundle).string();
  EXPECT_EQ(lines, (std::vector<nlohmann::json>{
                       {{"bundle", folder}, {"table", "quor.fr"}, {"key", "Two\nlines, \"quoted\""}},
                       {{"bundle", folder}, {"table", "quor.address.gb"}, {"key", "Zip Code placeholder label"}}}));
}

}  // namespace
}  // namespace quor
