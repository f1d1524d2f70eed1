/*
 * Creates, updates and cancels payment intents and checks the request bodies and the error code
 * that each kind of failure turns into. The payment information lives in the shared QDataModel;
 * setIntent() sends it through the shared QIntentManager, which keeps the resulting intent for the
 * session. Updates take the intent id as an argument and run on a temporary manager. Tests of the
 * creation body call the body builder directly and send nothing. Tests that rely on the sandbox's
 * own answers for intent-1 create it first, while the others queue an answer for the next request.
 */
#include <gtest/gtest.h>

#include "platform/base/Decimal.h"
#include "platform/base/NumberFormatter.h"
#include "platform/http/ReachabilityManager.h"
#include "records/QDataModel.h"
#include "records/QIntent.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorThreeDSSetUp.h"
#include "services/QDataAccessManager.h"
#include "services/QIntentManager.h"
#include "services/analytics/QGATracking.h"
#include "session/QMCommValidator.h"
#include "session/QSDKManager.h"
#include "tests/services/MerchantKey.h"
#include "tests/support/NestedJson.h"
#include "tests/support/SandboxAccounts.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using testing::kMerchantKey;

using nlohmann::json;
using Text = std::optional<std::string>;

constexpr const char* kSetPath = "/wallet-services-web/xo/account/ARMGUID/intent";
std::string intentPath(const std::string& id) { return "/wallet-services-web/xo/intent/" + id; }

using testing::codeOf;

struct SetResult {
  bool called = false;
  std::shared_ptr<QIntent> intent;
  std::optional<platform::Error> error;
};
// The body and the error exclude each other: the tests below expect a body exactly when the code
// is 0.
struct ReplyResult {
  bool called = false;
  std::optional<json> body;
  std::optional<platform::Error> error;
};

// Each body case starts from these fields and changes only what it names.
using BodyFields = QDataAccessManager::IntentBodyFields;
// Fields not named here keep their defaults, so a case can show what happens when a value was
// never given.
BodyFields baseFields() { return {.collectShipping = true, .currencyCode = "USD", .buttonAction = "Pay"}; }
json bodyFor(const BodyFields& fields) { return QDataAccessManager::setIntentBody(fields); }

class QIntentManagerTest : public testing::SandboxFixture {
 protected:
  void SetUp() override {
    SandboxFixture::SetUp();
    QDataModel::sharedInstance()->setQuorServer(2);
    testing::setMerchantKey(kMerchantKey);
    // Given in lower case on purpose; the request is expected to carry "USD".
    payment()->setCurrency("usd");
    payment()->setAmount(platform::Decimal::fromString("10.00"));
  }
  void TearDown() override {
    // The offline flag is global to the process. Resetting it here, and not at the end of the test
    // that sets it, keeps later tests online even when that test stops early.
    platform::ReachabilityManager::setDeviceOffline(false);
    SandboxFixture::TearDown();
  }
  std::shared_ptr<QuorPaymentInfo> payment() { return QDataModel::sharedInstance()->paymentInfo(); }

  // Turns the asynchronous call into a plain return value. The completion writes to a local by
  // reference, so the wait has to come before the return. The wait uses EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  SetResult setIntent() {
    SetResult r;
    QIntentManager::sharedInstance()->setIntentWithCompletion([&](const auto& intent, const auto& error) {
      r.called = true;
      r.intent = intent;
      r.error = error;
    });
    EXPECT_TRUE(waitFor([&] { return r.called; }));
    return r;
  }
  // The manager's methods take the completion together with differing arguments, so the caller
  // passes a function that receives the completion and places it in the call itself.
  template <typename Start>
  ReplyResult reply(Start start) {
    ReplyResult r;
    start([&](const std::optional<json>& body, const std::optional<platform::Error>& error) {
      r.called = true;
      r.body = body;
      r.error = error;
    });
    EXPECT_TRUE(waitFor([&] { return r.called; }));
    return r;
  }
  ReplyResult update(const Text& intentId, const Text& card = "card-1", const Text& address = "addr-1") {
    // The temporary manager is destroyed as soon as the call returns, before the wait begins, so
    // the answer must reach the completion without it. The id comes from the argument and not from
    // the session's intent.
    return reply([&](auto done) { QIntentManager().updateIntentWithCompletion(done, card, address, intentId); });
  }
  ReplyResult update3DS(const Text& intentId, const std::string& payload, const Text& card = "card-1") {
    return reply([&](auto done) {
      QIntentManager().updateIntentAfter3DSAuthenticationWithCompletion(done, card, "addr-1", payload, intentId);
    });
  }
};

TEST_F(QIntentManagerTest, CreationBodyRules) {
  json base = bodyFor(baseFields());
  EXPECT_EQ(base["customData"], json::parse(R"({"nvPair": []})"));
  EXPECT_EQ(base["eventSource"], "DaruzaduDA");
  EXPECT_EQ(base["channel"], "MobileSdk");
  EXPECT_EQ(base["buttonAction"], "Pay");
  EXPECT_EQ(base["description"], "");
  // Booleans only where the service reads booleans; every other flag is a word.
  EXPECT_EQ(base["merchantConfig"]["shippingConstraints"], json::parse(R"({"collectShipping": true})"));
  EXPECT_EQ(base["merchantConfig"]["tokenizationSetup"], json::parse(R"({"enableTokenization": "false"})"));
  EXPECT_FALSE(base["merchantConfig"].contains("paymentConstraints"));
  EXPECT_FALSE(base["merchantConfig"].contains("threeDSSetup"));
  EXPECT_FALSE(base["merchantConfig"].contains("externalProfileId"));

  // Amounts: total when zero or more, the others only above zero, always as the texts given.
  struct AmountCase {
    // In the second row a total of -1 is left out while a subtotal of 0.01 is sent; in the first,
    // zero is enough for a total but not for a subtotal. Text that is not a proper number is not
    // filtered out: "abc" still goes as the total and "12abc" as the subtotal.
    Text total, subtotal;
    bool totalSent, subtotalSent;
  } amounts[] = {
      {"0.00", "0.00", true, false}, {"-1", "0.01", false, true}, {"abc", "12abc", true, true}, {"", "", false, false}};
  for (const auto& c : amounts) {
    BodyFields a = baseFields();
    a.totalAmount = c.total;
    a.subTotalAmount = c.subtotal;
    json body = bodyFor(a);
    EXPECT_EQ(body.contains("total"), c.totalSent) << *c.total;
    EXPECT_EQ(body.contains("subtotal"), c.subtotalSent) << *c.subtotal;
    if (c.totalSent) {
      EXPECT_EQ(body["total"], *c.total);
    }
  }

  // No value at all means "false", while "ignoreTokenization" removes the whole block. Only the
  // constant QEnableTokenization switches it on; the literal word "enableTokenization" is a
  // different text and counts as off.
  struct TokenCase {
    Text value;
    std::optional<std::string> sent;  // none: no tokenizationSetup
  } tokens[] = {{std::nullopt, "false"},
                {"ignoreTokenization", std::nullopt},
                {"enableTokenization", "false"},
                {QEnableTokenization, "true"},
                {QDisableTokenization, "false"}};
  for (const auto& c : tokens) {
    BodyFields a = baseFields();
    a.enableTokenization = c.value;
    json config = bodyFor(a)["merchantConfig"];
    if (c.sent) {
      EXPECT_EQ(config["tokenizationSetup"]["enableTokenization"], *c.sent) << c.value.value_or("(none)");
    } else {
      EXPECT_FALSE(config.contains("tokenizationSetup"));
    }
  }

  // The debit card choice alone does not create the payment constraints. It is sent only together
  // with accepted payment types, as the full case below shows.
  BodyFields canadianOnly = baseFields();
  canadianOnly.canadianDebitCardStatus = QAcceptCanadianDebitCard;
  EXPECT_FALSE(bodyFor(canadianOnly)["merchantConfig"].contains("paymentConstraints"));

  BodyFields full = baseFields();
  full.acceptedShippingCountries = json::parse(R"([{"countryCode": "US"}])");
  full.acceptedBillingCountries = json::parse(R"([{"countryCode": "CA"}])");
  full.acceptedPaymentTypesAndBrands = json::parse(R"([{"cardBrand": "VISA"}])");
  full.canadianDebitCardStatus = QAcceptCanadianDebitCard;
  full.externalProfileId = "";
  full.dataLevel = "FULL";
  // The object is expected to become a list of name and value pairs in which each value keeps its
  // JSON type: 1 stays a number and "two" stays a text.
  full.customData = json{{"a", 1}, {"b", "two"}};
  json body = bodyFor(full);
  EXPECT_EQ(body["customData"]["nvPair"], json::parse(R"([{"name": "a", "value": 1}, {"name": "b", "value": "two"}])"));
  EXPECT_EQ(body["merchantConfig"], json::parse(R"({
    "externalProfileId": "",
    "shippingConstraints": {"collectShipping": true, "acceptedRegions": {"region": [{"countryCode": "US"}]}},
    "paymentConstraints": {"acceptCanadianQUORDebit": true, "paymentTypes": {"paymentType": [{"cardBrand": "VISA"}]}},
    "billingConstraints": {"acceptedRegions": {"region": [{"countryCode": "CA"}]}},
    "datalevel": "FULL",
    "tokenizationSetup": {"enableTokenization": "false"}})"));
  // A value other than the accepting constant is sent as an explicit false and does not drop the
  // field.
  full.canadianDebitCardStatus = "denyCanadianDebitCard";
  EXPECT_EQ(bodyFor(full)["merchantConfig"]["paymentConstraints"]["acceptCanadianQUORDebit"], false);
}

TEST_F(QIntentManagerTest, ThreeDSSetupFromTheSessionRecord) {
  // The second flag is about suppressing the challenge, so allowing it yields "false". Unknown
  // words are left out instead of being passed on; when neither value is usable the whole block
  // disappears, and when one is missing only its key does.
  struct Case {
    Text active, suppress;
    std::optional<json> sent;
  } cases[] = {
      {QuorActivate3DS, QuorAllow3DSChallenge, json{{"threeDSActive", "true"}, {"threeDSSuppressChallenge", "false"}}},
      {QuorDeactivate3DS, QuorSuppress3DSChallenge,
       json{{"threeDSActive", "false"}, {"threeDSSuppressChallenge", "true"}}},
      {"3dsactive", "suppress", std::nullopt},
      {std::nullopt, QuorSuppress3DSChallenge, json{{"threeDSSuppressChallenge", "true"}}}};
  for (const auto& c : cases) {
    auto setup = std::make_shared<QuorThreeDSSetUp>();
    setup->threeDSActive = c.active;
    setup->threeDSSuppressChallenge = c.suppress;
    // The body builder reads this setup from the shared payment information and not from the
    // fields passed to it, which is why the same base fields give a different result for each
    // case.
    payment()->setThreeDSSetUp(setup);
    json config = bodyFor(baseFields())["merchantConfig"];
    if (c.sent) {
      EXPECT_EQ(config["threeDSSetup"], *c.sent);
    } else {
      EXPECT_FALSE(config.contains("threeDSSetup"));
    }
  }
}

// The payment information reaches the service through the real client; the answer becomes the
// session's intent.
TEST_F(QIntentManagerTest, SetIntentSendsThePaymentAndKeepsTheAnswer) {
  // A zero subtotal is set so that the request can show it being left out.
  payment()->setSubtotal(platform::Decimal::fromString("0"));
  payment()->setTax(platform::Decimal::fromString("1.50"));
  payment()->setPromoCode("SAVE");
  // Country codes and card brands are given in lower case and must arrive in upper case, each
  // wrapped in an object of its own.
  payment()->setAcceptedShippingCountries(std::vector<std::string>{"us", "ca"});
  payment()->setAcceptedPaymentTypesAndBrands(std::vector<std::string>{"visa"});
  payment()->setIsShippingAddressRequired(true);
  payment()->merchantInfo()->displayName = "Demo";

  SetResult r = setIntent();
  ASSERT_FALSE(r.error) << r.error->code();
  ASSERT_TRUE(r.intent);
  EXPECT_EQ(r.intent->intentId(), "intent-1");
  auto shared = QIntentManager::sharedInstance();
  // The completion's intent and the one the manager keeps must be the same object, so that later
  // steps work on what the caller was given.
  EXPECT_EQ(shared->intentIdForSession(), "intent-1");
  EXPECT_EQ(shared->intent(), r.intent);
  EXPECT_EQ(QSDKManager::sharedInstance()->cardArtBaseFileName(), "1|QUOR|card_art");

  auto sent = sandbox->lastRequestTo(kSetPath);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->param("apikey"), kMerchantKey);
  json body = sent->jsonBody();
  EXPECT_EQ(body["currencyCode"], "USD");
  // The amount was set as 10.00 and the tax as 1.50, yet both travel without trailing zeros.
  EXPECT_EQ(body["total"], "10");
  EXPECT_EQ(body["tax"], "1.5");
  EXPECT_FALSE(body.contains("subtotal"));
  EXPECT_EQ(body["promoCode"], "SAVE");
  EXPECT_FALSE(body.contains("signature"));
  EXPECT_FALSE(body.contains("partnerId"));
  // The level that goes out when the payment information names none.
  EXPECT_EQ(body["merchantConfig"]["datalevel"], "SUMMARY");
  EXPECT_EQ(body["merchantConfig"]["displayName"], "Demo");
  EXPECT_EQ(body["merchantConfig"]["shippingConstraints"],
            json::parse(R"({"collectShipping": true, "acceptedRegions": {"region": [{"countryCode": "US"},
                            {"countryCode": "CA"}]}})"));
  EXPECT_EQ(body["merchantConfig"]["paymentConstraints"]["paymentTypes"]["paymentType"],
            json::parse(R"([{"cardBrand": "VISA"}])"));
}

// The total goes as the review screen shows it: to the cent, rounded as the screen's number
// formatter rounds (half to even), so the two never disagree. The other amounts go as given.
TEST_F(QIntentManagerTest, TheTotalGoesAsTheReviewScreenShowsIt) {
  payment()->setTax(platform::Decimal::fromString("0.005"));
  // The first three amounts are exact ties that tell the rounding rules apart: 0.005 goes to 0.00,
  // 0.015 to 0.02 and 0.025 to 0.02. Rounding half up would give 0.01, 0.02 and 0.03. The last
  // one, 123456789.125, becomes 123456789.12.
  for (const char* amount : {"0.005", "0.015", "0.025", "2.675", "1e2", "10.00", "0.1", "123456789.125"}) {
    SCOPED_TRACE(amount);
    const auto value = platform::Decimal::fromString(amount);
    payment()->setAmount(value);
    ASSERT_FALSE(setIntent().error);
    const json body = sandbox->lastRequestTo(kSetPath)->jsonBody();
    const auto shown = platform::NumberFormatter::format(*value, "en_US", "0.00");
    ASSERT_TRUE(shown);
    // Both sides are compared as numbers because the formatter writes "10.00" where the request
    // has "10".
    EXPECT_EQ(platform::Decimal::fromString(body.value("total", "")), platform::Decimal::fromString(*shown));
    EXPECT_EQ(body.value("tax", ""), "0.005");
  }
}

// The deepest custom data the entry check lets through still reaches the service whole; one level
// more and the request nests deeper than the service reads.
TEST_F(QIntentManagerTest, DeepestAllowedCustomDataIsReadByTheService) {
  for (int depth : {QMCommValidator::kCustomDataMaxDepth, QMCommValidator::kCustomDataMaxDepth + 1}) {
    SCOPED_TRACE(depth);
    payment()->merchantInfo()->customData = std::make_shared<const json>(testing::nestedJson(depth));
    // The result is not checked, because this test is about what arrived: past the limit, the
    // sandbox cannot read the request.
    setIntent();
    auto sent = sandbox->lastRequestTo(kSetPath);
    ASSERT_TRUE(sent);
    const json body = sent->jsonBody();
    if (depth == QMCommValidator::kCustomDataMaxDepth) {
      ASSERT_TRUE(body.is_object());
      // The outermost level of the custom data is turned into the name and value pairs, so the
      // value inside is one level shallower than what was set.
      EXPECT_EQ(body["customData"]["nvPair"][0]["value"], testing::nestedJson(depth - 1));
    } else {
      // A null body means that the request did arrive but could not be read as JSON.
      EXPECT_TRUE(body.is_null());
    }
  }
}

TEST_F(QIntentManagerTest, SetIntentAnswersWithoutAnIntentId) {
  // A marker that must survive all the answers below, the one carrying card art included.
  QSDKManager::sharedInstance()->setCardArtBaseFileName("before");
  // The answers all come with HTTP status 200, so the record inside decides. A status of 500 gives
  // 100011 and another or a missing one gives 100015. An intent id of blanks counts as none. When
  // the inner record is empty, as in the E3 case, status and code are taken from the top level.
  struct Case {
    const char* body;
    long code;
    Text analyticsMessage;
  } cases[] = {
      {R"({"responseStatus": {"status": 500, "code": "E1"}, "cardArt": {"baseImageFileName": "x"}})", 100011, "E1"},
      {R"({"intentId": "  ", "responseStatus": {"status": 400, "code": "E2"}})", 100015, "E2"},
      {R"({"status": 500, "code": "E3", "responseStatus": {}})", 100011, "E3"},
      {R"({"code": "E4"})", 100015, "E4"},
  };
  for (const auto& c : cases) {
    sandbox->answerNext(kSetPath, 200, c.body);
    SetResult r = setIntent();
    EXPECT_EQ(codeOf(r.error), c.code) << c.body;
    EXPECT_EQ(r.error->domain(), "QErrorDomain");
    EXPECT_FALSE(r.intent);
    // Analytics hear "500" in each case, even where the record says 400 or names no status; only
    // the message tells the cases apart.
    EXPECT_EQ(QGATracking::sharedInstance()->error_code(), "500");
    EXPECT_EQ(QGATracking::sharedInstance()->error_message(), c.analyticsMessage);
  }
  // A card art without a brand leaves the file name alone.
  EXPECT_EQ(QSDKManager::sharedInstance()->cardArtBaseFileName(), "before");
  EXPECT_FALSE(QIntentManager::sharedInstance()->intentIdForSession());
}

TEST_F(QIntentManagerTest, AnswerNestedAMillionDeepFailsAndTheProcessLives) {
  const std::string deep =
      "{\"intentId\":\"i-1\",\"responseStatus\":" + std::string(1000000, '[') + std::string(1000000, ']') + "}";
  sandbox->answerNext(kSetPath, 200, deep);
  SetResult r = setIntent();
  // Any error will do. What counts is that the call completes and that the next one, below, works
  // normally.
  EXPECT_NE(codeOf(r.error), 0);
  EXPECT_FALSE(r.intent);
  EXPECT_EQ(codeOf(setIntent().error), 0);
}

// A total the shop turned into not-a-number after the checkout opened reaches the service as
// "NaN", which the service refuses: no intent, the set-intent error.
TEST_F(QIntentManagerTest, ATotalThatIsNotANumberIsRefusedByTheService) {
  payment()->setAmount(platform::Decimal::notANumber());
  SetResult r = setIntent();
  // The same code that a 400 or 404 gives when an intent is created.
  EXPECT_EQ(codeOf(r.error), 100014);
  EXPECT_FALSE(r.intent);
  // JSON has no number for this, so it travels as text like the other amounts.
  EXPECT_EQ(sandbox->lastRequestTo(kSetPath)->jsonBody()["total"], "NaN");
}

TEST_F(QIntentManagerTest, FailureLadders) {
  // Creating an intent tells a 500 apart from the other statuses, while an update gives one code
  // for all four.
  struct Case {
    int status;
    long setCode, updateCode;
  } cases[] = {{500, 100011, 100017}, {404, 100014, 100017}, {400, 100014, 100017}, {503, 100014, 100017}};
  for (const auto& c : cases) {
    sandbox->answerNext(kSetPath, c.status, "{}");
    EXPECT_EQ(codeOf(setIntent().error), c.setCode) << c.status;
    // No intent i-9 was ever created. The queued answer replaces the sandbox's own, so the code
    // depends on the status alone.
    sandbox->answerNext(intentPath("i-9"), c.status, "{}");
    EXPECT_EQ(codeOf(update("i-9").error), c.updateCode) << c.status;
  }
  // The server session being over is one more 401 here.
  const char* over = R"({"responseStatus": {"status": 401, "code": "9101"}})";
  sandbox->answerNext(kSetPath, 401, over);
  EXPECT_EQ(codeOf(setIntent().error), 100014);
  // No answer at all.
  sandbox->dropNext(kSetPath);
  // A dropped connection gives the same code as an answer without an intent id. For an update, it
  // is the code that an empty id gets.
  EXPECT_EQ(codeOf(setIntent().error), 100015);
  sandbox->dropNext(intentPath("i-9"));
  EXPECT_EQ(codeOf(update("i-9").error), 100018);

  // The sandbox is still running, so the codes below come from the offline flag and not from a
  // failed connection. They differ from those of a dropped connection.
  platform::ReachabilityManager::setDeviceOffline(true);
  EXPECT_EQ(codeOf(setIntent().error), 100010);
  EXPECT_EQ(codeOf(update("i-9").error), 100016);
  EXPECT_EQ(codeOf(update3DS("i-9", "ok").error), 100016);
}

TEST_F(QIntentManagerTest, UpdateBodiesAndAnswers) {
  // An empty id is refused before anything is sent.
  sandbox->clearRecord();
  for (const Text& id : {Text(), Text("")}) {
    ReplyResult r = update(id);
    EXPECT_EQ(codeOf(r.error), 100018);
    EXPECT_FALSE(r.body);
    EXPECT_EQ(codeOf(update3DS(id, "ok").error), 100018);
  }
  EXPECT_EQ(sandbox->requestCount(), 0u);

  ASSERT_FALSE(setIntent().error);
  ReplyResult r = update("intent-1");
  ASSERT_FALSE(r.error);
  EXPECT_EQ((*r.body)["encPaymentData"], "enc-data-intent-1");
  // The helper passed addr-1 as well, but shipping is not required yet, so the address stays out
  // of the body. The next update, made after the flag is set, includes one.
  EXPECT_EQ(sandbox->lastRequestTo(intentPath("intent-1"))->jsonBody(),
            json::parse(R"({"paymentInstrumentId": "card-1"})"));
  EXPECT_EQ(sandbox->lastRequestTo(intentPath("intent-1"))->method, "PUT");

  payment()->setIsShippingAddressRequired(true);
  // A missing card is sent as an empty text instead of being left out.
  r = update("intent-1", std::nullopt, "addr-2");
  EXPECT_EQ(sandbox->lastRequestTo(intentPath("intent-1"))->jsonBody(),
            json::parse(R"({"paymentInstrumentId": "", "shippingAddressId": "addr-2"})"));
  EXPECT_EQ(codeOf(r.error), 100017);  // the service knows no card ""
  r = update3DS("intent-1", "pares-text");
  ASSERT_FALSE(r.error);
  EXPECT_EQ(sandbox->lastRequestTo(intentPath("intent-1"))->jsonBody(), json::parse(R"({"paymentInstrumentId": "card-1",
            "isThreeDSVerificationResponse": "true", "paResPayload": "pares-text", "shippingAddressId": "addr-1"})"));
  EXPECT_EQ((*r.body)["partialShippingAddress"]["id"], "addr-1");

  // A success status whose record says 404 or 500 is a failure; a null record is not.
  struct Case {
    const char* body;
    long code;
  } cases[] = {{R"({"responseStatus": null, "encKey": "k"})", 0},
               {R"({"responseStatus": {"status": "404"}})", 100014},
               {R"({"responseStatus": {"status": 500}})", 100014},
               {R"({"responseStatus": {"status": 200}, "encKey": "k"})", 0}};
  for (const auto& c : cases) {
    sandbox->answerNext(intentPath("intent-1"), 200, c.body);
    r = update("intent-1");
    EXPECT_EQ(codeOf(r.error), c.code) << c.body;
    EXPECT_EQ(r.body.has_value(), c.code == 0);
    if (r.body) {
      // On success the answer is passed on whole, including fields that the client does not
      // interpret.
      EXPECT_EQ(*r.body, json::parse(c.body));
    }
  }
}

TEST_F(QIntentManagerTest, ThreeDSUpdateRefusals) {
  // The code inside the answer matters only with status 403: there 1063 gives 100012 and 1037
  // gives 100013, whether written as text or as a number, and an unknown or missing code gives
  // 100103. The same 1063 under a 500 falls back to the general update error.
  struct Case {
    int status;
    const char* body;
    long code;
  } cases[] = {{403, R"({"responseStatus": {"code": "1063"}})", 100012},
               {403, R"({"responseStatus": {"code": 1037}})", 100013},
               {403, R"({})", 100103},
               {403, R"({"responseStatus": {"code": "9999"}})", 100103},
               {500, R"({"responseStatus": {"code": "1063"}})", 100017},
               {401, R"({"responseStatus": {"status": 401, "code": "9101"}})", 100017}};
  for (const auto& c : cases) {
    sandbox->answerNext(intentPath("i-3"), c.status, c.body);
    EXPECT_EQ(codeOf(update3DS("i-3", "x").error), c.code) << c.status << c.body;
  }
  // The sandbox issuer's two refusals, end to end.
  ASSERT_FALSE(setIntent().error);
  // The payload text picks the sandbox's answer: these two words bring about the refusals that the
  // table above had to queue by hand.
  EXPECT_EQ(codeOf(update3DS("intent-1", "fail").error), 100012);
  EXPECT_EQ(codeOf(update3DS("intent-1", "deny").error), 100013);
}

TEST_F(QIntentManagerTest, MerchantWith3DSGetsTheChallengeFirst) {
  auto setup = std::make_shared<QuorThreeDSSetUp>();
  setup->threeDSActive = QuorActivate3DS;
  // The setup must be in place before the intent is created, because it travels in the creation
  // body; a plain update carries only the card and, where required, the address.
  payment()->setThreeDSSetUp(setup);
  ASSERT_FALSE(setIntent().error);
  ReplyResult r = update("intent-1");
  ASSERT_FALSE(r.error);
  EXPECT_EQ((*r.body)["threeDSRequired"], true);
  EXPECT_EQ((*r.body)["threeDSData"]["payload"], "pareq-intent-1");
  // Sending the authentication payload for the same intent settles the challenge, so the second
  // answer no longer asks for one.
  r = update3DS("intent-1", "pares");
  ASSERT_FALSE(r.error);
  EXPECT_EQ((*r.body)["threeDSRequired"], false);
}

TEST_F(QIntentManagerTest, CancelAnswersEverySuccessAndFailureAndResetsTheManager) {
  ASSERT_FALSE(setIntent().error);
  // Keeping the old manager alive makes the later comparison reliable: a new manager could
  // otherwise be given the same memory address and look unchanged.
  auto before = QIntentManager::sharedInstance();
  ReplyResult r = reply([&](auto done) { before->cancelIntentWithCompletion(done, "intent-1"); });
  EXPECT_FALSE(r.error);
  EXPECT_EQ((*r.body)["status"], "CANCELLED");
  EXPECT_EQ(sandbox->lastRequestTo(intentPath("intent-1"))->method, "DELETE");
  auto fresh = QIntentManager::sharedInstance();
  EXPECT_NE(fresh, before);
  EXPECT_FALSE(fresh->intentIdForSession());
  EXPECT_FALSE(fresh->intent());

  // Refused: the completion hears the error (the update's ladder); the manager is reset anyway.
  struct Case {
    int status;
    long code;  // 0: success
  } cases[] = {{404, 100017}, {500, 100017}, {204, 0}, {202, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto held = QIntentManager::sharedInstance();
    // The 404 needs no queued answer. It uses intent-1, which was cancelled above, so the sandbox
    // refuses it by itself; the other statuses are queued for intent-2.
    if (c.status != 404) sandbox->answerNext(intentPath("intent-2"), c.status, "");
    r = reply([&](auto done) { held->cancelIntentWithCompletion(done, c.status == 404 ? "intent-1" : "intent-2"); });
    EXPECT_EQ(r.error ? r.error->code() : 0, c.code);
    // Even an answer without content, such as a 204, must give the completion a body, since its
    // presence marks success.
    EXPECT_EQ(r.body.has_value(), c.code == 0);
    // The reset is checked after each answer, whether it succeeded or failed, so each round starts
    // with the manager that the previous one left behind.
    EXPECT_NE(QIntentManager::sharedInstance(), held);
  }
}

}  // namespace
}  // namespace quor
