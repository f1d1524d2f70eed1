/*
 * Checks the library's standard fonts and the loader that registers font files from a resource
 * bundle. The fixture writes a small bundle under the test's home directory and points the
 * `BUNDLE_PATH` setting at it, so the loader reads these files.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/Settings.h"
#include "platform/ui/Font.h"
#include "tests/support/QuorTest.h"
#include "ui/QFontManager.h"
#include "ui/QuorFonts.h"

namespace quor {
namespace {

class QFontManagerTest : public testing::QuorTest {
 protected:
  // A resource bundle of the test's own with two font files: one that starts like a font, one not.
  void SetUp() override {
    // The base class goes first, because the bundle path is built from its `appHome`.
    QuorTest::SetUp();
    bundle = appHome / "QuorCheckoutLibrary.bundle";
    std::filesystem::create_directories(bundle / "fonts");
    // The length is given because the first byte is zero: without it the string would end there
    // and be empty.
    write("Brand-Regular.ttf", std::string("\x00\x01\x00\x00", 4) + "glyphs");
    write("NotAFont.ttf", "plain text");
    platform::Settings::set("BUNDLE_PATH", bundle.string());
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(bundle / "fonts" / name, std::ios::binary) << bytes;
  }
  std::filesystem::path bundle;
};

TEST_F(QFontManagerTest, LibraryFacesAtTheAskedSize) {
  EXPECT_EQ(QFontManager::SDKFont(12), platform::Font("ArialMT", 12));
  EXPECT_EQ(QFontManager::SDKBoldFont(12), platform::Font("Arial-BoldMT", 12));
  EXPECT_EQ(QFontManager::SDKFont(9).pointSize(), 9);
}

TEST_F(QFontManagerTest, LoaderRegistersTheBundleFontOnce) {
  // Shows that the name is unknown beforehand, so that finding it later proves the loader
  // registered it.
  EXPECT_FALSE(platform::Font::fontWithName("Brand-Regular", 14));
  auto loaded = QuorFonts::loadQuorFontWithName("Brand-Regular", "Brand-Regular", "ttf", 14);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, platform::Font("Brand-Regular", 14));
  // Later callers find it by name, without the file.
  std::filesystem::remove(bundle / "fonts" / "Brand-Regular.ttf");
  EXPECT_TRUE(platform::Font::fontWithName("Brand-Regular", 12));
}

TEST_F(QFontManagerTest, MissingOrBrokenFilesGiveNothing) {
  struct Case {
    const char* file;
    const char* extension;
  };
  // The last name leads back to a font file that exists, so it is refused for its path and not for
  // a missing file.
  for (const Case& c : {Case{"Absent", "ttf"}, Case{"NotAFont", "ttf"}, Case{"Brand-Regular", "otf"},
                        Case{"../fonts/Brand-Regular", "ttf"}}) {
    SCOPED_TRACE(c.file);
    EXPECT_FALSE(QuorFonts::loadQuorFontWithName(c.file, c.file, c.extension, 14));
  }
}

}  // namespace
}  // namespace quor
