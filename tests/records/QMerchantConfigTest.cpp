/*
 * Exercises the reading of merchant configurations, the logo download they start and the welcome
 * page decision, with network and waiting replaced by hooks. The fixture's transport records each
 * address and answers before it returns, so status, logo path and saved file can be checked right
 * after a reading. Tests set status 1 to mark a configuration as loading; the end of a download
 * turns it into 2, with or without a picture. Most tests use the shared instance, whose fields
 * persist from one reading to the next, so the order of steps within a test matters.
 */
#include <thread>

#include "platform/base/AppFolders.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Png.h"
#include "platform/ui/Image.h"
#include "records/QDataModel.h"
#include "records/QMerchantConfig.h"
#include "services/QImageFetcher.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using nlohmann::json;
using Text = std::optional<std::string>;
using List = std::optional<std::vector<std::string>>;

// Makes a real image by encoding a bitmap as PNG and decoding it again. The width doubles as a
// mark: tests tell the first logo (2) from its replacement (5) by pixelSize().
std::shared_ptr<platform::Image> pngImage(std::uint32_t width) {
  platform::Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = 1;
  // Four bytes per pixel in a single row, so width 2 needs 8 bytes; with a greater height this
  // size would have to grow too.
  bitmap.rgba.assign(width * 4, '\x7f');
  const auto bytes = platform::Png::encode(bitmap).value();
  return platform::Image::imageWithData(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Adds the nesting around the entries, so a case lists just those. Entries may have any JSON type,
// which ConstraintParsing uses to slip in malformed ones.
json regions(std::initializer_list<json> entries) { return {{"acceptedRegions", {{"region", json(entries)}}}}; }
json brands(std::initializer_list<json> entries) { return {{"paymentTypes", {{"paymentType", json(entries)}}}}; }

// Besides plain values it holds entries that must not come through: the brand VISA-LIKE has no
// code, one background image has no id, another has no address, and the id bg occurs twice with
// different addresses. reviewAction and uxStyle have no counterpart here, so they must stay unset.
const json kFullConfig = {
    {"merchantCountryCode", "US"},
    {"logo", {{"url", "https://img.example/logo.png"}}},
    {"websiteUrl", "https://shop.example"},
    {"customerSupportUrl", "https://shop.example/help"},
    {"externalProfileId", "profile-1"},
    {"shippingConstraints", regions({{{"countryCode", "US"}}, {{"countryCode", "CA"}}})},
    {"billingConstraints", regions({{{"countryCode", "GB"}}})},
    {"paymentConstraints", brands({{{"cardBrand", "QUOR"}}, {{"cardBrand", "VISA-LIKE"}}, {{"cardBrand", "ELO"}}})},
    {"datalevel", "FULL"},
    {"defaultProfile", {{"any", json::array({1, 2})}}},
    {"widgetStyle", "dark"},
    {"allowCustomBranding", true},
    {"newUserWelcomeMessage", "Hello"},
    {"newUserWelcomeMessageDescription", "Pay fast"},
    {"returningUserWelcomeMessage", "Welcome back"},
    {"backgroundImageId", "bg"},
    {"backgroundImages",
     {{{"imageId", "bg"}, {"imageURL", "u1"}},
      {{"imageId", "x"}, {"imageURL", "u2"}},
      {{"imageURL", "lost"}},
      {{"imageId", "x"}},
      {{"imageId", "bg"}, {"imageURL", "u3"}}}}};

class QMerchantConfigTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    // Calling done inside the transport makes the whole download synchronous. A transport that
    // answered later would force the tests to wait before checking status.
    QImageFetcher::setTransportForTests([this](const std::string& address, QImageFetcher::Completion done) {
      fetched.push_back(address);
      if (answerImage) {
        done(answerImage, std::string(), std::nullopt);
      } else {
        done(nullptr, std::string(), platform::Error("NSURLErrorDomain", -1004));
      }
    });
    // Records the requested seconds instead of sleeping. onWait lets a test change the
    // configuration at the very moment the caller would be asleep; it runs on the thread that
    // asked.
    QMerchantConfig::setWaitForTests([this](double seconds) {
      waits.push_back(seconds);
      if (onWait) onWait();
    });
  }

  // Must name the same file the configuration saves its logo to, as the tests read it back from
  // disk.
  std::filesystem::path logoFile() const { return platform::AppFolders::documentsDirectory() / "merchantLogo"; }

  // Setting this to null switches the transport from success to an error.
  std::shared_ptr<platform::Image> answerImage = pngImage(2);
  std::vector<std::string> fetched;
  std::vector<double> waits;
  std::function<void()> onWait;
};

TEST_F(QMerchantConfigTest, NewRecordStartsEmpty) {
  auto config = QMerchantConfig::sharedInstance();
  EXPECT_EQ(config->status(), 0);
  // An empty list and no list are different answers: shipping and payment start as empty lists,
  // billing as absent. A reading without these keys makes them absent too.
  EXPECT_EQ(config->shippingContraints(), List(std::vector<std::string>()));
  EXPECT_EQ(config->paymentContraints(), List(std::vector<std::string>()));
  EXPECT_FALSE(config->billingConstraints());
  EXPECT_FALSE(config->allowCustomBranding());
  EXPECT_FALSE(config->readyToShowWelcomePage());
}

TEST_F(QMerchantConfigTest, FullReadingFillsEveryFieldAndSavesTheLogo) {
  auto config = QMerchantConfig::sharedInstance();
  config->setStatus(1);
  config->readFromJSONDictionary(kFullConfig);
  EXPECT_EQ(config->country(), "US");
  EXPECT_EQ(config->logoUrl(), "https://img.example/logo.png");
  EXPECT_EQ(config->webUrl(), "https://shop.example");
  EXPECT_EQ(config->csUrl(), "https://shop.example/help");
  EXPECT_EQ(config->profileId(), "profile-1");
  EXPECT_EQ(config->shippingContraints(), List({"US", "CA"}));
  EXPECT_EQ(config->billingConstraints(), List({"GB"}));
  // QUOR becomes "qu" and ELO "el"; VISA-LIKE is dropped without leaving a gap.
  EXPECT_EQ(config->paymentContraints(), List({"qu", "el"}));
  EXPECT_EQ(config->dataLevel(), "FULL");
  EXPECT_EQ(config->defaultProfile(), (json{{"any", json::array({1, 2})}}));
  EXPECT_EQ(config->widgetStyle(), "dark");
  EXPECT_TRUE(config->allowCustomBranding());
  EXPECT_EQ(config->naiveUserWelcomeMessage(), "Hello");
  EXPECT_EQ(config->naiveUserWelcomeMessageDescription(), "Pay fast");
  EXPECT_EQ(config->returningUserWelcomeMessage(), "Welcome back");
  EXPECT_EQ(config->backgroundImageId(), "bg");
  // For bg the later address wins, u3 over u1. Neither the entry without an id nor the two x
  // entries, the second of which lacks an address, leave anything behind.
  EXPECT_EQ(config->imageDictionary(), (std::map<std::string, std::string>{{"bg", "u3"}}));
  EXPECT_FALSE(config->reviewAction());
  EXPECT_FALSE(config->uxStyle());

  EXPECT_EQ(fetched, std::vector<std::string>{"https://img.example/logo.png"});
  // Status went from 1 to 2 within the reading call, because the transport answered at once.
  EXPECT_EQ(config->status(), 2);
  EXPECT_EQ(config->logoImageFullPath(), logoFile().string());
  const auto stored = platform::AtomicFile::read(logoFile());
  ASSERT_TRUE(stored);
  // The file holds the image's PNG encoding, byte for byte.
  EXPECT_EQ(std::vector<std::uint8_t>(stored->begin(), stored->end()), answerImage->pngData());
  ASSERT_TRUE(config->getLogoImage());
  EXPECT_EQ(config->getLogoImage()->pixelSize().width, 2);
  // The background picture is not downloaded along with the logo; the single fetched address above
  // shows the same.
  EXPECT_FALSE(config->getBackgroundImage());
  EXPECT_TRUE(config->readyToShowWelcomePage());

  // The same address is fetched again by a full reading.
  config->readFromJSONDictionary(kFullConfig);
  EXPECT_EQ(fetched.size(), 2u);
}

TEST_F(QMerchantConfigTest, MissingNullAndWronglyTypedKeysClearFields) {
  auto config = QMerchantConfig::sharedInstance();
  // Covers missing keys, nulls, wrong types, and answers that are not objects at all. A full
  // configuration wrapped in a list is not unwrapped, and the number 840 is not turned into a
  // country text.
  const json answers[] = {
      json::object(),
      {{"merchantCountryCode", nullptr},
       {"logo", nullptr},
       {"shippingConstraints", nullptr},
       {"paymentConstraints", nullptr},
       {"allowCustomBranding", nullptr},
       {"backgroundImages", nullptr},
       {"defaultProfile", nullptr}},
      {{"merchantCountryCode", 840},
       {"logo", "https://img.example/logo.png"},
       {"shippingConstraints", "US"},
       {"billingConstraints", json::array({"US"})},
       {"paymentConstraints", 1e308},
       {"newUserWelcomeMessage", true},
       {"backgroundImages", {{"imageId", "bg"}}}},
      json::array({kFullConfig}),
      json(nullptr),
  };
  for (const auto& answer : answers) {
    // Filling the record first is what makes the round meaningful: on a fresh record most of these
    // fields would be unset anyway.
    config->readFromJSONDictionary(kFullConfig);
    // Drops the address fetched by the full reading, so an empty list below proves that the broken
    // answer started no download.
    fetched.clear();
    config->readFromJSONDictionary(answer);
    EXPECT_FALSE(config->country()) << answer.dump();
    EXPECT_FALSE(config->logoUrl()) << answer.dump();
    EXPECT_FALSE(config->shippingContraints()) << answer.dump();
    EXPECT_FALSE(config->billingConstraints()) << answer.dump();
    EXPECT_FALSE(config->paymentContraints()) << answer.dump();
    EXPECT_FALSE(config->naiveUserWelcomeMessage()) << answer.dump();
    EXPECT_FALSE(config->imageDictionary()) << answer.dump();
    EXPECT_FALSE(config->defaultProfile()) << answer.dump();
    EXPECT_TRUE(fetched.empty()) << answer.dump();
    // The logo saved earlier in this process stays usable.
    EXPECT_EQ(config->logoImageFullPath(), logoFile().string()) << answer.dump();
  }
}

TEST_F(QMerchantConfigTest, ConstraintParsing) {
  const struct {
    const char* what;
    std::optional<json> input;
    // std::nullopt means that the parser returns no list, as opposed to an empty one. An absent or
    // empty object gives no list, while an object with content but no usable entries gives an
    // empty list.
    List countries;
    List codes;
  } cases[] = {
      {"absent", std::nullopt, std::nullopt, std::nullopt},
      {"empty object", json::object(), std::nullopt, std::nullopt},
      {"keys but no regions", json{{"other", 1}}, List(std::vector<std::string>()), List(std::vector<std::string>())},
      {"regions of the wrong type", json{{"acceptedRegions", {{"region", "US"}}}}, List(std::vector<std::string>()),
       std::nullopt},
      {"entry without code skipped",
       regions({{{"countryCode", "US"}},
                {{"name", "x"}},
                {{"countryCode", ""}},
                {{"countryCode", 3}},
                "BR",
                {{"countryCode", "MX"}}}),
       List({"US", "MX"}), std::nullopt},
      {"brands in order, unknown skipped",
       brands({{{"cardBrand", "QUOR"}},
               {{"cardBrand", "BRAND-X"}},
               {{"cardBrand", "ELO"}},
               {{"cardBrand", "amex"}},
               {{"cardBrand", nullptr}},
               7,
               {{"cardBrand", "MASTERCARD"}}}),
       std::nullopt, List({"qu", "el", "mc"})},
  };
  for (const auto& c : cases) {
    // Decides which parsers see a case. Region cases go to the address and billing parsers, brand
    // cases to the payment parser, and the general ones, such as "keys but no regions", to all
    // three.
    const bool brandCase = c.input && c.input->contains("paymentTypes");
    if (!brandCase) {
      EXPECT_EQ(QMerchantConfig::parseAddressConstraints(c.input), c.countries) << c.what;
      EXPECT_EQ(QMerchantConfig::parseBillingConstraints(c.input), c.countries) << c.what;
    }
    // For the two region cases the codes column is never compared, so its std::nullopt there says
    // nothing about the payment parser.
    if (brandCase || !c.input || c.input->empty() || c.input->contains("other")) {
      EXPECT_EQ(QMerchantConfig::parsePaymentConstraints(c.input), c.codes) << c.what;
    }
  }
  // Brands match exactly: "ELO " with a trailing space has no code, just like an empty or absent
  // brand.
  const std::pair<Text, Text> brandCodes[] = {
      {"QUOR", "qu"},    {"MASTERCARD", "mc"}, {"AMEX", "am"}, {"DISCOVER", "di"},
      {"ORBELIN", "qe"}, {"ELO", "el"},        {"ELO ", {}},   {"", {}},
      {{}, {}}};
  for (const auto& [brand, code] : brandCodes) EXPECT_EQ(QMerchantConfig::determineCardType(brand), code);
  // An empty list gives no dictionary at all rather than an empty one.
  EXPECT_FALSE(QMerchantConfig::parseImageArray(json::array()));
  EXPECT_FALSE(QMerchantConfig::parseImageArray(json({{"imageId", "a"}})));
}

TEST_F(QMerchantConfigTest, BrandingFlagTakesItsValueInBothReadings) {
  auto config = QMerchantConfig::sharedInstance();
  struct Case {
    json value;  // null: the key is left out
    // Texts count as well: "Y" allows branding, "false" does not. A missing key reads as false,
    // and the closing true shows that the flag recovers from that.
    bool allowed;
  } cases[] = {{false, false}, {true, true}, {"Y", true}, {"false", false}, {nullptr, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    const json answer = c.value.is_null() ? json::object() : json{{"allowCustomBranding", c.value}};
    config->readFromJSONDictionary(answer);
    EXPECT_EQ(config->allowCustomBranding(), c.allowed);
    // Presets the opposite value, so the update must really write the flag; otherwise the value
    // left by the first reading would pass the check.
    config->setAllowCustomBranding(!c.allowed);
    config->updateFromDictionary(answer);
    EXPECT_EQ(config->allowCustomBranding(), c.allowed);
  }
}

TEST_F(QMerchantConfigTest, UpdateDownloadsOnlyAChangedLogo) {
  auto config = QMerchantConfig::sharedInstance();
  config->readFromJSONDictionary(kFullConfig);
  fetched.clear();
  // Makes the next check telling: without a download nothing moves the status on, so it must still
  // be 1 after the update.
  config->setStatus(1);

  // Holds the same logo address as the reading before, and that is what spares the fetch.
  json update = kFullConfig;
  config->updateFromDictionary(update);
  EXPECT_TRUE(fetched.empty());
  EXPECT_EQ(config->status(), 1);

  answerImage = pngImage(5);
  update["logo"]["url"] = "https://img.example/new.png";
  update["backgroundImages"] = json::array({{{"imageId", "other"}, {"imageURL", "u9"}}});
  // Null clears a field in an update too, as the webUrl() check below confirms.
  update["websiteUrl"] = nullptr;
  config->updateFromDictionary(update);
  EXPECT_EQ(fetched, std::vector<std::string>{"https://img.example/new.png"});
  EXPECT_EQ(config->status(), 2);
  EXPECT_EQ(config->logoUrl(), "https://img.example/new.png");
  EXPECT_EQ(config->getLogoImage()->pixelSize().width, 5);  // the file was replaced
  EXPECT_FALSE(config->webUrl());
  // Same background identifier: the image dictionary stays.
  EXPECT_EQ(config->imageDictionary(), (std::map<std::string, std::string>{{"bg", "u3"}}));
  // A changed identifier is what makes the update take over the images: bg with u3 gives way to
  // other with u9.
  update["backgroundImageId"] = "other";
  config->updateFromDictionary(update);
  EXPECT_EQ(config->imageDictionary(), (std::map<std::string, std::string>{{"other", "u9"}}));
}

TEST_F(QMerchantConfigTest, FailedOrUndecodableDownload) {
  auto config = QMerchantConfig::sharedInstance();
  config->readFromJSONDictionary(kFullConfig);
  const auto savedPath = config->logoImageFullPath();

  // A failed fetch still ends the loading, with status 2, and leaves the path of the earlier logo
  // in place.
  answerImage = nullptr;  // the fetcher fails
  config->setStatus(1);
  config->readFromJSONDictionary(kFullConfig);
  EXPECT_EQ(config->status(), 2);
  EXPECT_EQ(config->logoImageFullPath(), savedPath);

  // An answer that is not an image: nothing saved, no path.
  QImageFetcher::setTransportForTests(
      [](const std::string&, QImageFetcher::Completion done) { done(nullptr, std::string(), std::nullopt); });
  config->setStatus(1);
  config->readFromJSONDictionary(kFullConfig);
  EXPECT_EQ(config->status(), 2);
  // Unlike the failure above, an answer without error and without image clears the path. That
  // alone makes the page not ready, since branding and welcome texts are still set.
  EXPECT_FALSE(config->logoImageFullPath());
  EXPECT_FALSE(config->readyToShowWelcomePage());
  EXPECT_FALSE(QMerchantConfig::saveImage(nullptr, "merchantLogo"));
}

TEST_F(QMerchantConfigTest, WelcomePageDecision) {
  struct Case {
    const char* what;
    int status;
    bool branding;
    Text naive, description, returning, logo;
    bool ready;
  };
  // The page needs allowed branding, at least one non-empty welcome text and a non-empty logo
  // path, and status 0 rules it out regardless. With status 1 the main thread gets its answer from
  // the fields as they stand.
  const Case cases[] = {
      {"nothing asked", 0, true, "Hi", {}, {}, "/logo", false},
      {"branding not allowed", 2, false, "Hi", {}, {}, "/logo", false},
      {"no welcome text", 2, true, "", {}, {}, "/logo", false},
      {"only returning message and logo", 2, true, {}, {}, "Back", "/logo", true},
      {"only the description", 2, true, {}, "Desc", {}, "/logo", true},
      {"no saved logo", 2, true, {}, {}, "Back", {}, false},
      {"empty logo path", 2, true, "Hi", {}, {}, "", false},
      {"still loading, on the main thread", 1, true, "Hi", {}, {}, "/logo", true},
  };
  for (const auto& c : cases) {
    // A local record per case keeps values from leaking into the next one and leaves the shared
    // instance alone.
    QMerchantConfig config;
    config.setStatus(c.status);
    config.setAllowCustomBranding(c.branding);
    config.setNaiveUserWelcomeMessage(c.naive);
    config.setNaiveUserWelcomeMessageDescription(c.description);
    config.setReturningUserWelcomeMessage(c.returning);
    config.setLogoImageFullPath(c.logo);
    EXPECT_EQ(config.readyToShowWelcomePage(), c.ready) << c.what;
  }
  EXPECT_TRUE(waits.empty());  // the main thread never waits
}

TEST_F(QMerchantConfigTest, OffMainCallerWaitsOnceForALoadingConfiguration) {
  auto config = QMerchantConfig::sharedInstance();
  config->setStatus(1);
  config->readFromJSONDictionary({{"allowCustomBranding", true}, {"returningUserWelcomeMessage", "Back"}});
  EXPECT_EQ(config->status(), 1);  // no logo address: nothing to download
  EXPECT_TRUE(fetched.empty());

  auto askOffMain = [&] {
    // Starts as true, so the expected false can come from nowhere but the other thread. The join
    // lets the test read answer and waits after that thread has finished.
    bool answer = true;
    std::thread asker([&] { answer = config->readyToShowWelcomePage(); });
    asker.join();
    return answer;
  };
  EXPECT_FALSE(askOffMain());
  // The first question waits half a second and then answers false, as there is still no logo. The
  // second answers false too without adding a wait.
  EXPECT_EQ(waits, std::vector<double>{0.5});
  EXPECT_FALSE(askOffMain());
  EXPECT_EQ(waits.size(), 1u);
}

TEST_F(QMerchantConfigTest, WaitingCallerSeesALogoSavedMeanwhile) {
  auto config = QMerchantConfig::sharedInstance();
  config->setStatus(1);
  config->setAllowCustomBranding(true);
  config->setNaiveUserWelcomeMessage("Hi");
  // Stands in for a download that finishes during the wait. A decision based on values read before
  // the wait would miss the path and come out false.
  onWait = [&] {
    config->setLogoImageFullPath("/saved");
    config->setStatus(2);
  };
  bool answer = false;
  std::thread asker([&] { answer = config->readyToShowWelcomePage(); });
  asker.join();
  EXPECT_TRUE(answer);
}

TEST_F(QMerchantConfigTest, ServerLogoReachesSessionRecordOnlyWithoutMerchantBranding) {
  struct Case {
    const char* what;
    Text displayName, assetName;
    bool offered;
  };
  const Case cases[] = {
      {"no branding", {}, "", true},
      {"display name", "Shop", {}, false},
      {"logo asset", {}, "shop_logo", false},
  };
  for (const auto& c : cases) {
    // Discards the previous session record, which could otherwise still hold the logo address
    // offered in an earlier case.
    QDataModel::selfDestruct();
    auto model = QDataModel::sharedInstance();
    auto payment = std::make_shared<QuorPaymentInfo>();
    auto merchant = std::make_shared<QuorMerchantInfo>();
    merchant->displayName = c.displayName;
    merchant->merchantLogoAssetName = c.assetName;
    payment->setMerchantInfo(merchant);
    // The merchant's own branding has to be in the session record before the configuration is
    // read, because that reading decides whether the server's logo is offered. An asset name of ""
    // counts as no branding.
    model->setPaymentInfo(payment);
    QMerchantConfig::sharedInstance()->readFromJSONDictionary(kFullConfig);
    EXPECT_EQ(model->merchantLogoURL(), c.offered ? Text("https://img.example/logo.png") : Text()) << c.what;
  }
  // An empty server address is never offered.
  QDataModel::selfDestruct();
  QMerchantConfig::sharedInstance()->readFromJSONDictionary({{"logo", {{"url", ""}}}});
  EXPECT_FALSE(QDataModel::sharedInstance()->merchantLogoURL());
}

}  // namespace
}  // namespace quor
