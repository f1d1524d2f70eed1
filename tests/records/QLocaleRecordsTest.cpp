/*
 * Pins down how locale records are built, copied, searched and rewritten, with the table behind
 * QLocaleManager's shared instance as the reference. The fixture hands out the whole table and
 * single rows by locale string. Lookup results are compared as shared pointers, so an equal copy
 * would fail where the table's own row is expected. Because those rows are shared, the test that
 * rewrites a record takes a copy first.
 */
#include "records/QCountry.h"
#include "records/QCountryPickerItem.h"
#include "records/QLocale.h"
#include "records/QLocaleManager.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using Json = nlohmann::json;

class QLocaleRecordsTest : public testing::QuorTest {
 protected:
  const QLocaleManager::LocaleList& rows() { return QLocaleManager::sharedInstance()->qlocaleList(); }
  std::shared_ptr<QLocale> row(const std::string& localeString) {
    return QLocaleManager::sharedInstance()->localeFromLocaleString(localeString);
  }
};

TEST_F(QLocaleRecordsTest, TableRowsCarryTheirNumbersAndLocaleStrings) {
  ASSERT_EQ(rows().size(), 24u);
  auto brazil = row("pt-BR");
  ASSERT_TRUE(brazil);
  EXPECT_EQ(brazil->countryNumber, 76);
  // std::to_string would give "76.000000" for a floating field, so this text also proves that the
  // number is held as an integer, which the plain comparison above cannot show.
  EXPECT_EQ(std::to_string(brazil->countryNumber), "76");
  EXPECT_EQ(brazil->countryEnum, 15);
  EXPECT_EQ(brazil->languageEnum, 2);
  EXPECT_EQ(row("zh-HK")->languageFullName, std::optional<std::string>("Traditional Chinese"));
  EXPECT_EQ(row("fr-CA")->getLocaleString(), "fr-CA");
  // 17 is a gap in the country numbering; a new row must not take it.
  for (const auto& r : rows()) EXPECT_NE(r->countryEnum, 17);
}

TEST_F(QLocaleRecordsTest, CopiesAreNewRecordsWithoutTheCountryNumber) {
  auto us = row("en-US");
  auto copy = std::dynamic_pointer_cast<QLocale>(us->copy());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, us);
  EXPECT_EQ(copy->shortCountryName, us->shortCountryName);
  EXPECT_EQ(copy->fullCountryName, us->fullCountryName);
  EXPECT_EQ(copy->languageCode, us->languageCode);
  EXPECT_EQ(copy->languageFullName, us->languageFullName);
  EXPECT_EQ(copy->countryEnum, us->countryEnum);
  // A copy starts at 0 here, so code that needs the country number has to read it from the table
  // row.
  EXPECT_EQ(copy->countryNumber, 0);

  auto item = QCountryPickerItem::initWithLocale(*us, [](const QLocale& l) { return l.fullCountryName; });
  EXPECT_EQ(item->titleLabel, std::optional<std::string>("United States"));
  EXPECT_EQ(item->countryNumber, 0);
  EXPECT_TRUE(std::dynamic_pointer_cast<QCountryPickerItem>(item->copy()));
  item->updateWithSDKLocale(row("fr-FR"), [](const QLocale& l) { return l.languageCode; });
  // The new name function is applied to the item's own en-US data, not to the fr-FR row passed in,
  // hence "en".
  EXPECT_EQ(item->titleLabel, std::optional<std::string>("en"));
}

TEST_F(QLocaleRecordsTest, LookupsByNameAndCode) {
  EXPECT_FALSE(QCountry::foundByCountryShortName(std::string("us"), rows()));
  EXPECT_EQ(QCountry::foundByCountryShortName(std::string("US"), rows()), row("en-US"));
  // Spaces around the name are ignored, but the next check shows that a leading tab is not.
  EXPECT_EQ(QCountry::foundByCountryFullName(std::string("  United States "), rows()), row("en-US"));
  EXPECT_FALSE(QCountry::foundByCountryFullName(std::string("\tUnited States"), rows()));
  // The country name may be just a part of the given text. Canada has two rows, en-CA and fr-CA,
  // and the lookup settles on en-CA.
  EXPECT_EQ(QCountry::foundByCountryFullName(std::string("Dominion of Canada, eh"), rows()), row("en-CA"));

  auto filtered = QLocale::arrayFilteredByCountryShortName(std::vector<std::string>{"CA", "GB", "CA"}, rows());
  std::set<std::shared_ptr<QLocale>> got(filtered.begin(), filtered.end());
  // "CA" is asked for twice but must not double its rows: two for CA and one for GB make 3. The
  // set below would hide duplicates, so the size is checked separately.
  EXPECT_EQ(filtered.size(), 3u);
  EXPECT_EQ(got, (std::set<std::shared_ptr<QLocale>>{row("en-CA"), row("fr-CA"), row("en-GB")}));
  EXPECT_TRUE(QLocale::arrayFilteredByCountryShortName(std::vector<std::string>{}, rows()).empty());
  EXPECT_TRUE(QLocale::arrayFilteredByCountryShortName(std::nullopt, rows()).empty());

  EXPECT_EQ(QLocale::initWithLocaleString(std::string("en-US")), rows().front());
  EXPECT_FALSE(QLocale::initWithLocaleString(std::string("EN-US")));
  // Both halves occur in the table, but not together in one row, so no record is made up from
  // them.
  EXPECT_FALSE(QLocale::initWithLocaleString(std::string("en-FR")));
}

TEST_F(QLocaleRecordsTest, InitialisersLeaveWhatTheyAreNotGivenUnset) {
  struct Case {
    Json list;
    std::int32_t countryEnum;
    std::optional<std::string> shortName;
    std::optional<std::string> languageCode;
  };
  // Seven elements are needed before the language is read: six leave it unset, the seventh brings
  // in "zh". Two elements are too few even for the country. A wrongly typed or oversized number,
  // such as 1e20, gives 0 without stopping the short name from being read.
  const std::vector<Case> cases{
      {Json::array({3, "China", "CN"}), 3, "CN", std::nullopt},
      {Json::array({3, "China", "CN", 4, "zh", "Simplified Chinese"}), 3, "CN", std::nullopt},
      {Json::array({3, "China", "CN", 4, "zh", "Simplified Chinese", "156"}), 3, "CN", "zh"},
      {Json::array({3, "China"}), 0, std::nullopt, std::nullopt},
      {Json::array({"x", 5, "CN"}), 0, "CN", std::nullopt},
      {Json::array({1e20, "Nowhere", "NW"}), 0, "NW", std::nullopt},
  };
  for (const auto& c : cases) {
    auto l = QLocale::initWithArray(c.list);
    EXPECT_EQ(l->countryEnum, c.countryEnum) << c.list;
    EXPECT_EQ(l->shortCountryName, c.shortName) << c.list;
    EXPECT_EQ(l->languageCode, c.languageCode) << c.list;
    if (!c.languageCode) {
      EXPECT_EQ(l->languageEnum, 0) << c.list;
    }
  }

  auto empty = QLocale::initWithDictionary(Json::object());
  EXPECT_EQ(empty->countryEnum, 0);
  EXPECT_EQ(empty->countryNumber, 0);
  EXPECT_FALSE(empty->shortCountryName);
  EXPECT_FALSE(empty->languageCode);
  auto full = QLocale::initWithDictionary(Json{{"countryEnum", 15},
                                               {"fullCountryName", "Brazil"},
                                               {"shortCountryName", "BR"},
                                               {"languageEnum", 2},
                                               {"languageCode", "pt"},
                                               {"languageFullName", nullptr},
                                               {"countryNumber", 76}});
  EXPECT_EQ(full->countryEnum, 15);
  // The locale string is put together from languageCode and shortCountryName, "pt" and "BR".
  EXPECT_EQ(full->getLocaleString(), "pt-BR");
  EXPECT_FALSE(full->languageFullName);
  EXPECT_EQ(full->countryNumber, 76);

  auto moved = std::dynamic_pointer_cast<QLocale>(row("fr-CA")->copy());
  moved->setQCountry(*row("fr-FR"));
  // Despite its name, setQCountry takes over the language fields as well.
  EXPECT_EQ(moved->getLocaleString(), "fr-FR");
  EXPECT_EQ(moved->languageFullName, std::optional<std::string>("French"));
}

}  // namespace
}  // namespace quor
