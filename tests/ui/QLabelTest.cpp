#include <memory>
#include <string>
#include <vector>

#include "records/QLocaleManager.h"
#include "tests/ui/FormFieldTest.h"
#include "ui/QLabel.h"

namespace quor {
namespace {

class QLabelTest : public testing::FormFieldTest {
 protected:
  void SetUp() override {
    FormFieldTest::SetUp();
    label = place(std::make_shared<QLabel>(platform::Rect(0, 0, 300, 20)), "heading");
    label->setText("From layout");
  }
  std::shared_ptr<QLocale> locale(const std::string& language, const std::string& country) {
    return QLocaleManager::sharedInstance()->localeFromLanguageCode(language, country);
  }
  // A function that styles the pieces as the screens do: joined, the last one as a link.
  void useStyledFunction() {
    label->updateAttributeFunction([this](const std::vector<std::string>& pieces) {
      ++styledRuns;
      std::string text;
      for (const auto& p : pieces) text += p;
      platform::AttributedString styled(text);
      if (!pieces.empty()) {
        platform::TextAttributes link;
        link.link = "signin";
        styled.addAttributes(link, {text.size() - pieces.back().size(), pieces.back().size()});
      }
      return styled;
    });
  }
  std::shared_ptr<QLabel> label;
  int styledRuns = 0;
};

TEST_F(QLabelTest, KeyIsShownOnceALocaleIsSet) {
  label->setContent("Sign In");
  EXPECT_EQ(line("heading"), "QLabel heading \"From layout\"");
  label->setLocale(locale("fr", "FR"));
  EXPECT_EQ(line("heading"), "QLabel heading \"Se connecter\"");
  label->setContent("Continue");
  EXPECT_EQ(label->text(), "Continuer");

  // The same country and language leave the text alone, even text set directly.
  label->setText("Set directly");
  label->updateWithNewLocale(locale("fr", "FR"));
  label->updateWithNewLocale(nullptr);
  EXPECT_EQ(label->text(), "Set directly");
  label->updateWithNewLocale(locale("es", "ES"));
  EXPECT_EQ(label->text(), "Continuar");
}

TEST_F(QLabelTest, StyledTextWinsAfterEveryChangeOfLanguage) {
  label->setContent("Sign In");
  label->setAttributedContents({"Have an account? ", "Sign In"});
  useStyledFunction();
  // A new function alone shows nothing new.
  EXPECT_EQ(label->text(), "From layout");
  EXPECT_EQ(styledRuns, 0);

  label->updateWithNewLocale(locale("fr", "FR"));
  EXPECT_EQ(line("heading"), "QLabel heading \"Have an account? Sign In\" link=\"Sign In\"");

  // A new key shows its plain translation until the next change of locale or pieces.
  label->setContent("Continue");
  EXPECT_EQ(line("heading"), "QLabel heading \"Continuer\"");
  label->setAttributedContents({"New here? ", "Sign Up"});
  EXPECT_EQ(label->text(), "New here? Sign Up");
  label->setContent("Continue");
  label->updateWithNewLocale(locale("pl", "PL"));
  EXPECT_EQ(label->text(), "New here? Sign Up");
  EXPECT_TRUE(label->hasAttributedText());
}

TEST_F(QLabelTest, EmptyKeyIsLookedUpButSkippedOnANewLanguage) {
  label->setLocale(locale("fr", "FR"));
  label->setContent("");
  EXPECT_EQ(label->text(), "");
  label->setText("Set directly");
  label->updateWithNewLocale(locale("es", "ES"));
  // Storing the locale looks the empty key up once; step 4 does not run again for it.
  EXPECT_EQ(label->text(), "");
  // Without a key at all a new locale keeps the text.
  auto plain = place(std::make_shared<QLabel>(platform::Rect(0, 0, 300, 20)), "plain");
  plain->setText("Layout text");
  plain->updateWithNewLocale(locale("es", "ES"));
  EXPECT_EQ(plain->text(), "Layout text");
}

}  // namespace
}  // namespace quor
