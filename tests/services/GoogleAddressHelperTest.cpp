/*
 * Drives the address helper against the local sandbox and checks what it sends, what it delivers
 * and in which order. Most tests go through suggest(), which records the count and place callbacks
 * as one list of events, so that their order can be compared as text. Failures are scripted on the
 * sandbox per path just before the call they are meant for. Delivered places are kept in a cache
 * reached through static calls, so within a test an earlier lookup changes how many details
 * requests a later one makes. The pin lookup blocks, and is therefore run on a worker queue.
 */
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/base/DispatchQueue.h"
#include "records/QAddress.h"
#include "records/QDataModel.h"
#include "services/GoogleAddressHelper.h"
#include "tests/services/AddressLookupFixture.h"

namespace quor {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

class GoogleAddressHelperTest : public testing::AddressLookupFixture {
 protected:
  // Both callbacks write here. A place delivered from the cache may come before the count, so the
  // events are kept in one list and not as two separate results.
  struct Answer {
    std::vector<std::string> events;  // "place <id> @<index>" and "count <n>", in order of arrival
    std::vector<std::shared_ptr<GoogleSuggestedAddress>> suggestions;
    bool counted = false;
  };
  // Asks for suggestions and waits for the count and every details answer.
  std::shared_ptr<Answer> suggest(const std::string& text, const std::string& country = "US",
                                  std::size_t expected = 0) {
    // The callbacks hold the answer by shared pointer because suggest() can return while details
    // are still on their way, and a late one must find living memory.
    auto answer = std::make_shared<Answer>();
    helper->getGoogleSuggestedAddresses(
        text, country, "en",
        [answer](std::size_t n) {
          answer->events.push_back("count " + std::to_string(n));
          answer->counted = true;
        },
        [answer](const std::shared_ptr<GoogleSuggestedAddress>& s) {
          answer->events.push_back("place " + s->placeId + " @" + std::to_string(s->viewIndex));
          answer->suggestions.push_back(s);
        });
    // With the default of 0 expected places this ends at the count, so tests that look at
    // suggestions have to pass the number they wait for.
    EXPECT_TRUE(waitFor([&] { return answer->counted && answer->suggestions.size() >= expected; }));
    return answer;
  }
  std::shared_ptr<GoogleAddressHelper> helper = std::make_shared<GoogleAddressHelper>();
};

TEST_F(GoogleAddressHelperTest, RequestAddressesEncodeEveryValueAndCarryTheEnvironmentsKey) {
  const std::string base = sandbox->baseURL();
  // The characters that would end or split a query value (&, =, #, +) must be encoded, and é
  // becomes its two UTF-8 bytes, %C3%A9.
  EXPECT_EQ(*GoogleAddressHelper::autocompleteURL("1 Main St&key=x#y+z=é", "US", "fr"),
            base +
                "/maps/api/place/autocomplete/json?input=1%20Main%20St%26key%3Dx%23y%2Bz%3D%C3%A9"
                "&types=address&components=country:US&language=fr&key=" +
                kOtherKey);
  EXPECT_EQ(*GoogleAddressHelper::detailsURL("a/b&c"),
            base + "/maps/api/place/details/json?placeid=a%2Fb%26c&key=" + kOtherKey);
  // The geocode address differs from the other two: its country is fixed to IN and it carries no
  // key.
  EXPECT_EQ(*GoogleAddressHelper::geocodeURL("110 001&"),
            base + "/maps/api/geocode/json?address=110%20001%26&components=country:IN");

  // Server 1 takes the production key and 2 the sandbox key; other numbers, here 0 and 7, fall
  // back to the third key.
  const std::vector<std::pair<int, std::string>> environments = {{1, "TESTKEY_production_000000000000000000000"},
                                                                 {2, "TESTKEY_sandbox_000000000000000000000000"},
                                                                 {0, kOtherKey},
                                                                 {7, kOtherKey}};
  for (const auto& [server, key] : environments) {
    SCOPED_TRACE(server);
    QDataModel::sharedInstance()->setQuorServer(server);
    EXPECT_EQ(GoogleAddressHelper::getAPIKey(), key);
  }

  // What went out: the typed text stays one value, the other parameters are untouched.
  QDataModel::sharedInstance()->setQuorServer(0);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  // Output capture is already running. The second call waits for one place, so an autocomplete and
  // a details request have both been made before the printed text is read.
  suggest("Main St&key=stolen#frag");
  suggest("Portland", "US", 1);
  // The request addresses carry the key: nothing prints them.
  const std::string printed = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.find(kOtherKey), std::string::npos);
  EXPECT_EQ(printed.find("/maps/api/"), std::string::npos);
  // The first recorded request is the one with the odd text.
  auto sent = sandbox->requestsTo(kAutocomplete).empty() ? std::nullopt
                                                         : std::optional(sandbox->requestsTo(kAutocomplete).front());
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->param("input"), "Main St&key=stolen#frag");
  EXPECT_EQ(sent->param("key"), std::string(kOtherKey));
  // One key parameter only: the "&key=" that was typed has not become a second one.
  EXPECT_EQ(sent->params.count("key"), 1u);
  EXPECT_EQ(sent->param("components"), "country:US");
  EXPECT_EQ(sent->param("types"), "address");
}

TEST_F(GoogleAddressHelperTest, TheBaseAddressMustBeSecureOrLoopback) {
  // https is accepted with a port and a path prefix, plain http for loopback hosts alone. Another
  // scheme, no scheme or an empty setting makes the URL builders return no value.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://maps.example", true}, {"https://maps.example:8443/prefix/", true},
      {"http://127.0.0.1:9", true},   {"http://localhost:9", true},
      {"http://maps.example", false}, {"ftp://maps.example", false},
      {"maps.example", false},        {"", false}};
  for (const auto& [base, usable] : cases) {
    SCOPED_TRACE(base);
    platform::Settings::set(kSettingMapsBaseURL, base);
    EXPECT_EQ(GoogleAddressHelper::autocompleteURL("x", "US", "en").has_value(), usable);
    EXPECT_EQ(GoogleAddressHelper::geocodeURL("110001").has_value(), usable);
  }
  // Nothing is sent to an insecure base; the caller hears of no predictions.
  platform::Settings::set(kSettingMapsBaseURL, "http://maps.example");
  auto answer = suggest("Main");
  EXPECT_THAT(answer->events, ElementsAre("count 0"));
  EXPECT_EQ(sandbox->requestCount(), 0u);
}

TEST_F(GoogleAddressHelperTest, CachedPlacesArriveBeforeTheCountAndFreshOnesAfter) {
  auto first = suggest("Portland", "US", 1);
  // Nothing is cached yet, so the count comes first and the place follows once its details are
  // answered.
  EXPECT_THAT(first->events, ElementsAre("count 1", "place us-3 @0"));
  EXPECT_EQ(requestsTo(kDetails), 1u);

  // us-3 is now cached and listed second: delivered at once with its new index, without a request.
  auto second = suggest("main street", "US", 3);
  // Four events are three places and one count.
  ASSERT_EQ(second->events.size(), 4u);
  EXPECT_EQ(second->events[0], "place us-3 @1");
  EXPECT_EQ(second->events[1], "count 3");
  // One request from the first lookup and two from this one, as the cached place of the three
  // needs none.
  EXPECT_EQ(requestsTo(kDetails), 3u);
  // Since the object is shared, the first caller's suggestion now also carries index 1.
  EXPECT_EQ(second->suggestions[0], first->suggestions[0]);  // the same shared object
  EXPECT_EQ(GoogleAddressHelper::cachedSuggestion("us-3"), first->suggestions[0]);
}

TEST_F(GoogleAddressHelperTest, DetailsMapNumberAndRouteInEitherOrder) {
  auto answer = suggest("Main Street", "US", 3);
  // Details can come back in any order, so rows are told apart by place id and not by position.
  for (const auto& s : answer->suggestions) {
    SCOPED_TRACE(s->placeId);
    if (s->placeId == "us-nodetails") {
      EXPECT_FALSE(s->address);
      continue;
    }
    ASSERT_TRUE(s->address);
    const auto& a = *s->address;
    if (s->placeId == "us-2") {  // route listed before the number
      EXPECT_EQ(a.line1, "1 Main Street");
      EXPECT_EQ(a.city, "Springfield");
      EXPECT_EQ(a.stateProvinceCode, "IL");
      EXPECT_EQ(a.postalCode, "62701");
      EXPECT_EQ(a.countryCode, "US");
    } else {
      EXPECT_EQ(a.line1, "12 Main Street");
      EXPECT_EQ(a.stateProvinceCode, "OR");
    }
  }

  // The mapping itself, from hand-made answers.
  const json numberFirst = json::parse(R"({"result": {"address_components": [
      {"types": ["street_number"], "long_name": "5"},
      {"types": ["route"], "long_name": "High St"},
      {"types": [], "long_name": "ignored"},
      {"long_name": "no types"},
      {"types": ["locality"], "long_name": "Old"},
      {"types": ["locality", "political"], "long_name": "Newtown"},
      {"types": ["political", "locality"], "long_name": "not first"}]}})");
  // "5" and "High St" join to "5 High St". An entry counts by the first of its types, so the last
  // one, with locality in second place, is passed over. Of the two that do count, the later wins:
  // "Old" is replaced by "Newtown".
  auto address = GoogleAddressHelper::addressFromDetails(numberFirst);
  ASSERT_TRUE(address);
  EXPECT_EQ(address->line1, "5 High St");
  EXPECT_EQ(address->city, "Newtown");
  // Empty components, a missing result and an answer that is not an object all give no address.
  EXPECT_FALSE(GoogleAddressHelper::addressFromDetails(json::parse(R"({"result":{"address_components":[]}})")));
  EXPECT_FALSE(GoogleAddressHelper::addressFromDetails(json::parse(R"({"status":"INVALID_REQUEST"})")));
  EXPECT_FALSE(GoogleAddressHelper::addressFromDetails(json("text")));
}

TEST_F(GoogleAddressHelperTest, APlaceWithoutComponentsIsCachedButAFailedDetailsRequestIsAskedAgain) {
  // Answered without components: delivered without address, then from the cache.
  auto first = suggest("Main Street Park", "US", 1);
  ASSERT_EQ(first->suggestions.size(), 1u);
  EXPECT_FALSE(first->suggestions[0]->address);
  suggest("Main Street Park", "US", 1);
  // The second lookup was served from the cache although the place has no address, so the count
  // stays at 1.
  EXPECT_EQ(requestsTo(kDetails), 1u);

  // A failed details request (server error, dropped connection): delivered without address, not cached.
  sandbox->answerNext(kDetails, 500, R"({"error":"busy"})");
  // The place still reaches the caller when its details fail, so a row shown in the list is not
  // lost.
  auto failed = suggest("Collins", "AU", 1);
  EXPECT_FALSE(failed->suggestions[0]->address);
  EXPECT_FALSE(GoogleAddressHelper::cachedSuggestion("au-2"));
  sandbox->dropNext(kDetails);
  suggest("Collins", "AU", 1);
  EXPECT_FALSE(GoogleAddressHelper::cachedSuggestion("au-2"));
  auto retried = suggest("Collins", "AU", 1);
  ASSERT_TRUE(retried->suggestions[0]->address);
  EXPECT_EQ(retried->suggestions[0]->address->city, "Melbourne");
  // One request for the park and three for Collins: the 500, the dropped one and the one that
  // succeeded.
  EXPECT_EQ(requestsTo(kDetails), 4u);
}

TEST_F(GoogleAddressHelperTest, FailedOrEmptyAutocompleteAnswersCountZero) {
  struct Case {
    const char* name;
    std::function<void()> script;
  };
  // A script affects the next request to its path, so it has to run directly before suggest(). The
  // first row scripts nothing and relies on a text without matches.
  const std::vector<Case> cases = {
      {"no predictions", [] {}},
      {"server error", [&] { sandbox->answerNext(kAutocomplete, 503, "{}"); }},
      {"not JSON", [&] { sandbox->answerNext(kAutocomplete, 200, "<html>", "text/html"); }},
      {"predictions not a list", [&] { sandbox->answerNext(kAutocomplete, 200, R"({"predictions":{}})"); }},
      {"dropped", [&] { sandbox->dropNext(kAutocomplete); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.script();
    auto answer = suggest("zzz no such place");
    EXPECT_THAT(answer->events, ElementsAre("count 0"));
  }
  // An empty list is refused like a malformed one, while a single entry with just a place_id is
  // enough.
  EXPECT_FALSE(GoogleAddressHelper::parseResponse(R"({"predictions":[]})"));
  EXPECT_TRUE(GoogleAddressHelper::parseResponse(R"({"predictions":[{"place_id":"x"}]})"));
  // Without a key the service refuses: no predictions.
  platform::Settings::set(kSettingMapsKeyOther, "");
  EXPECT_THAT(suggest("Main")->events, ElementsAre("count 0"));
}

// A hostile map service: answers nested far deeper than any real one are refused as they are read
// (no crash, no recursive copy), and a long prediction list costs no more than the rows shown.
TEST_F(GoogleAddressHelperTest, DeepAnswersAreRefusedAndLongListsReadOnlyTheShownRows) {
  const std::size_t deep = 100000;
  // The brackets balance, so each text built from this is valid JSON and depth alone is the ground
  // for refusing it.
  const std::string nested = std::string(deep, '[') + std::string(deep, ']');
  EXPECT_FALSE(GoogleAddressHelper::parseResponse(R"({"predictions":[)" + nested + "]}"));

  // The deep part sits beside a usable place_id; the whole answer is dropped rather than that one
  // field.
  sandbox->answerNext(kAutocomplete, 200, R"({"predictions":[{"place_id":"x","description":)" + nested + "}]}");
  EXPECT_THAT(suggest("Main")->events, ElementsAre("count 0"));

  // Only the details path is scripted, so the prediction arrives normally and its place is
  // delivered without an address.
  sandbox->answerNext(kDetails, 200, R"({"result":{"address_components":)" + nested + "}}");
  auto deepDetails = suggest("Portland", "US", 1);
  ASSERT_EQ(deepDetails->suggestions.size(), 1u);
  EXPECT_FALSE(deepDetails->suggestions[0]->address);

  json many = json::array();
  for (int i = 0; i < 5000; ++i)
    many.push_back({{"place_id", "many-" + std::to_string(i)}, {"description", "Place " + std::to_string(i)}});
  sandbox->answerNext(kAutocomplete, 200, json{{"predictions", many}}.dump());
  // Earlier lookups in this test have asked for details too, so the difference is what counts.
  const std::size_t before = requestsTo(kDetails);
  auto answer = suggest("Many", "US", GoogleAddressHelper::kMaxPredictions);
  // The wait ends at the expected number of places; draining lets a surplus one show up before the
  // totals are compared.
  drain();
  EXPECT_EQ(answer->events.front(), "count " + std::to_string(GoogleAddressHelper::kMaxPredictions));
  EXPECT_EQ(answer->suggestions.size(), GoogleAddressHelper::kMaxPredictions);
  EXPECT_EQ(requestsTo(kDetails) - before, GoogleAddressHelper::kMaxPredictions);
  // The first rows, each once, in whatever order their details came back.
  std::vector<std::size_t> rows;
  for (const auto& suggestion : answer->suggestions) rows.push_back(suggestion->viewIndex);
  std::sort(rows.begin(), rows.end());
  // The list is written out for a maximum of seven rows and has to change together with
  // kMaxPredictions.
  EXPECT_THAT(rows, ElementsAre(0, 1, 2, 3, 4, 5, 6));
}

TEST_F(GoogleAddressHelperTest, IndianPinLookupRunsOffTheMainThreadWithATimeOut) {
  // On the main thread the blocking lookup refuses at once (its answer could never arrive).
  EXPECT_FALSE(GoogleAddressHelper::getIndiaStateFromZipCode("110001"));
  EXPECT_EQ(requestsTo(kGeocode), 0u);

  // The lookup on a worker, its answer handed back to the main thread.
  auto start = [](const std::string& pin) {
    // Two layers: the outer optional says whether the answer has arrived, the inner one whether a
    // state was found.
    auto result = std::make_shared<std::optional<std::optional<std::string>>>();
    platform::DispatchQueue::global().async([pin, result] {
      auto state = GoogleAddressHelper::getIndiaStateFromZipCode(pin);
      // The result is written on the main thread, where the test also reads it, so it needs no
      // lock.
      platform::DispatchQueue::main().async([state, result] { *result = state; });
    });
    return result;
  };
  auto lookUp = [&](const std::string& pin) {
    auto result = start(pin);
    EXPECT_TRUE(waitFor([&] { return result->has_value(); }));
    // An answer that did not arrive looks the same here as no state found; the expectation above
    // tells them apart.
    return result->value_or(std::nullopt);
  };
  EXPECT_EQ(lookUp("110001"), "Delhi");
  EXPECT_EQ(lookUp("560001"), "Karnataka");
  EXPECT_EQ(lookUp("999999"), std::nullopt);
  auto last = sandbox->lastRequestTo(kGeocode);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->param("address"), "999999");
  EXPECT_EQ(last->param("components"), "country:IN");
  EXPECT_FALSE(last->param("key"));

  // The pin 110001 gave "Delhi" above, so finding no state now shows that the scripted answers
  // were read and not an earlier result.
  sandbox->answerNext(kGeocode, 200, "not json");
  EXPECT_EQ(lookUp("110001"), std::nullopt);
  sandbox->answerNext(kGeocode, 200, R"({"results":[)" + std::string(300000, '[') + std::string(300000, ']') + "]}");
  EXPECT_EQ(lookUp("110001"), std::nullopt);
  sandbox->answerNext(kGeocode, 200,
                      R"({"results":[{"address_components":[{"types":["locality"],"long_name":"x"}]}]})");
  EXPECT_EQ(lookUp("110001"), std::nullopt);

  // A service that never answers: the lookup gives up after its time-out on the process clock.
  sandbox->delayNext(kGeocode, 600);
  const std::size_t sent = requestsTo(kGeocode);
  auto result = start("110001");
  // The clock may move only once the request has reached the sandbox. Advanced earlier, it could
  // run ahead of the lookup, whose time-out would then start after the jump and not expire.
  ASSERT_TRUE(waitFor([&] { return requestsTo(kGeocode) == sent + 1; }));
  advance(GoogleAddressHelper::kIndiaLookupTimeout + 1);
  EXPECT_TRUE(waitFor([&] { return result->has_value(); }));
  // The fallback "unset" differs from an empty inner value, so a lookup that did not finish cannot
  // pass as one that gave up.
  EXPECT_EQ(result->value_or("unset"), std::nullopt);
  // Lets go of the request that the sandbox is still holding back.
  sandbox->releaseDelayed();
}

}  // namespace
}  // namespace quor
