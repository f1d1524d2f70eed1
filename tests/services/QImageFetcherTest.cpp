/*
 * Fetches pictures through QImageFetcher and checks which addresses it will ask, what it sends
 * along, and which answers it refuses. The fixture's fetch() starts a request and hands back a
 * shared Fetched record that the completion fills in later; finish() then waits for that
 * completion. Most answers come from the local sandbox server, while the tests about refused
 * addresses swap in a counting transport to show that nothing was sent. The card art test also
 * changes a global setting and the global transport, so its steps depend on their order.
 */
#include "platform/base/Png.h"
#include "platform/base/Settings.h"
#include "platform/http/URLError.h"
#include "platform/ui/Image.h"
#include "records/QDataModel.h"
#include "services/QEndpointConstants.h"
#include "services/QImageFetcher.h"
#include "services/QSecurityManager.h"
#include "services/QTokenManager.h"
#include "tests/services/MerchantKey.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

// What one completion delivered. The calls are counted rather than flagged, so a test that drains
// the queue can tell exactly one completion from two.
struct Fetched {
  int calls = 0;
  std::shared_ptr<platform::Image> picture;
  std::string bytes;
  std::optional<platform::Error> error;
};

class QImageFetcherTest : public testing::SandboxFixture {
 protected:
  // The completion holds its own reference to the record, so an answer that arrives after a failed
  // assertion has ended the test still writes to live memory. The check before the return holds
  // for refused addresses as well: even an error that is known at once must be delivered later.
  std::shared_ptr<Fetched> fetch(const std::string& address, const nlohmann::json& query = nullptr) {
    auto out = std::make_shared<Fetched>();
    QImageFetcher::fetch(
        address, query,
        [out](std::shared_ptr<platform::Image> picture, std::string bytes, std::optional<platform::Error> error) {
          ++out->calls;
          out->picture = std::move(picture);
          out->bytes = std::move(bytes);
          out->error = std::move(error);
        });
    // Never inside the call.
    EXPECT_EQ(out->calls, 0);
    return out;
  }
  // Returns the outcome of the wait instead of asserting it, so that the caller can stop with
  // ASSERT_TRUE before it reads fields that were never filled. It is satisfied by the first
  // completion.
  bool finish(const std::shared_ptr<Fetched>& out) {
    return waitFor([&] { return out->calls > 0; });
  }
  std::string image(const std::string& name) { return sandbox->baseURL() + "/images/" + name; }
};

TEST_F(QImageFetcherTest, OnlySecureOrLoopbackAddresses) {
  // The refused cases include near misses: 127.0.0.1.cdn.example only begins like a loopback
  // address, so a prefix comparison would let it through, and an https address is still refused
  // when it carries a user name. The scheme is compared without regard to case.
  struct Case {
    const char* address;
    bool allowed;
  } cases[] = {{"https://cdn.example/a.png", true},
               {"HTTPS://cdn.example:8443/a.png", true},
               {"http://cdn.example/a.png", false},
               {"http://127.0.0.1:9/a.png", true},
               {"http://localhost/a.png", true},
               {"http://[::1]:9/a.png", true},
               {"http://127.0.0.1.cdn.example/", false},
               {"ftp://cdn.example/a.png", false},
               {"//cdn.example/a.png", false},
               {"https://user@cdn.example/a.png", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(QImageFetcher::isAllowedAddress(c.address), c.allowed) << c.address;
}

TEST_F(QImageFetcherTest, AnInsecureAddressIsNeverAsked) {
  int asked = 0;
  // This transport counts requests and never completes them, so the single completion expected
  // below can only come from the fetcher's own refusal.
  QImageFetcher::setTransportForTests([&](const std::string&, QImageFetcher::Completion) { ++asked; });
  auto out = fetch("http://cdn.example/card_art.png");
  // The refusal is delivered after fetch() has returned, so pending work has to run before the
  // count can be one.
  drain();
  ASSERT_EQ(out->calls, 1);
  EXPECT_EQ(asked, 0);
  ASSERT_TRUE(out->error);
  EXPECT_EQ(out->error->domain(), platform::kURLErrorDomain);
  EXPECT_EQ(out->error->code(), QImageFetcher::kInsecureAddressCode);
  EXPECT_FALSE(out->picture);
}

TEST_F(QImageFetcherTest, PictureWithoutCredentials) {
  // A signed-in session on the backend that also serves the picture: nothing of it goes along.
  testing::setMerchantKey("merchant-key-1");
  QDataModel::sharedInstance()->setQuorServer(2);
  // The session values are filled in first because the missing headers checked below would prove
  // nothing if there were no token or session id to send.
  QTokenManager::sharedInstance()->setAccessToken("secret-access-token");
  QSecurityManager::sharedInstance()->setSessionId("secret-session-token");
  QSecurityManager::sharedInstance()->setThreatMetrixSessionId("profiling-id");

  auto out = fetch(image("merchant_logo.png"), {{"size", "213"}});
  ASSERT_TRUE(finish(out));
  EXPECT_FALSE(out->error);
  ASSERT_TRUE(out->picture);
  // The caller gets the bytes exactly as served, next to the decoded picture.
  EXPECT_EQ(out->bytes, sandbox->fixtureFile("images/merchant_logo.png"));

  auto request = sandbox->lastRequestTo("/images/merchant_logo.png");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->param("size"), "213");
  for (const char* header : {kAccessTokenHeader, QHTTPClientTokenKey, kAuthorization, kClientCorrelationID,
                             kClientThreatMatrixID, kDFPSessionID, kDeviceID, kClientMerchantAPIKey, "Cookie"}) {
    EXPECT_FALSE(request->hasHeader(header)) << header;
  }
}

TEST_F(QImageFetcherTest, SizeLimitTimeOutAndNonPictures) {
  sandbox->route("GET", "/images/huge\\.png", [](sandbox::Sandbox::RouteContext&) {
    // One byte over the limit is the smallest body that must fail. The content is no picture,
    // which alone would be a success without a picture, as the garbled case below shows, so the
    // error here can only come from the size.
    return sandbox::SandboxReply::png(std::string(QImageFetcher::kMaxImageBytes + 1, 'x'));
  });
  auto huge = fetch(image("huge.png"));
  ASSERT_TRUE(finish(huge));
  ASSERT_TRUE(huge->error);
  EXPECT_EQ(huge->error->code(), QImageFetcher::kTooLargeCode);
  EXPECT_TRUE(huge->bytes.empty());

  // The delay is three times the timeout, so moving the clock just past the timeout cannot also
  // bring the answer.
  sandbox->delayNext("/images/card_art.png", 3 * QImageFetcher::kTimeoutSeconds);
  auto slow = fetch(image("card_art.png"));
  // The clock may move only once the slow request has reached the sandbox. The count is two
  // because the huge picture was the first request of this test.
  ASSERT_TRUE(waitFor([&] { return sandbox->requestCount() == 2; }));
  advance(QImageFetcher::kTimeoutSeconds + 1);
  ASSERT_TRUE(finish(slow));
  ASSERT_TRUE(slow->error);
  EXPECT_EQ(slow->error->code(), platform::kURLErrorTimedOut);
  // Lets the held answer go before the same path is used again for the garbled one.
  sandbox->releaseDelayed();

  // An answer that is no picture succeeds without one; a refusal fails.
  sandbox->answerNext("/images/card_art.png", 200, "not a picture", "image/png");
  auto garbled = fetch(image("card_art.png"));
  ASSERT_TRUE(finish(garbled));
  EXPECT_FALSE(garbled->error);
  EXPECT_FALSE(garbled->picture);
  auto missing = fetch(image("none.png"));
  ASSERT_TRUE(finish(missing));
  EXPECT_TRUE(missing->error);
}

// A picture bomb (a small file that claims a huge picture) is refused from its header.
TEST_F(QImageFetcherTest, APictureLargerThanACardOrLogoNeedsIsRefused) {
  // Builds a blank picture with four bytes per pixel. The width is widened to size_t first so that
  // the product is not computed in 32 bits.
  auto picture = [](std::uint32_t width, std::uint32_t height) {
    platform::Bitmap pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgba = std::string(std::size_t{width} * height * 4, '\0');
    return platform::Png::encode(pixels).value();
  };
  // The two pictures sit on either side of the limit: one pixel too wide, and exactly as wide as
  // allowed. Two rows keep both of them small, so the byte limit plays no part.
  const std::string bomb = picture(QImageFetcher::kMaxPictureSide + 1, 2);
  const std::string card = picture(QImageFetcher::kMaxPictureSide, 2);
  sandbox->route("GET", "/images/(bomb|wide)\\.png", [bomb, card](sandbox::Sandbox::RouteContext& c) {
    // The first capture group is the name matched in the path, so one route serves both pictures.
    return sandbox::SandboxReply::png(c.captures[1] == "bomb" ? bomb : card);
  });
  auto refused = fetch(image("bomb.png"));
  ASSERT_TRUE(finish(refused));
  ASSERT_TRUE(refused->error);
  EXPECT_EQ(refused->error->code(), QImageFetcher::kTooLargeCode);
  EXPECT_FALSE(refused->picture);
  auto wide = fetch(image("wide.png"));
  ASSERT_TRUE(finish(wide));
  EXPECT_FALSE(wide->error);
  ASSERT_TRUE(wide->picture);
  // A picture exactly at the limit keeps its full width; it is not scaled down.
  EXPECT_EQ(wide->picture->pixelSize().width, QImageFetcher::kMaxPictureSide);
}

TEST_F(QImageFetcherTest, CardArtOnlyFromTheConfiguredImageHosts) {
  // A configured list replaces the default one instead of adding to it: with cdn.partner.example
  // set, the default image host and localhost are both refused. The backend's own host stays
  // allowed under either list. Entries are separated by commas, and spaces around them are
  // ignored.
  struct Case {
    const char* hosts;  // the setting; null keeps the default
    std::string address;
    bool allowed;
  } cases[] = {
      {nullptr, "https://images.quor-riduvori.example/art/1.png", true},
      {nullptr, "https://IMAGES.quor-riduvori.example:443/art/1.png", true},
      {nullptr, "https://api.quor-riduvori.example/art/1.png", true},  // the backend itself
      {nullptr, "https://cdn.elsewhere.example/art/1.png", false},
      {nullptr, "https://images.quor-riduvori.example.elsewhere.example/1.png", false},
      {nullptr, "https://user@images.quor-riduvori.example/1.png", false},
      {nullptr, "http://images.quor-riduvori.example/art/1.png", false},  // https only
      {nullptr, "http://localhost:9/card_art.png", true},                 // the local stand-in
      {nullptr, "http://[::1]:9/card_art.png", true},
      {"cdn.partner.example,  art.partner.example", "https://art.partner.example/1.png", true},
      {"cdn.partner.example,  art.partner.example", "https://images.quor-riduvori.example/1.png", false},
      {"cdn.partner.example", "http://localhost:9/card_art.png", false},
      {"cdn.partner.example", image("card_art.png"), true},  // the sandbox is the backend here
      {"", "https://cdn.partner.example/1.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hosts ? c.hosts : "(default)") + " " + c.address);
    if (c.hosts)
      platform::Settings::set(QImageFetcher::kSettingCardArtHosts, c.hosts);
    else
      platform::Settings::clear(QImageFetcher::kSettingCardArtHosts);
    EXPECT_EQ(QImageFetcher::isCardArtAddress(c.address), c.allowed);
  }
  // The next fetch has to be judged by the default list, so the last case's setting must not
  // linger.
  platform::Settings::clear(QImageFetcher::kSettingCardArtHosts);

  // An unlisted host is never asked; a listed one redirecting off the list gives no picture.
  int asked = 0;
  QImageFetcher::setTransportForTests([&](const std::string&, QImageFetcher::Completion) { ++asked; });
  auto out = std::make_shared<Fetched>();
  QImageFetcher::fetchCardArt(
      "https://cdn.elsewhere.example/art/1.png",
      [out](std::shared_ptr<platform::Image> picture, std::string, std::optional<platform::Error> error) {
        ++out->calls;
        out->picture = std::move(picture);
        out->error = std::move(error);
      });
  drain();
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(out->calls, 1);
  ASSERT_TRUE(out->error);
  EXPECT_EQ(out->error->code(), QImageFetcher::kUnlistedHostCode);
  // The redirect below needs real requests to the sandbox, so the counting transport has to go
  // first.
  QImageFetcher::setTransportForTests(nullptr);

  platform::Settings::set(QImageFetcher::kSettingCardArtHosts, "cdn.partner.example");
  std::string elsewhere = image("card_art.png");
  elsewhere.replace(elsewhere.find("127.0.0.1"), 9, "localhost");
  sandbox->route("GET", "/images/moved\\.png", [elsewhere](sandbox::Sandbox::RouteContext&) {
    return sandbox::SandboxReply::text(302, "").withHeader("Location", elsewhere);
  });
  auto moved = std::make_shared<Fetched>();
  QImageFetcher::fetchCardArt(image("moved.png"), [moved](std::shared_ptr<platform::Image> picture, std::string,
                                                          std::optional<platform::Error> error) {
    ++moved->calls;
    moved->picture = std::move(picture);
    moved->error = std::move(error);
  });
  ASSERT_TRUE(finish(moved));
  EXPECT_FALSE(moved->picture);
  ASSERT_TRUE(moved->error);
  EXPECT_EQ(moved->error->code(), QImageFetcher::kUnlistedHostCode);
  // The redirect was judged before it was followed: the unlisted host was never asked.
  EXPECT_TRUE(sandbox->requestsTo("/images/card_art.png").empty());
  // The counterpart to the refused redirect: the same picture loads when it is asked for under the
  // backend's own host. This must come after the check that the path had no requests, because it
  // makes one.
  auto listed = std::make_shared<Fetched>();
  QImageFetcher::fetchCardArt(image("card_art.png"), [listed](std::shared_ptr<platform::Image> picture, std::string,
                                                              std::optional<platform::Error> error) {
    ++listed->calls;
    listed->picture = std::move(picture);
    listed->error = std::move(error);
  });
  ASSERT_TRUE(finish(listed));
  EXPECT_FALSE(listed->error);
  EXPECT_TRUE(listed->picture);
}

}  // namespace
}  // namespace quor
