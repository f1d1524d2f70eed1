/*
 * Checks that Base64 text decodes back to its bytes and that malformed text is refused.
 */
#include <gtest/gtest.h>

#include "platform/base/Base64.h"

namespace quor::platform {
namespace {

TEST(Base64Test, RoundTripsAndRejectsMalformedText) {
  for (std::string bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"), std::string("foob"),
                            std::string("\0\xff\x10", 3)}) {
    EXPECT_EQ(Base64::decode(Base64::encode(bytes)), bytes);
  }
  // Three bytes fill "Zm9v"; the fourth leaves "Yg" and two padding signs.
  EXPECT_EQ(Base64::encode("foob"), "Zm9vYg==");
  for (const char* bad : {"Zm9", "Zm9v!A==", "Zg=a", "=Zg=", "Zg==Zg=="}) {
    EXPECT_FALSE(Base64::decode(bad)) << bad;
  }
}

}  // namespace
}  // namespace quor::platform
