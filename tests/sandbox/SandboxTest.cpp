// The sandbox on its own, spoken to with a plain HTTP client.
#include <arpa/inet.h>
#include <httplib.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/Png.h"
#include "platform/base/Settings.h"
#include "tests/support/SandboxFixture.h"

namespace quor::sandbox {
namespace {

// Gives each test a plain HTTP client for the fixture's running sandbox. Each call builds a new
// client, so a test that wants several requests from one client keeps the returned object.
class SandboxTest : public testing::SandboxFixture {
 protected:
  httplib::Client client() {
    httplib::Client c("127.0.0.1", sandbox->port());
    c.set_decompress(true);
    return c;
  }
};

TEST_F(SandboxTest, RecordsExactlyWhatWasSent) {
  auto c = client();
  httplib::Headers headers{{"X-CORRELATION-ID", "corr-9"}, {"q-token", "T1"}};
  auto res = c.Post("/no-such-service/v1/lostPassword?apikey=K%201&b=2", headers, R"({"userName":"a@b.c"})",
                    "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);  // no route yet, still recorded

  auto sent = sandbox->lastRequest();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->method, "POST");
  EXPECT_EQ(sent->path, "/no-such-service/v1/lostPassword");
  // The query is kept as sent, while param() decodes it: "K%201" reads as "K 1". Header names
  // match whatever their case.
  EXPECT_EQ(sent->query, "apikey=K%201&b=2");
  EXPECT_EQ(sent->param("apikey"), "K 1");
  EXPECT_EQ(sent->header("x-correlation-id"), "corr-9");
  EXPECT_EQ(sent->header("Q-TOKEN"), "T1");
  // cpp-httplib's server can add this header to a request by itself; the record must hold only
  // what the client sent.
  EXPECT_FALSE(sent->hasHeader("REMOTE_ADDR"));
  EXPECT_EQ(sent->jsonBody()["userName"], "a@b.c");
  EXPECT_EQ(sandbox->requestsTo("no-such-service/v1/lostPassword").size(), 1u);
  EXPECT_TRUE(sandbox->requestsTo("/other").empty());
}

// A tool in another process reads the requests from the log, warm-ups included, with the port
// that tells connections apart; the file, which holds passwords, is the owner's alone.
TEST_F(SandboxTest, RequestLogHasEveryRequestAsItArrives) {
  // The log file is an option given when a sandbox is built, so the test runs one of its own
  // beside the fixture's.
  Sandbox::Options options;
  options.requestLogFile = (appHome / "requests.jsonl").string();
  Sandbox logged(options);
  ASSERT_TRUE(logged.start());
  httplib::Client c("127.0.0.1", logged.port());
  // Both requests must share one connection, or the equal ports checked below would differ.
  c.set_keep_alive(true);
  ASSERT_TRUE(c.Head("/"));
  ASSERT_TRUE(c.Post("/logging/logEvent?x=1", R"({"password":"Sandbox1!"})", "application/json"));
  c.stop();
  // Stopped before the file is read, so no line is added while the lines are counted.
  logged.stop();

  // The mask drops the file-type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(testing::modeOf(options.requestLogFile) & 0777, 0600u);
  std::ifstream in(options.requestLogFile);
  std::vector<nlohmann::json> lines;
  // Parsing each line by itself also proves that one request takes exactly one line; a broken line
  // throws.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["method"], "HEAD");
  EXPECT_EQ(lines[0]["target"], "/");
  EXPECT_EQ(lines[1]["method"], "POST");
  EXPECT_EQ(lines[1]["target"], "/logging/logEvent?x=1");
  EXPECT_EQ(lines[1]["body"], R"({"password":"Sandbox1!"})");
  EXPECT_EQ(lines[1]["port"], lines[0]["port"]) << "one kept-alive connection";
  // Not strictly greater, as two quick requests may carry the same time.
  EXPECT_GE(lines[1]["at"].get<double>(), lines[0]["at"].get<double>());
}

// Queued answers serve one request each. The two for the same path are used in the order they were
// queued, and the third GET gets the route's usual reply. The "*" answer matches any path but only
// POST, so the three GETs pass it by and it waits for the POST to "/anything".
TEST_F(SandboxTest, ScenariosServeOneRequestEachInOrderAndByMethod) {
  sandbox->answerNext("/mobile-sdk-version", 503, R"({"n":1})");
  sandbox->answerNext("/mobile-sdk-version", 400, R"({"n":2})");
  sandbox->answerNext("*", 418, "teapot", "text/plain", "POST");
  auto c = client();
  auto first = c.Get("/mobile-sdk-version");
  auto second = c.Get("/mobile-sdk-version");
  auto normal = c.Get("/mobile-sdk-version");
  ASSERT_TRUE(first && second && normal);
  EXPECT_EQ(first->status, 503);
  EXPECT_EQ(first->body, R"({"n":1})");
  EXPECT_EQ(second->status, 400);
  EXPECT_EQ(normal->status, 200);
  EXPECT_EQ(nlohmann::json::parse(normal->body), sandbox->fixture("supported_versions"));
  auto posted = c.Post("/anything", "", "text/plain");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 418);
  EXPECT_EQ(posted->get_header_value("Content-Type"), "text/plain");
}

TEST_F(SandboxTest, DroppedConnectionSendsNoWholeReply) {
  sandbox->dropNext("/mobile-sdk-version");
  auto c = client();
  auto dropped = c.Get("/mobile-sdk-version");
  // A cut connection may show as no result or as a broken reply, so only a 200 with a body counts
  // as a failure here.
  EXPECT_FALSE(dropped && dropped->status == 200 && !dropped->body.empty());
  // A new client, so that the check does not depend on how the first one recovers from its lost
  // connection. The drop was for one request and is used up.
  auto next = client().Get("/mobile-sdk-version");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->status, 200);
}

TEST_F(SandboxTest, DelayedReplyWaitsForTheClock) {
  // The delay runs on the test clock, which advance() moves: after 4 of the 5 seconds the reply is
  // still held, and the fifth lets it go.
  sandbox->delayNext("/mobile-sdk-version", 5);
  std::atomic<int> status{0};
  // The GET blocks until its reply comes, so it needs a thread of its own. The status is atomic
  // because that thread writes it while the test reads it: 0 means still waiting, -1 means the
  // request failed.
  std::thread caller([&] {
    auto res = client().Get("/mobile-sdk-version");
    status = res ? res->status : -1;
  });
  // The clock must not move before the request has arrived. A delay that began after the first
  // advance() could still have time to run after the second, and join() would then wait for a
  // reply that does not come.
  ASSERT_TRUE(waitFor([&] { return sandbox->requestCount() == 1; }));
  advance(4);
  EXPECT_EQ(status, 0);
  advance(1);
  // Joining first makes sure that the thread has stored its status before the last check.
  caller.join();
  EXPECT_EQ(status, 200);
}

TEST_F(SandboxTest, RoutesSeeCapturesAndStateAndResetRestoresTheFixtures) {
  // The path is a pattern whose groups reach the handler as captures: here captures[1] is
  // "returning" and captures[2] is "card-2". The handler edits the sandbox's state in place, which
  // is why the change shows in state() afterwards.
  sandbox->route("DELETE", "/customers/([a-z]+)/cards/([a-z0-9-]+)", [](Sandbox::RouteContext& c) {
    auto& cards = c.state["customers"][c.captures[1]]["cards"];
    const std::size_t before = cards.size();
    for (auto it = cards.begin(); it != cards.end(); ++it) {
      if ((*it)["id"] == c.captures[2]) {
        // Erasing makes the iterator invalid, so the loop has to end at once.
        cards.erase(it);
        break;
      }
    }
    // The size before less the size after gives 1 for a card that was found and 0 for an unknown
    // id.
    return SandboxReply::json({{"removed", before - cards.size()}});
  });
  auto res = client().Delete("/customers/returning/cards/card-2");
  ASSERT_TRUE(res);
  EXPECT_EQ(nlohmann::json::parse(res->body)["removed"], 1);
  // fixture() still returns the data as shipped after a route has changed the state, so it serves
  // as the measure for both the removal and the reset.
  const std::size_t shipped = sandbox->fixture("customers")["returning"]["cards"].size();
  EXPECT_EQ(sandbox->state()["customers"]["returning"]["cards"].size(), shipped - 1);

  // Left unused on purpose: reset() must also discard queued answers, or the last GET of this test
  // would get this 500.
  sandbox->answerNext("*", 500, "{}");
  sandbox->reset();
  // Builds the expected state from the fixture behind each name found in the state. The local copy
  // is needed because items() only refers to its object, and a temporary would be gone before the
  // loop runs.
  EXPECT_EQ(sandbox->state(), [&] {
    nlohmann::json all;
    const nlohmann::json state = sandbox->state();
    for (const auto& [name, value] : state.items()) all[name] = sandbox->fixture(name);
    return all;
  }());
  EXPECT_EQ(sandbox->requestCount(), 0u);
  auto afterReset = client().Get("/mobile-sdk-version");
  ASSERT_TRUE(afterReset);
  EXPECT_EQ(afterReset->status, 200);
}

TEST_F(SandboxTest, SurvivesADeeplyNestedBodyAndACardWithoutExpiry) {
  auto c = client();
  const std::string cards = "/wallet-services-web/pi/account/ARMGUID/paymentinstrument";
  // A million levels of nesting: code that called itself once for each level could run out of
  // stack and take the whole process down. The request must get a plain 400 instead, and its
  // recorded body reads as null.
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  auto nested = c.Post(cards, "{\"paymentInstrument\":" + deep + "}", "application/json");
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->status, 400);
  EXPECT_TRUE(sandbox->lastRequest()->jsonBody().is_null());

  // Same last four digits as a stored card, no expiry sent.
  auto noExpiry = c.Post(cards, R"({"paymentInstrument": {"accountNumber": "4111111111111111", "cvv": "123"}})",
                         "application/json");
  ASSERT_TRUE(noExpiry);
  EXPECT_EQ(noExpiry->status, 400);

  // An ordinary request afterwards shows that the server still runs after both bad bodies.
  auto after = c.Get("/mobile-sdk-version");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

TEST_F(SandboxTest, RecordKeepsTheLatestRequestsWithinItsBounds) {
  Sandbox::Options options;
  options.maxRecordedRequests = 5;
  options.maxRecordedBodyBytes = 1000;
  Sandbox small(options);
  ASSERT_TRUE(small.start());
  httplib::Client c("127.0.0.1", small.port());
  // Eight requests are sent for each size. At 10 bytes they total 80, so the count limit keeps 5.
  // At 300 bytes three make 900 and a fourth would make 1200, over the limit of 1000. At 5000
  // bytes a single body is over the limit, yet the latest request is still kept.
  struct Case {
    std::size_t bodySize;
    std::size_t kept;
  } cases[] = {{10, 5}, {300, 3}, {5000, 1}};  // by count, by bytes, one request above the bound
  for (const auto& k : cases) {
    SCOPED_TRACE(k.bodySize);
    // Without this, requests left from the previous size would count towards the limits of the
    // next.
    small.clearRecord();
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(c.Post("/upload/" + std::to_string(i), std::string(k.bodySize, 'b'), "text/plain"));
    }
    const auto record = small.requests();
    ASSERT_EQ(record.size(), k.kept);
    EXPECT_EQ(record.back().path, "/upload/7");  // the latest stays
  }
  small.stop();
}

// The fixtures come from the setting, else from beside the program (the build tree's link; an
// installed quor-sandbox reads ../share/QuorCheckout/sandbox-fixtures, run by
// scripts/test-merchant-builds), never from a folder compiled in.
TEST_F(SandboxTest, FindsItsFixturesThroughTheSettingElseBesideTheProgram) {
  std::error_code ec;
  // The link names the running test program, so "beside the program" means the test binary's
  // folder. With the error code passed in, a failed read gives an empty path instead of throwing.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  EXPECT_EQ(Sandbox::defaultFixturesDir(), (program / "sandbox-fixtures").string());
  EXPECT_EQ(sandbox->fixturesDir(), Sandbox::defaultFixturesDir());
  EXPECT_TRUE(sandbox->fixture("merchants").contains("demo"));

  const auto own = appHome / "fixtures";
  std::filesystem::create_directories(own);
  // The unnamed stream closes at the end of the statement, so the file is complete before a
  // sandbox reads it.
  std::ofstream(own / "merchants.json") << R"({"own": {"apiKey": "own-key", "status": 100}})";
  // Set before the next sandbox is built, which then takes its folder from here. It is never
  // started: fixtures can be read without a running server.
  platform::Settings::set("SANDBOX_FIXTURES", own.string());
  Sandbox ownSandbox;
  EXPECT_EQ(ownSandbox.fixturesDir(), own.string());
  // Equality shows that the folder replaces the shipped one for this fixture: the "demo" merchant
  // is not merged in.
  EXPECT_EQ(ownSandbox.fixture("merchants"), nlohmann::json::parse(R"({"own": {"apiKey": "own-key", "status": 100}})"));
}

TEST_F(SandboxTest, ServesImagesFromTheFixturesFolderOnly) {
  auto c = client();
  auto button = c.Get("/wallet-services-web/xo/button.png");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->status, 200);
  EXPECT_EQ(button->get_header_value("Content-Type"), "image/png");
  auto decoded = platform::Png::decode(button->body);
  // Decoding the body proves that the image's bytes arrive whole, which the status and type alone
  // would not.
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 425u);

  // The first path hides its slash as %2F, which turns into "../merchants.json" once decoded, and
  // the second sends the step up openly. Both must answer 404, just as a missing image does.
  for (const char* path : {"/images/..%2Fmerchants.json", "/images/../merchants.json", "/images/missing.png"}) {
    SCOPED_TRACE(path);
    auto res = c.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
  }
  // Asks the lookup directly, with no URL handling in between. The absolute path is a case of its
  // own: joining one to a folder with std::filesystem's "/" drops the folder.
  EXPECT_FALSE(sandbox->fixtureFile("../CMakeLists.txt"));
  EXPECT_FALSE(sandbox->fixtureFile("/etc/passwd"));
  EXPECT_TRUE(sandbox->fixtureFile("images/card_art.png"));
}

TEST_F(SandboxTest, ListensOnLoopbackOnlyAndOnTheGivenPort) {
  EXPECT_EQ(sandbox->baseURL(), "http://127.0.0.1:" + std::to_string(sandbox->port()));
  Sandbox::Options same;
  // The fixture's sandbox already holds this port, so start() has to report failure and not share
  // the port or move to another.
  same.port = sandbox->port();
  Sandbox second(same);
  EXPECT_FALSE(second.start());

  // Another address of this machine does not reach it.
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  std::string outside;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // An interface may have no address at all, so the null check comes before the family is read.
    // Only IPv4 entries are of use here.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
    if (std::string(text).rfind("127.", 0) != 0) {
      outside = text;
      break;
    }
  }
  // The address was copied into a string, so the list can go. It is freed before the skip below,
  // which leaves the test.
  freeifaddrs(list);
  if (outside.empty()) GTEST_SKIP() << "no address besides loopback";
  httplib::Client c(outside, sandbox->port());
  // A network that silently discards the packets would otherwise hold the test up for the
  // library's longer default.
  c.set_connection_timeout(2);
  EXPECT_FALSE(c.Get("/mobile-sdk-version"));
}

// The returning customer's wallet in the form the library reads: brand and type, expiry (the
// near-expiry card in the clock's current month), billing address and card art, and acceptance
// by the brands the merchant sent; an update names the card and, only for an address sent as the
// shipping address, that address.
TEST_F(SandboxTest, IntentAnswersTheWalletAsTheLibraryReadsIt) {
  auto c = client();
  // The merchant names one brand, so card-1 (QUOR) comes back accepted and card-2 (MASTERCARD)
  // does not.
  const auto request = nlohmann::json::parse(R"({"currencyCode": "USD", "merchantConfig": {"paymentConstraints":
      {"paymentTypes": {"paymentType": [{"cardBrand": "QUOR"}]}}}})");
  auto res = c.Post("/wallet-services-web/xo/account/ARMGUID/intent?apikey=sandbox-demo-merchant-key", request.dump(),
                    "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const auto body = nlohmann::json::parse(res->body);
  std::map<std::string, nlohmann::json> cards;
  // Keyed by id, so the checks do not depend on the order of the reply; a repeated id would show
  // as a lower count.
  for (const auto& card : body["paymentInstrument"]) cards[card["id"]] = card;
  ASSERT_EQ(cards.size(), 5u);
  EXPECT_EQ(cards["card-1"]["paymentType"], nlohmann::json::parse(R"({"cardBrand": "QUOR", "cardType": "CREDIT"})"));
  EXPECT_EQ(cards["card-1"]["lastFourDigits"], "1111");
  EXPECT_EQ(cards["card-1"]["default"], true);
  EXPECT_EQ(cards["card-1"]["accepted"], true);
  EXPECT_EQ(cards["card-1"]["billingAddress"]["countryCode"], "US");
  EXPECT_EQ(cards["card-1"]["billingAddress"]["billingAccepted"], true);
  // The address carries the port this sandbox listens on, so the image can be fetched from it.
  EXPECT_EQ(cards["card-1"]["cardArts"][0][0]["baseImageFileName"], sandbox->baseURL() + "/images/card_art.png");
  EXPECT_EQ(cards["card-2"]["accepted"], false);
  EXPECT_EQ(cards["card-3"]["combinationCard"], "A");
  EXPECT_EQ(cards["card-4"]["expired"], true);
  // The test clock starts in January 2026.
  EXPECT_EQ(cards["card-5"]["expirationDate"], nlohmann::json::parse(R"({"month": "01", "year": "2026"})"));
  // A card is good through its printed month, so 01/2026 has not expired in January 2026.
  EXPECT_EQ(cards["card-5"]["expired"], false);
  // A set, because the check is about which countries occur and not how many addresses each one
  // has.
  std::set<std::string> countries;
  for (const auto& address : body["shippingAddress"]) countries.insert(address["countryCode"].get<std::string>());
  EXPECT_EQ(countries, (std::set<std::string>{"CA", "IE", "IN", "US"}));

  const std::string update = "/wallet-services-web/xo/intent/" + body["intentId"].get<std::string>();
  auto paid = c.Put(update, R"({"paymentInstrumentId": "card-2"})", "application/json");
  ASSERT_TRUE(paid);
  const auto answer = nlohmann::json::parse(paid->body);
  EXPECT_EQ(answer["partialPaymentInstrument"]["lastFourDigits"], "4444");
  EXPECT_EQ(answer["partialPaymentInstrument"]["paymentType"]["cardBrand"], "MASTERCARD");
  EXPECT_FALSE(answer.contains("partialShippingAddress"));
  paid = c.Put(update, R"({"paymentInstrumentId": "card-2", "shippingAddressId": "addr-3"})", "application/json");
  ASSERT_TRUE(paid);
  // Compared as a whole, so a reply that also gave a name or street would fail.
  EXPECT_EQ(nlohmann::json::parse(paid->body)["partialShippingAddress"],
            nlohmann::json::parse(R"({"id": "addr-3", "countryCode": "CA", "postalCode": "H3B 2M3"})"));
}

// The service takes no intent whose amounts are not amounts: each amount sent must be a number's text
// (a number is read as one) and not below zero; an absent amount is fine.
TEST_F(SandboxTest, AnIntentWhoseAmountIsNoAmountIsRefused) {
  auto c = client();
  // The whole text has to be a number, so "12 USD" fails though it starts with one. "NaN" needs
  // its own refusal, since common number parsers accept it. The cases with "subtotal", "misc" and
  // "giftWrap" have a valid total, which shows that the other amounts are checked too.
  const struct {
    const char* amounts;
    int status;
  } cases[] = {
      {R"({})", 200},
      {R"({"total": "42.50", "subtotal": "40", "tax": "2.5", "discount": "0"})", 200},
      {R"({"total": 0})", 200},
      {R"({"total": "NaN"})", 400},
      {R"({"total": "-0.01"})", 400},
      {R"({"total": "12 USD"})", 400},
      {R"({"total": ""})", 400},
      {R"({"total": "10", "subtotal": "NaN"})", 400},
      {R"({"total": "10", "misc": "-1"})", 400},
      {R"({"total": "10", "giftWrap": true})", 400},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.amounts);
    // The case's amounts become top-level fields of the request. The rest is the same each time,
    // so only they can decide the status.
    auto request = nlohmann::json::parse(k.amounts);
    request["currencyCode"] = "USD";
    request["merchantConfig"] = nlohmann::json::object();
    auto res = c.Post("/wallet-services-web/xo/account/ARMGUID/intent?apikey=sandbox-demo-merchant-key", request.dump(),
                      "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, k.status);
    if (k.status == 400) {
      EXPECT_EQ(nlohmann::json::parse(res->body)["responseStatus"]["code"], "1003");
    }
  }
}

}  // namespace
}  // namespace quor::sandbox
