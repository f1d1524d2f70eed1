#include "platform/base/AppFolders.h"
#include "platform/base/AtomicFile.h"
#include "platform/ui/Image.h"
#include "records/QMerchantConfig.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

class QMerchantConfigDownloadTest : public testing::SandboxFixture {};

// The logo travels through the catalogue's image fetch and lands in the Documents folder.
TEST_F(QMerchantConfigDownloadTest, LogoIsFetchedFromTheServiceAndSaved) {
  auto config = QMerchantConfig::sharedInstance();
  config->setStatus(1);
  config->readFromJSONDictionary({{"logo", {{"url", sandbox->baseURL() + "/images/merchant_logo.png"}}}});
  ASSERT_TRUE(waitFor([&] { return config->status() == 2; }));
  const auto file = platform::AppFolders::documentsDirectory() / "merchantLogo";
  EXPECT_EQ(config->logoImageFullPath(), file.string());
  const auto bytes = platform::AtomicFile::read(file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, sandbox->fixtureFile("images/merchant_logo.png"));
  EXPECT_TRUE(config->getLogoImage());

  // A missing picture ends the download too and keeps the saved logo.
  config->setStatus(1);
  config->updateFromDictionary({{"logo", {{"url", sandbox->baseURL() + "/images/none.png"}}}});
  ASSERT_TRUE(waitFor([&] { return config->status() == 2; }));
  EXPECT_EQ(config->logoImageFullPath(), file.string());
}

}  // namespace
}  // namespace quor
