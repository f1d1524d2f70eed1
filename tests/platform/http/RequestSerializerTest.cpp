// Request encoders and address resolution, without a network.
#include <gtest/gtest.h>

#include "platform/http/HTTPRequestSerializer.h"
#include "platform/http/JSONRequestSerializer.h"
#include "platform/http/SessionManager.h"
#include "platform/http/URLError.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

using RequestSerializerTest = testing::QuorTest;

// Checks the form encoding value by value. Keys come out sorted because nlohmann::json keeps
// objects in an ordered map, so b and a become a=1&b=2. Booleans turn into 1 and 0, null leaves
// the bare key, nested objects and arrays put brackets in the key, and other text is
// percent-encoded byte by byte as UTF-8: U+00EB gives %C3%AB.
TEST_F(RequestSerializerTest, FormEncodingTable) {
  struct Case {
    nlohmann::json params;
    std::string expected;
  };
  // nlohmann::json reads a brace list as an object only if every item is a pair that starts with a
  // string. That is why {"VISA", "AMEX"} is an array here, and why the empty object has to be
  // spelled out.
  const Case cases[] = {
      {{{"b", "2"}, {"a", "1"}}, "a=1&b=2"},
      {{{"q", "x y&z=1?/#+"}}, "q=x%20y%26z%3D1%3F%2F%23%2B"},
      {{{"name", "Zo\u00eb \u4e2d"}}, "name=Zo%C3%AB%20%E4%B8%AD"},
      {{{"ok", true}, {"no", false}, {"n", 42}, {"f", 1.5}}, "f=1.5&n=42&no=0&ok=1"},
      {{{"address", {{"line1", "1 Main"}, {"city", "X"}}}}, "address%5Bcity%5D=X&address%5Bline1%5D=1%20Main"},
      {{{"brands", {"VISA", "AMEX"}}}, "brands%5B%5D=VISA&brands%5B%5D=AMEX"},
      {{{"flag", nullptr}}, "flag"},
      {nlohmann::json::object(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    EXPECT_EQ(HTTPRequestSerializer::queryStringFromParameters(c.params), c.expected);
  }
}

TEST_F(RequestSerializerTest, ParametersGoToQueryOrBodyByMethod) {
  struct Case {
    std::shared_ptr<HTTPRequestSerializer> serializer;
    std::string method;
    nlohmann::json params;
    std::string url, body;
    std::optional<std::string> contentType;
  };
  auto form = HTTPRequestSerializer::serializer();
  auto json = JSONRequestSerializer::serializer();
  // The address already has a query, so parameters must be joined to it with & and not with a
  // second question mark.
  const std::string base = "https://h.example/p?apikey=K";
  // The method decides where parameters go, whichever encoder is used: GET, HEAD and DELETE extend
  // the query, POST and PUT fill the body. Without parameters there is no body, and then no
  // content type is added either.
  const Case cases[] = {
      {form, "GET", {{"a", 1}}, base + "&a=1", "", std::nullopt},
      {json, "DELETE", {{"a", 1}}, base + "&a=1", "", std::nullopt},
      {json, "HEAD", {{"a", "b c"}}, base + "&a=b%20c", "", std::nullopt},
      {form, "POST", {{"a", 1}}, base, "a=1", "application/x-www-form-urlencoded; charset=utf-8"},
      {json, "PUT", {{"a", 1}}, base, R"({"a":1})", "application/json; charset=utf-8"},
      {json, "POST", nullptr, base, "", std::nullopt},
      {form, "POST", nullptr, base, "", std::nullopt},
      {json, "GET", nullptr, base, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.params.dump());
    std::optional<Error> error;
    auto request = c.serializer->requestWithMethod(c.method, base, c.params, &error);
    ASSERT_TRUE(request);
    EXPECT_FALSE(error);
    EXPECT_EQ(request->httpMethod(), c.method);
    EXPECT_EQ(request->url(), c.url);
    EXPECT_EQ(request->httpBody(), c.body);
    // The field is asked for in lower case on purpose, as header names ignore case. Comparing with
    // nullopt checks that the header is absent, not merely empty.
    EXPECT_EQ(request->valueForHTTPHeaderField("content-type"), c.contentType);
  }
}

TEST_F(RequestSerializerTest, EncoderHeadersAndOptionsApplyAndAbsentValuesRemove) {
  auto json = JSONRequestSerializer::serializer();
  json->setValue("application/json", "Accept");
  json->setValue("text/plain", "Content-Type");
  json->setValue("x", "X-Gone");
  // An absent value removes the header, and the different spelling shows that removal ignores case
  // too.
  json->setValue(std::nullopt, "x-gone");
  json->setTimeoutInterval(30);
  json->setHTTPShouldHandleCookies(false);
  json->setCachePolicy(URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
  auto request = json->requestWithMethod("POST", "http://127.0.0.1:1/x", {{"a", 1}});
  ASSERT_TRUE(request);
  EXPECT_EQ(request->valueForHTTPHeaderField("ACCEPT"), "application/json");
  // A content type set on the encoder wins over the JSON default.
  EXPECT_EQ(request->valueForHTTPHeaderField("Content-Type"), "text/plain");
  EXPECT_FALSE(request->valueForHTTPHeaderField("X-Gone"));
  EXPECT_EQ(request->timeoutInterval(), 30);
  EXPECT_FALSE(request->httpShouldHandleCookies());
  // Pins the number behind the enumerator, so reordering or renumbering the enum breaks this test.
  EXPECT_EQ(static_cast<int>(request->cachePolicy()), 4);
}

TEST_F(RequestSerializerTest, UnusableAddressesAndParametersAreErrorsNotRequests) {
  auto form = HTTPRequestSerializer::serializer();
  // The second pass is answered from the kept answers.
  for (int pass = 0; pass < 2; ++pass) {
    // Each address is unusable in its own way: empty, no scheme, a scheme other than http or
    // https, a space in the path, or a percent sign without two hex digits after it.
    for (const std::string url : {"", "no scheme", "file:///etc/passwd", "ftp://h/x", "http://h/a b", "http://h/%@"}) {
      SCOPED_TRACE(url);
      std::optional<Error> error;
      EXPECT_FALSE(form->requestWithMethod("GET", url, nullptr, &error));
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain(), kURLErrorDomain);
      EXPECT_EQ(error->code(), kURLErrorBadURL);
    }
  }
  std::optional<Error> error;
  // The address is fine here, so the error can only come from the parameters: a top-level array
  // has no keys to build a form from. It is reported under the serializer's own domain, which lets
  // a caller tell it from a bad address.
  EXPECT_FALSE(form->requestWithMethod("POST", "http://h/x", nlohmann::json::array({1, 2}), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), kRequestSerializationErrorDomain);
}

// A relative path is appended below the whole base, with a slash put in where it is missing. So
// src=1 on .../ddm/activity gives .../ddm/activity/src=1, where standard URL resolution would
// replace the last segment. A full http address ignores the base, an empty path gives the base
// with a slash, and nullopt means the result is unusable.
TEST_F(RequestSerializerTest, PathsResolveAgainstTheBaseAddress) {
  struct Case {
    std::optional<std::string> base;
    std::string path;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"https://api.example", "mobile-sdk-version", "https://api.example/mobile-sdk-version"},
      {"https://api.example", "/consumer-api/v1/x?apikey=K", "https://api.example/consumer-api/v1/x?apikey=K"},
      {"https://ad.example/ddm/activity/", "src=1;cat=quc-m0", "https://ad.example/ddm/activity/src=1;cat=quc-m0"},
      {"https://ad.example/ddm/activity", "src=1", "https://ad.example/ddm/activity/src=1"},
      {"https://api.example", "https://img.example/banner.png", "https://img.example/banner.png"},
      {"https://api.example", "", "https://api.example/"},
      {std::nullopt, "http://127.0.0.1:8/x", "http://127.0.0.1:8/x"},
      {std::nullopt, "relative/path", std::nullopt},
      {"https://api.example", "file:///etc/passwd", std::nullopt},
      {"https://api.example", "%@", std::nullopt},
      {"https://api.example", "a path", std::nullopt},
  };
  auto check = [&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.base.value_or("(none)") + " + " + c.path);
      EXPECT_EQ(SessionManager::managerWithBaseURL(c.base)->absoluteURLString(c.path), c.expected);
    }
  };
  check();
  // Asked again, and again after many other addresses have pushed the kept answers out.
  check();
  auto client = SessionManager::managerWithBaseURL("https://api.example");
  for (int i = 0; i < 500; ++i) {
    // Every answer is compared, not just requested, so one kept under the wrong key would show up
    // here.
    EXPECT_EQ(client->absoluteURLString("cards/" + std::to_string(i)),
              "https://api.example/cards/" + std::to_string(i));
  }
  check();
}

}  // namespace
}  // namespace quor::platform
