// Where the resource bundle is found. The shared library's case (the bundle beside the installed
// library, the program elsewhere) is run by scripts/test-merchant-builds with the installed
// library; here the library is linked into the test program.
#include <filesystem>
#include <fstream>

#include "platform/base/Settings.h"
#include "platform/ui/Bundle.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

class BundleTest : public testing::QuorTest {};

TEST_F(BundleTest, SettingFirstThenBesideTheFileThatHoldsTheLibrary) {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  ASSERT_FALSE(ec);
  // Linked into the program, the library's file is the program's.
  EXPECT_EQ(Bundle::libraryFolder(), program);

  auto& bundle = Bundle::sdkBundle();
  Settings::clear("BUNDLE_PATH");
  EXPECT_EQ(bundle.path(), program / Bundle::kBundleName);  // the build tree's link
  EXPECT_TRUE(bundle.layoutPath("QLoadingViewController"));

  const auto own = appHome / "Own.bundle";
  std::filesystem::create_directories(own / "layouts");
  std::ofstream(own / "layouts" / "Only.json") << "{}";
  Settings::set("BUNDLE_PATH", own.string());
  EXPECT_EQ(bundle.path(), own);
  EXPECT_EQ(bundle.layoutPath("Only"), own / "layouts" / "Only.json");
  EXPECT_FALSE(bundle.layoutPath("QLoadingViewController"));
  EXPECT_FALSE(bundle.pathForResource("../Own.bundle/layouts/Only", "json"));

  // A setting that names no folder is passed over.
  Settings::set("BUNDLE_PATH", (appHome / "missing").string());
  EXPECT_EQ(bundle.path(), program / Bundle::kBundleName);
}

}  // namespace
}  // namespace quor::platform
