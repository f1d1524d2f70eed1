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

// Builds a reply head without a network. An empty content type means that the header is missing,
// not that it is sent empty.
HTTPURLResponse reply(long status, const std::string& contentType) {
  HTTPHeaderFields headers;
  if (!contentType.empty()) headers.emplace("content-type", contentType);
  return HTTPURLResponse("https://h.example/x", status, headers);
}

// The media type loses its parameters, spaces and capitals, and the charset its quotes as well,
// while the raw header field keeps its text exactly as it was received.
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
  // The order of the checks shows in the rows. A bad status wins over a wrong content type, as
  // with the 500 in text/html, and a 302 that reaches the parser counts as bad too. A JSON body is
  // still handed over beside the status error, so callers can read the service's own error code.
  // An empty or blank body is neither an error nor a value.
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
    // An assertion and not an expectation, because the comparison below dereferences errorCode
    // whenever there is an error.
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
  // Four bytes for each pixel, so 3 x 2 pixels need 24 bytes.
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
  // The encoded bytes are kept beside the decoded pixels, unchanged.
  EXPECT_EQ(body.data(), png);

  // Undecodable data is no picture, and no crash; a truncated PNG likewise.
  for (const auto& bad : {std::string("GIF89a"), png.substr(0, png.size() / 2)}) {
    error.reset();
    // Two failures that callers must tell apart: bytes that don't decode give no picture and no
    // error, while a reply of the wrong media type, checked further down, gives no picture and an
    // error.
    EXPECT_TRUE(parser->responseObjectForResponse(reply(200, "image/png"), bad, &error).isNone());
    EXPECT_FALSE(error);
  }
  error.reset();
  EXPECT_TRUE(parser->responseObjectForResponse(reply(200, "application/json"), "{}", &error).isNone());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kURLErrorCannotDecodeContentData);
}

// A picture larger than its parser allows is refused from its header: nothing is decoded.
TEST_F(ResponseSerializerTest, APictureLargerThanAllowedIsRefusedBeforeDecoding) {
  auto picture = [](std::uint32_t width, std::uint32_t height) {
    Bitmap pixels;
    pixels.width = width;
    pixels.height = height;
    // The width is widened first so that the product is computed in size_t and not in 32 bits.
    pixels.rgba = std::string(std::size_t{width} * height * 4, '\x40');
    return Png::encode(pixels).value();
  };
  auto parser = ImageResponseSerializer::serializer();
  EXPECT_EQ(parser->maximumPictureSide(), ImageResponseSerializer::kDefaultMaximumPictureSide);
  // The parser asks to be run off the transfer thread, which is what keeps a slow picture from
  // delaying other requests.
  EXPECT_FALSE(parser->parsesOnTransferThread());
  parser->setMaximumPictureSide(16);
  struct Case {
    std::uint32_t width, height;
    // The limit holds for each side, not for the area: 17 x 1 has only 17 pixels and is refused,
    // while 16 x 16 has 256 and passes.
    bool accepted;
  } cases[] = {{16, 16, true}, {17, 1, false}, {1, 17, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::optional<Error> error;
    ResponseObject body = parser->responseObjectForResponse(reply(200, "image/png"), picture(c.width, c.height), &error);
    EXPECT_EQ(body.isImage(), c.accepted);
    EXPECT_EQ(error.has_value(), !c.accepted);
    if (error) {
      EXPECT_EQ(error->code(), kURLErrorDataLengthExceedsMaximum);
    }
  }
  // Only the header counts: a bomb's claimed size is refused though its pixels never decode.
  std::string bomb = picture(2, 2);
  // In a PNG the signature, the chunk length and the chunk type take 16 bytes, so the width sits
  // in bytes 16 to 19, highest byte first: 0x00002000 is 8192. The chunk's checksum is not
  // recomputed, so headerSize has to report the size without depending on it.
  bomb[16] = 0x00, bomb[17] = 0x00, bomb[18] = 0x20, bomb[19] = 0x00;  // width 8192
  std::optional<Error> error;
  EXPECT_TRUE(parser->responseObjectForResponse(reply(200, "image/png"), bomb, &error).isNone());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kURLErrorDataLengthExceedsMaximum);
  EXPECT_EQ(Png::headerSize(bomb)->width, 8192u);
  // The decoder applies a limit of its own when called directly, so the refusal doesn't rest on
  // the parser alone.
  EXPECT_FALSE(Png::decode(picture(17, 1), nullptr, 16));
}

}  // namespace
}  // namespace quor::platform
