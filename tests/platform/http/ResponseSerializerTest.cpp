// Response parsers on replies made by hand.
#include <gtest/gtest.h>

#include "platform/base/Png.h"
#include "platform/http/HTTPResponseSerializer.h"
#include "platform/http/ImageResponseSerializer.h"
#include "platform/http/JSONResponseSerializer.h"
#include "platform/http/URLError.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

using ResponseSerializerTest = testing::QuorTest;

HTTPURLResponse reply(long status, const std::string& contentType) {
  HTTPHeaderFields headers;
  if (!contentType.empty()) headers.emplace("content-type", contentType);
  return HTTPURLResponse("https://h.example/x", status, headers);
}

TEST_F(ResponseSerializerTest, ReplyHeadReadsMediaTypeAndCharset) {
  auto r = reply(200, "Application/JSON ; Charset=\"UTF-8\"");
  EXPECT_EQ(r.mimeType(), "application/json");
  EXPECT_EQ(r.textEncodingName(), "utf-8");
  EXPECT_EQ(r.valueForHTTPHeaderField("CONTENT-TYPE"), "Application/JSON ; Charset=\"UTF-8\"");
  EXPECT_EQ(reply(200, "").mimeType(), "");
}

TEST_F(ResponseSerializerTest, JsonParserTable) {
  struct Case {
    long status;
    std::string contentType, body;
    std::optional<long> errorCode;  // none: no error
    bool hasBody;
  };
  const Case cases[] = {
      {200, "application/json", R"({"a":1})", std::nullopt, true},
      {200, "text/json", "[1,2]", std::nullopt, true},
      {200, "text/javascript; charset=utf-8", "\"text\"", std::nullopt, true},
      {200, "application/json", "", std::nullopt, false},
      {200, "application/json", " \n", std::nullopt, false},
      {200, "application/json", "{", kPropertyListReadCorruptError, false},
      {200, "application/json", "\xff\xfe", kPropertyListReadCorruptError, false},
      {200, "text/plain", "{}", kURLErrorCannotDecodeContentData, false},
      {200, "", "{}", kURLErrorCannotDecodeContentData, false},
      {404, "application/json", R"({"responseStatus":{"code":"9101"}})", kURLErrorBadServerResponse, true},
      {401, "application/json", "", kURLErrorBadServerResponse, false},
      {500, "text/html", "<html/>", kURLErrorBadServerResponse, false},
      {302, "application/json", "{}", kURLErrorBadServerResponse, true},
  };
  auto parser = JSONResponseSerializer::serializer();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.contentType + " " + c.body);
    std::optional<Error> error;
    ResponseObject body = parser->responseObjectForResponse(reply(c.status, c.contentType), c.body, &error);
    EXPECT_EQ(body.isJSON(), c.hasBody);
    ASSERT_EQ(error.has_value(), c.errorCode.has_value());
    if (error) {
      EXPECT_EQ(error->code(), *c.errorCode);
    }
  }
}

TEST_F(ResponseSerializerTest, ImageParserDecodesPngAndKeepsTheBytes) {
  Bitmap pixels;
  pixels.width = 3;
  pixels.height = 2;
  pixels.rgba = std::string(3 * 2 * 4, '\x7f');
  const std::string png = Png::encode(pixels).value();
  auto parser = ImageResponseSerializer::serializer();

  std::optional<Error> error;
  ResponseObject body = parser->responseObjectForResponse(reply(200, "image/png"), png, &error);
  EXPECT_FALSE(error);
  ASSERT_TRUE(body.isImage());
  EXPECT_EQ(body.image()->width, 3u);
  EXPECT_EQ(body.image()->height, 2u);
  EXPECT_EQ(body.image()->rgba, pixels.rgba);
  EXPECT_EQ(body.data(), png);

  // Undecodable data is no picture, and no crash; a truncated PNG likewise.
  for (const auto& bad : {std::string("GIF89a"), png.substr(0, png.size() / 2)}) {
    error.reset();
    EXPECT_TRUE(parser->responseObjectForResponse(reply(200, "image/png"), bad, &error).isNone());
    EXPECT_FALSE(error);
  }
  error.reset();
  EXPECT_TRUE(parser->responseObjectForResponse(reply(200, "application/json"), "{}", &error).isNone());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kURLErrorCannotDecodeContentData);
}

}  // namespace
}  // namespace quor::platform
