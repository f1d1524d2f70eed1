/*
 * Checks MD5 digests against known values and the form and uniqueness of random UUID text.
 */
#include <set>

#include <gtest/gtest.h>

#include "platform/base/Md5.h"
#include "platform/base/Regex.h"
#include "platform/base/Uuid.h"

namespace quor::platform {
namespace {

TEST(Md5Test, KnownDigestsInLowerCaseHex) {
  EXPECT_EQ(Md5::hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5::hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5::hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  EXPECT_EQ(Md5::hex("é"), Md5::hex("\xc3\xa9"));  // text hashes as its UTF-8 bytes
  // The explicit length keeps the zero byte inside the text; hashing that stopped there would give
  // the digest of "a".
  EXPECT_EQ(Md5::hex(std::string("a\0b", 3)).size(), 32u);
  EXPECT_NE(Md5::hex(std::string("a\0b", 3)), Md5::hex("a"));
}

TEST(UuidTest, RandomVersion4InUpperCaseText) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    auto u = Uuid::uuidString();
    // The fixed 4 is the version digit, and 8, 9, A or B carries the variant bits.
    EXPECT_TRUE(Regex::matches(u, "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")) << u;
    seen.insert(u);
  }
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace quor::platform
