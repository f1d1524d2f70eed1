#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include <gmock/gmock.h>

#include "platform/base/Clock.h"
#include "platform/base/ExceptionCapture.h"
#include "platform/base/PropertyList.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "records/QDataStorageManager.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "session/QuorCheckoutButton.h"
#include "session/QuorUncaughtExceptionHandler.h"
#include "tests/services/MerchantKey.h"
#include "tests/session/RecordingMerchant.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

class QuorUncaughtExceptionHandlerTest : public testing::SandboxFixture {
 protected:
  std::optional<json> marker() { return QDataStorageManager::retrieveObjectForKey(kQSDKCrashReportingDetails); }
  bool fileExists() { return std::filesystem::exists(QuorUncaughtExceptionHandler::crashLogPath()); }
  void crash(const std::string& reason = "index 3 beyond bounds") {
    QuorUncaughtExceptionHandler::install();
    ASSERT_TRUE(platform::ExceptionCapture::simulateUncaughtException("NSRangeException", reason));
  }
  std::vector<sandbox::RecordedRequest> reports() {
    std::vector<sandbox::RecordedRequest> out;
    for (auto& r : sandbox->requestsTo("/logging/logEvent")) {
      if (r.jsonBody().value("E", "") == "CRASH_INFO") out.push_back(r);
    }
    return out;
  }
  // Runs the check and lets its upload finish.
  void check(std::size_t expectedRequests) {
    QSDKManager::handlePreviousCrash();
    ASSERT_TRUE(waitFor([&] { return sandbox->requestCount() >= expectedRequests; }));
  }
  // A successful upload is handled on the main queue after the sandbox recorded it.
  bool forgotten() {
    return waitFor([&] { return !marker() && !fileExists(); });
  }
};

TEST_F(QuorUncaughtExceptionHandlerTest, InstalledOnceAndTheHostsHandlerStillRuns) {
  int hostHandlerRuns = 0;
  platform::ExceptionCapture::setUncaughtExceptionHandler(
      [&](const platform::UncaughtException&) { ++hostHandlerRuns; });
  // Every button set-up asks again; the recorder must not chain to itself.
  QuorUncaughtExceptionHandler::install();
  QuorUncaughtExceptionHandler::install();
  ASSERT_TRUE(platform::ExceptionCapture::simulateUncaughtException("NSRangeException", "boom"));
  EXPECT_EQ(hostHandlerRuns, 1);
  EXPECT_TRUE(fileExists());
  EXPECT_TRUE(marker());
}

TEST_F(QuorUncaughtExceptionHandlerTest, TheRecorderWritesTheRecordAndTheMarker) {
  testing::setMerchantKey("merchant-key-1");
  static_cast<platform::VirtualClock&>(platform::Clock::current()).setWallTime(1767225600.1239);
  crash();
  auto record = platform::PropertyList::readFile(QuorUncaughtExceptionHandler::crashLogPath());
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["actionDuringCrash"], "NSRangeException");
  EXPECT_EQ((*record)["timeStamp"], "1767225600123");
  std::string details = (*record)["exceptionDetails"];
  EXPECT_EQ(details.rfind("index 3 beyond bounds /n  (", 0), 0u) << details;
  EXPECT_THAT(details, HasSubstr(") /n ("));
  EXPECT_EQ(details.substr(details.size() - 5), ") /n ");
  EXPECT_EQ(marker(), json("merchant-key-1"));
}

TEST_F(QuorUncaughtExceptionHandlerTest, SecretsInTheReasonNeverReachTheRecord) {
  testing::setMerchantKey("merchant-key-1");
  crash("card 4111 1111 1111 1111 refused; password=hunter2 \"access_token\": \"at-99\" Bearer xyz.abc");
  auto text = platform::PropertyList::readFile(QuorUncaughtExceptionHandler::crashLogPath())->dump();
  for (const char* secret : {"4111 1111", "1111 1111 1111", "hunter2", "at-99", "xyz.abc"}) {
    EXPECT_THAT(text, Not(HasSubstr(secret))) << secret;
  }
  EXPECT_THAT(text, HasSubstr("refused"));
}

TEST_F(QuorUncaughtExceptionHandlerTest, OtherSpellingsOfSecretsAreRedactedAndTheRecordIsOwnerOnly) {
  testing::setMerchantKey("merchant-key-1");
  crash(
      "ref4111111111111111x; 5500.0000.0000.0004 declined; cvv2: 738; securityCode=739; PIN: 4321; "
      "passcode 864209; password: \"correct horse battery\"; spinner=7 kept");
  const auto path = QuorUncaughtExceptionHandler::crashLogPath();
  // The reason as recorded (the call stack after it holds addresses, whose digits are random).
  const std::string details = (*platform::PropertyList::readFile(path))["exceptionDetails"];
  const std::string text = details.substr(0, details.find(" /n "));
  for (const char* secret : {"4111111111111111", "1111111111", "5500.0000", "0000.0004", "738", "739", "4321", "864209",
                             "horse", "battery"}) {
    EXPECT_THAT(text, Not(HasSubstr(secret))) << secret;
  }
  EXPECT_THAT(text, HasSubstr("declined"));
  EXPECT_THAT(text, HasSubstr("spinner=7 kept"));
  const auto perms = std::filesystem::status(path).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Every common spelling of a secret in an exception's text: the value goes, the words around it stay.
TEST(CrashRedactionTest, EverySpellingOfASecretLosesItsValue) {
  struct Case {
    std::string text;
    std::string redacted;
  };
  const std::vector<Case> cases = {
      // Passwords, however the name is written and the value quoted.
      {"password=Sandbox2!", "password=[redacted]"},
      {"password: Sandbox2!", "password: [redacted]"},
      {"Password = Sandbox2!", "Password = [redacted]"},
      {"\"password\":\"Sandbox2!\"", "\"password\":\"[redacted]\""},
      {"'password': 'Sandbox2!'", "'password': '[redacted]'"},
      {"newPassword=Sandbox2! old_password=Sandbox1!", "newPassword=[redacted] old_password=[redacted]"},
      {"PWD: hunter2; passwd=hunter3; passphrase 'a b c'",
       "PWD: [redacted]; passwd=[redacted]; passphrase '[redacted]'"},
      {"pw: hunter2 user_pw=hunter3 PW = x", "pw: [redacted] user_pw=[redacted] PW = [redacted]"},
      {"<password>hunter2</password>", "<password>[redacted]</password>"},
      {"https://ana:Sandbox2!@wallet.example/x and ftp://bob:p%40ss@host",
       "https://ana:[redacted]@wallet.example/x and ftp://bob:[redacted]@host"},
      {"https://wallet.example/path@v2 https://ana@host", "https://wallet.example/path@v2 https://ana@host"},
      // Tokens, keys and credentials.
      {"access_token=at-99 refreshToken: rt-1 q-token=qt-7",
       "access_token=[redacted] refreshToken: [redacted] q-token=[redacted]"},
      {"client_secret=cs-1, apiKey: k-2, X-API-KEY=k-3",
       "client_secret=[redacted], apiKey: [redacted], X-API-KEY=[redacted]"},
      {"Authorization: Bearer eyJhbGciOi.eyJzdWIi.sig", "Authorization: Bearer [redacted]"},
      {"Authorization=Basic dXNlcjpwYXNz", "Authorization=Basic [redacted]"},
      {"sent with Bearer abc.def-ghi_jkl and more", "sent with Bearer [redacted] and more"},
      {"header basic dXNlcjpwYXNzd29yZA== kept", "header basic [redacted] kept"},
      {"Set-Cookie: sid=abc123; Path=/", "Set-Cookie: [redacted]"},
      {"Cookie: theme=dark; sid=abc123; csrf=x9\nnext line", "Cookie: [redacted]\nnext line"},
      {"jwt=eyJhbGciOi.x.y sessionId: 8f3a JSESSIONID=ab12 sid=9",
       "jwt=[redacted] sessionId: [redacted] JSESSIONID=[redacted] sid=[redacted]"},
      // One-time codes, security answers, PINs and card codes.
      {"otp=123456 otpCode: 654321 one_time_code=111222",
       "otp=[redacted] otpCode: [redacted] one_time_code=[redacted]"},
      {"2faValue=123456 totp: 654321 mfaCode=111222 twoFactorCode: 4242",
       "2faValue=[redacted] totp: [redacted] mfaCode=[redacted] twoFactorCode: [redacted]"},
      {"verificationCode=9876 \"smsCode\": \"5555\"", "verificationCode=[redacted] \"smsCode\": \"[redacted]\""},
      {"security code: 739, securityCode=739", "security code: [redacted], securityCode=[redacted]"},
      {"answer=Fluffy securityAnswer: 'Blue' security_answer=\"Main St\"",
       "answer=[redacted] securityAnswer: '[redacted]' security_answer=\"[redacted]\""},
      {"\"answers\": [\"Fluffy\", \"x]\"], \"subQuestionId\":\"q1\"",
       "\"answers\": [[redacted]], \"subQuestionId\":\"q1\""},
      {"answer1=Rex answer2: Oslo answers[0]=Rex answerList%5B%5D=Oslo",
       "answer1=[redacted] answer2: [redacted] answers[0]=[redacted] answerList%5B%5D=[redacted]"},
      {"PIN: 4321 cardPin=1234 pin 8765 PINCODE: 1234",
       "PIN: [redacted] cardPin=[redacted] pin [redacted] PINCODE: [redacted]"},
      {"social security number: 123-45-6789", "social security number: [redacted]"},
      {"cvv2: 738; CVC=123; csc 999; cvn=12; CID: 1234",
       "cvv2: [redacted]; CVC=[redacted]; csc [redacted]; cvn=[redacted]; CID: [redacted]"},
      {"passcode 864209", "passcode [redacted]"},
      // Card numbers, whatever separates their digits.
      {"card 4111111111111111 refused", "card [redacted] refused"},
      {"4111 1111 1111 1111", "[redacted]"},
      {"4111-1111-1111-1111/4111_1111_1111_1111", "[redacted]"},
      {"4111_1111_1111_1111 and 4111/1111/1111/1111", "[redacted] and [redacted]"},
      {"5500.0000.0000.0004 declined", "[redacted] declined"},
      {"4111 - 1111 - 1111 - 1111", "[redacted]"},
      {"ref4111111111111111x", "ref[redacted]x"},
      {"\u0664\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661",
       "[redacted]"},
      {"cardNumber: 4111", "cardNumber: [redacted]"},
      // Request and answer bodies go whole, however they are written.
      {"answer {\"grant_type\": \"password\", \"note\": \"}\"} kept", "answer [redacted] kept"},
      {"body={\\\"password\\\":\\\"Sandbox2!\\\"} kept", "body=[redacted] kept"},
      {"[{\"answer\": \"Rex\"}, {\"answer\": \"Oslo\"}] kept", "[redacted] kept"},
      {"{'pw': 'x'} and {\"cut\": \"short", "[redacted] and [redacted]"},
      {"%7B%22password%22%3A%22Sandbox2%21%22%7D kept", "[redacted] kept"},
      {"grant_type=password&username=ana&password=Sandbox2%21 kept", "[redacted] kept"},
      {"user[password]=Sandbox2!&user[name]=ana", "[redacted]"},
      {"https://wallet.example/oauth?apikey=k1&x=2 kept", "https://wallet.example/oauth?[redacted] kept"},
      {"\"password\": {\"value\": \"x\"} after", "\"password\": [redacted] after"},
      // What is no secret stays.
      {"spinner=7 kept; shipping=standard; code: 100043", "spinner=7 kept; shipping=standard; code: 100043"},
      {"the password field was empty", "the password field was empty"},
      {"Session Expired after 480 seconds", "Session Expired after 480 seconds"},
      {"basic checks failed at step 12345", "basic checks failed at step 12345"},
      {"order 12345678901 of 3", "order 12345678901 of 3"},
      {"count {3} of [1, 2] and a=1 b=2", "count {3} of [1, 2] and a=1 b=2"},
      {"compares spares prepared: 3; passage: 4", "compares spares prepared: 3; passage: 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuorUncaughtExceptionHandler::redactSecrets(c.text), c.redacted) << c.text;
}

// The names in a text, one a word.
std::set<std::string> namesIn(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The names the catalogue sends as fields, read from its sources (services/QDataAccessManager*.cpp):
// `{"name", value}`, `object["name"]`, and `\"name\":` in the JSON it writes as text.
std::set<std::string> fieldsTheCatalogueSends() {
  static const std::regex field(
      R"re(\{\s*"([A-Za-z0-9_-]+)"\s*,|\[\s*"([A-Za-z0-9_-]+)"\s*\]|\\"([A-Za-z0-9_-]+)\\"\s*:)re");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUOR_SOURCE_DIR) / "services")) {
    const auto file = entry.path().filename().string();
    if (file.rfind("QDataAccessManager", 0) != 0 || entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), field); it != std::sregex_iterator(); ++it) {
      for (std::size_t group = 1; group < it->size(); ++group)
        if ((*it)[group].matched) names.insert((*it)[group].str());
    }
  }
  return names;
}

// Every field the checkout sends is known here as a secret or not, so a new one fails this test
// until someone decides; each secret one (and each secret header the REST client adds) loses its
// value in every form the checkout sends it in (JSON, JSON inside a text, form, nested and listed
// form keys, percent-encoded JSON, headers) and in the usual labelled ones.
TEST(CrashRedactionTest, NoSecretTheCheckoutSendsKeepsItsValueInAnyForm) {
  const auto secretFields = namesIn(R"(
      2faValue accountNumber activationToken answerList cvv dfpSessionId merchantApiKey newPassword paResPayload
      password refresh_token smChallengeToken taxId tmSessionId x-merchant-api-key)");
  const auto otherFields = namesIn(R"(
      2faContextKey 2faType acceptCanadianQUORDebit acceptedRegions ACTION_DURING_CRASH address
      addressVerificationStatusOverride appHost appHostManufacturer appHostName appHostVersion appName appVersion
      attributeKey attributes attributeValue billingAddressId billingConstraints buttonAction caller callerType
      campaignEventAttributes campaignName cardBrand cardType channel CHANNEL city collectShipping
      comboProcessMethodChanged context correlationId country countryCode currencyCode customData datalevel default
      deliveryType description deviceInfo deviceNameModel discount displayName E emailAddress enableTokenization ENV
      eventId eventName eventSource eventsRelationshipId eventSubType expirationDate externalClientId
      externalProfileId firstName flow giftWrap grant_type guid intentId isThreeDSVerificationResponse key
      languageCode lastName line1 line2 line3 LL locale login logoResourceId merchantConfig merchantRequestId misc
      MOBILE_DEVICE MOBILE_OS MOBILE_OS_VERSION MOBILE_SDK_VERSION MOBILE_SDK_VERSION_RELEASE month name nameOnCard
      newBillingAddress nicaller nichn nickName nicmp nicmpg niflow niplc niptf niseg nisite nvPair O orderId
      paymentConstraints paymentInstrument paymentInstrumentId paymentType paymentTypes personName phone phoneNumber
      postalCode promoCode questionCode questionText quorSdkVersion quser rdsContext redirectURL referenceCallID
      region RTY S serviceName shippingAddressId shippingConstraints shippingHandling sourceId spServiceId
      stateProvinceCode SubContext subtotal T targetURI tax termsGUIDs threeDSActive threeDSSetup
      threeDSSuppressChallenge tokenizationSetup total TS TY url userId username userName validate value X year)");
  const auto sent = fieldsTheCatalogueSends();
  ASSERT_TRUE(sent.count("password") && sent.count("2faValue")) << "the catalogue's sources were not read";
  for (const auto& field : sent) {
    EXPECT_TRUE(secretFields.count(field) || otherFields.count(field))
        << "the checkout sends \"" << field << "\": add it to the secret fields (and make sure it loses its value) "
        << "or to the other fields";
  }

  // The REST client's credential headers and the merchant key's query parameter.
  std::set<std::string> secrets = secretFields;
  secrets.insert({"access_token", "q-token", "Authorization", "X-THMID", "X-MERCHANT-API-KEY", "apikey"});
  // "%s" is the name, "%v" the value as written, "%e" the value percent-encoded.
  const std::vector<std::string> forms = {
      R"({"%s":"%v","intentId":"i-1"})",
      R"(reply {"code": 1, "%s": "%v"} kept)",
      R"("%s":"%v")",
      R"("%s": "%v", "next": "kept")",
      R"(\"%s\":\"%v\")",
      R"(grant_type=password&%s=%e&channel=MOBILE_SDK)",
      R"(%s=%e)",
      R"(a=1&login%5B%s%5D=%e)",
      R"(%s%5B%5D=%e&%s%5B%5D=%e)",
      R"(%s[]=%e)",
      R"(%7B%22%s%22%3A%22%e%22%7D)",
      R"(%22%s%22%3A%22%e%22)",
      "%s: %v",
      "%s:%v",
      "%s = '%v'",
      "%s=%v; next",
      "%s %v",
  };
  const auto fill = [](std::string form, const std::string& name) {
    for (const auto& [mark, text] :
         {std::pair<std::string, std::string>{"%s", name}, {"%v", "Sandbox2!"}, {"%e", "Sandbox2%21"}}) {
      for (std::size_t at = 0; (at = form.find(mark, at)) != std::string::npos; at += text.size())
        form.replace(at, mark.size(), text);
    }
    return form;
  };
  for (const auto& name : secrets) {
    for (const auto& form : forms) {
      const std::string text = fill(form, name);
      EXPECT_THAT(QuorUncaughtExceptionHandler::redactSecrets(text), Not(HasSubstr("Sandbox2"))) << text;
    }
  }
}

TEST_F(QuorUncaughtExceptionHandlerTest, APreviousCrashIsReportedOnceAndThenForgotten) {
  testing::setMerchantKey("merchant-key-1");
  crash();
  testing::setMerchantKey("later-key");
  // A second check while the report is on its way sends no copy.
  QSDKManager::handlePreviousCrash();
  check(1);
  auto sent = reports();
  ASSERT_EQ(sent.size(), 1u);
  auto body = sent[0].jsonBody();
  EXPECT_EQ(body["x-merchant-api-key"], "merchant-key-1");
  EXPECT_EQ(body["ACTION_DURING_CRASH"], "NSRangeException");
  EXPECT_THAT(body["X"].get<std::string>(), HasSubstr("index 3 beyond bounds"));
  ASSERT_TRUE(forgotten());

  // Without a marker the check decides at once that there is nothing to send.
  QSDKManager::handlePreviousCrash();
  drain();
  EXPECT_EQ(reports().size(), 1u);
}

TEST_F(QuorUncaughtExceptionHandlerTest, AFailedUploadIsSentAgainAtTheNextCheck) {
  testing::setMerchantKey("merchant-key-1");
  crash();
  sandbox->answerNext("/logging/logEvent", 500, R"({"responseStatus":{"code":"QMG-00500"}})");
  check(1);
  EXPECT_EQ(marker(), json("merchant-key-1"));
  EXPECT_TRUE(fileExists());
  // Checks while the failed report is still on its way send nothing; the first one after it sends
  // the report again.
  ASSERT_TRUE(waitFor([&] {
    QSDKManager::handlePreviousCrash();
    return sandbox->requestCount() >= 2;
  }));
  ASSERT_TRUE(forgotten());
  auto sent = reports();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].jsonBody(), sent[1].jsonBody());
}

TEST_F(QuorUncaughtExceptionHandlerTest, NothingIsReportedWithoutAUsableMarker) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"no merchant key at the crash", [&] { crash(); }},
      {"no crash at all", [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    sandbox->clearRecord();
    QSDKManager::handlePreviousCrash();
    // A device record sent behind it shows the check's own request, had there been one.
    bool sentinel = false;
    QSDKManager::createDevice([&](std::optional<platform::Error>) { sentinel = true; });
    ASSERT_TRUE(waitFor([&] { return sentinel; }));
    EXPECT_TRUE(reports().empty());
    QSDKManager::removeCrashlogsFile();
    QDataStorageManager::removeObjectForKey(kQSDKCrashReportingDetails);
  }
}

// A checkout opened and closed normally after a crash, before any report: the close keeps the
// marker, so the next button set-up still reports the crash.
TEST_F(QuorUncaughtExceptionHandlerTest, ACheckoutClosedBeforeTheReportLeavesItForTheNextSetUp) {
  auto merchant = std::make_shared<testing::RecordingMerchant>();
  merchant->payment->merchantInfo()->merchantAPIKey = "sandbox-demo-merchant-key";
  testing::setMerchantKey("sandbox-demo-merchant-key");
  crash();

  auto window = std::make_shared<platform::Window>();
  window->setRootViewController(std::make_shared<platform::ViewController>());
  window->makeKeyAndVisible();
  auto library = QMCommLibrary::sharedInstance();
  library->setDelegate(merchant);
  library->setQuorServer(2);
  QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
  library->checkoutWithPayment(merchant->payment);
  advance(1);
  ASSERT_TRUE(QSDKManager::sharedInstance()->navVC());
  QSDKManager::sharedInstance()->cancelCheckout();
  advance(1);
  EXPECT_FALSE(QSDKManager::sharedInstance()->navVC());
  EXPECT_EQ(marker(), json("sandbox-demo-merchant-key"));
  EXPECT_TRUE(reports().empty());

  auto button = QuorCheckoutButton::buttonWithFrame(platform::Rect(0, 0, 213, 47));
  button->setDelegate(merchant);
  advance(0);
  ASSERT_TRUE(waitFor([&] { return reports().size() == 1; }));
  EXPECT_EQ(reports()[0].jsonBody()["x-merchant-api-key"], "sandbox-demo-merchant-key");
  EXPECT_TRUE(forgotten());
}

TEST_F(QuorUncaughtExceptionHandlerTest, AnUnreadableRecordIsReportedWithTheKeyAlone) {
  QDataStorageManager::storeObject(json("merchant-key-1"), kQSDKCrashReportingDetails);
  std::ofstream(QuorUncaughtExceptionHandler::crashLogPath()) << "not a property list";
  check(1);
  auto sent = reports();
  ASSERT_EQ(sent.size(), 1u);
  auto body = sent[0].jsonBody();
  EXPECT_EQ(body["x-merchant-api-key"], "merchant-key-1");
  EXPECT_EQ(body["X"], "");
  EXPECT_EQ(body["TS"], "");
  EXPECT_TRUE(forgotten());
}

TEST_F(QuorUncaughtExceptionHandlerTest, TheDeviceRecordIsSentAndItsFailureDropped) {
  testing::setMerchantKey("merchant-key-1");
  std::optional<std::optional<platform::Error>> outcome;
  sandbox->answerNext("/logging/logEvent", 500, "{}");
  QSDKManager::createDevice([&](std::optional<platform::Error> e) { outcome = e; });
  ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
  EXPECT_TRUE(outcome->has_value());
  outcome.reset();
  QSDKManager::createDevice([&](std::optional<platform::Error> e) { outcome = e; });
  ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
  EXPECT_FALSE(outcome->has_value());
  EXPECT_EQ(sandbox->requestsTo("/logging/logEvent").back().jsonBody()["E"], "DEVICE_INFO");
}

}  // namespace
}  // namespace quor
