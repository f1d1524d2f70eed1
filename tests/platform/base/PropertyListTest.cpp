/*
 * Checks that JSON values can be stored as property lists, in memory and in files, and come back
 * equal. Bytes and dates go in through the JSON wrappers, since JSON has no types of its own for
 * them. Unreadable input and values that a property list cannot hold give a failure result, and a
 * failed write leaves the existing file alone.
 */
#include "platform/base/AppFolders.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Json.h"
#include "platform/base/PropertyList.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

class PropertyListTest : public testing::QuorTest {};

TEST_F(PropertyListTest, EveryKindRoundTripsInBothForms) {
  const nlohmann::json value = {
      {"exceptionDetails", "reason /n  stack /n addresses /n "},
      {"timeStamp", "1767225600123"},
      {"unicode", "Zoë 😀"},
      {"flag", true},
      {"count", -42},
      {"big", 4294967296LL},
      {"ratio", 0.5},
      {"blob", jsonData(std::string("\0\x89PNG", 5))},
      {"when", jsonDate(1767225600)},  // XML dates carry whole seconds
      {"list", nlohmann::json::array({1, "two", nlohmann::json::object()})},
      {"nested", {{"inner", "x"}}},
  };
  for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
    auto bytes = PropertyList::write(value, format);
    ASSERT_TRUE(bytes);
    // read() is not told the format, so it has to recognise XML or binary from the bytes.
    EXPECT_EQ(PropertyList::read(*bytes), value);
  }
  auto xml = PropertyList::write(value);
  ASSERT_TRUE(xml);
  EXPECT_NE(xml->find("<plist version=\"1.0\">"), std::string::npos);
  EXPECT_NE(xml->find("<date>2026-01-01T00:00:00Z</date>"), std::string::npos);
}

TEST_F(PropertyListTest, FilesAreWrittenAtomicallyAndReadBack) {
  auto path = AppFolders::documentsDirectory() / "record.plist";
  // A file that does not exist reads as empty, without an exception.
  EXPECT_FALSE(PropertyList::readFile(path));
  ASSERT_TRUE(PropertyList::writeFile(path, {{"actionDuringCrash", "Boom"}}));
  EXPECT_EQ(PropertyList::readFile(path), (nlohmann::json{{"actionDuringCrash", "Boom"}}));
  // A value a property list cannot hold fails and leaves the file as it was.
  EXPECT_FALSE(PropertyList::writeFile(path, {{"absent", nullptr}}));
  EXPECT_EQ(PropertyList::readFile(path), (nlohmann::json{{"actionDuringCrash", "Boom"}}));
}

TEST_F(PropertyListTest, BadInputIsAnError) {
  auto good = *PropertyList::write({{"a", "b"}}, PropertyList::Format::Binary);
  // Among these are valid JSON, which is still not a property list, and a dictionary with an
  // unknown element. The last one has a proper binary header, but its trailer is all 0xff, so the
  // counts and offsets in it are far out of range.
  for (const std::string& bad : {std::string(), std::string("garbage"), std::string("{\"a\": 1}"),
                                 std::string("<plist><dict><key>a</key><oops/></dict></plist>"),
                                 good.substr(0, good.size() / 2), std::string("bplist00") + std::string(40, '\xff')}) {
    EXPECT_FALSE(PropertyList::read(bad)) << "size " << bad.size();
  }
}

}  // namespace
}  // namespace quor::platform
