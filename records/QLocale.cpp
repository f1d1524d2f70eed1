/*
 * Builds locale records from table rows or dictionaries, and copies, prints and filters them. The
 * loose readers at the top turn JSON of varying type into texts and integers, so an unsuitable
 * value becomes absent or 0 instead of throwing. Records made here are new objects, except that
 * initWithLocaleString hands out the locale manager's shared row.
 */
#include "records/QLocale.h"

#include <set>

#include "records/QLocaleManager.h"
#include "text/QUtility.h"

namespace quor {

namespace {
// Integer value of a text the way the platform reads one: optional blanks and sign, then the
// leading digits; 0 when there are none.
std::int64_t integerValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stops at the digits read so far, not at INT64_MAX. Up to this limit one more digit, even a
    // 9, still fits.
    if (value > (INT64_MAX - 9) / 10) break;  // saturate rather than overflow
    // Leading zeros do no harm: "076" goes 0, 7, 76.
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

std::optional<std::string> optText(const std::optional<nlohmann::json>& v) {
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

std::int64_t optInteger(const std::optional<nlohmann::json>& v) {
  if (!v) return 0;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  if (v->is_number_unsigned()) return static_cast<std::int64_t>(v->get<std::uint64_t>());
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // Converting a double outside the integer's range is undefined, hence the bounds. NaN fails
    // both comparisons and gives 0; 840.9 is cut to 840.
    if (d >= -9.2e18 && d <= 9.2e18) return static_cast<std::int64_t>(d);
    return 0;
  }
  if (v->is_string()) return integerValue(v->get<std::string>());
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  return 0;
}
}  // namespace

std::shared_ptr<QLocale> QLocale::initWithArray(const nlohmann::json& list) {
  auto l = std::make_shared<QLocale>();
  l->fillCountryFromArray(list);
  // The size is checked before indexing, because reading past the end of a const JSON array is
  // undefined. The Brazil row gives languageEnum 2, code "pt" and countryNumber 76.
  if (list.is_array() && list.size() == 7) {
    l->languageEnum = int32Value(list[3]);
    if (list[4].is_string()) l->languageCode = list[4].get<std::string>();
    if (list[5].is_string()) l->languageFullName = list[5].get<std::string>();
    l->countryNumber = optInteger(list[6]);
  }
  return l;
}

std::shared_ptr<QLocale> QLocale::initWithDictionary(const nlohmann::json& d) {
  auto l = std::make_shared<QLocale>();
  // int32Value takes a JSON value, so a missing key is passed on as JSON null.
  l->countryEnum = int32Value(QUtility::q_nilOrObjectForKey(d, "countryEnum").value_or(nlohmann::json()));
  l->fullCountryName = optText(QUtility::q_nilOrObjectForKey(d, "fullCountryName"));
  l->shortCountryName = optText(QUtility::q_nilOrObjectForKey(d, "shortCountryName"));
  l->languageEnum = int32Value(QUtility::q_nilOrObjectForKey(d, "languageEnum").value_or(nlohmann::json()));
  l->languageCode = optText(QUtility::q_nilOrObjectForKey(d, "languageCode"));
  l->languageFullName = optText(QUtility::q_nilOrObjectForKey(d, "languageFullName"));
  l->countryNumber = optInteger(QUtility::q_nilOrObjectForKey(d, "countryNumber"));
  return l;
}

std::shared_ptr<QLocale> QLocale::initWithLocaleString(const std::optional<std::string>& localeString) {
  // Writing to the returned row would change it for everyone who holds it.
  return QLocaleManager::sharedInstance()->localeFromLocaleString(localeString);
}

void QLocale::setQCountry(const QCountry& country) {
  countryEnum = country.countryEnum;
  shortCountryName = country.shortCountryName;
  fullCountryName = country.fullCountryName;
}

// localeFromLocaleString reads this form back, given a two-letter language code.
std::string QLocale::getLocaleString() const {
  // An absent code prints as "(null)", as the platform's formatter does.
  return languageCode.value_or("(null)") + "-" + shortCountryName.value_or("(null)");
}

void QLocale::copyLocaleInto(QLocale& target) const {
  // The target's countryNumber is left as it was.
  copyCountryInto(target);
  target.languageEnum = languageEnum;
  target.languageCode = languageCode;
  target.languageFullName = languageFullName;
}

std::shared_ptr<QCountry> QLocale::copy() const {
  // The copy is not a table row, so the locale manager's comparisons by address treat it as a
  // different locale.
  auto l = std::make_shared<QLocale>();
  copyLocaleInto(*l);
  return l;
}

std::vector<std::shared_ptr<QLocale>> QLocale::arrayFilteredByCountryShortName(
    const std::optional<std::vector<std::string>>& codes, const std::vector<std::shared_ptr<QLocale>>& locales) {
  std::vector<std::shared_ptr<QLocale>> result;
  if (!codes) return result;
  std::set<const QLocale*> seen;
  for (const auto& l : locales) {
    if (!l || !l->shortCountryName) continue;
    bool listed = false;
    for (const auto& c : *codes) listed = listed || c == *l->shortCountryName;
    // Duplicates are told apart by address, not by country: for "CA" both the English and the
    // French row come through, in the order of the input list.
    if (listed && seen.insert(l.get()).second) result.push_back(l);
  }
  return result;
}

}  // namespace quor
