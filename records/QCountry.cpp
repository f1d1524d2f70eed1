/*
 * Builds country records from JSON arrays, copies them, and finds them by code or name. The list
 * searches return the shared record itself, not a copy, so a change to a result shows in the list
 * too. The lookups by code alone need no list: they use a fixed table in which a row gives the
 * English name and its position gives the enumeration value.
 */
#include "records/QCountry.h"


namespace quor {

namespace {
// The caller must have checked that element i exists, because indexing a constant JSON array does
// no bounds check.
std::optional<std::string> countryTextAt(const nlohmann::json& list, std::size_t i) {
  if (!list[i].is_string()) return std::nullopt;
  return list[i].get<std::string>();
}
}  // namespace

std::int32_t QCountry::int32Value(const nlohmann::json& number) {
  if (number.is_number_integer()) {
    const auto v = number.get<std::int64_t>();
    return static_cast<std::int32_t>(v);  // keeps the low 32 bits, as the platform's intValue does
  }
  if (number.is_number_unsigned()) return static_cast<std::int32_t>(number.get<std::uint64_t>());
  if (number.is_number_float()) {
    const double d = number.get<double>();
    // Out of range (or not a number) has no 32-bit value; read it as 0 rather than overflow.
    if (d > -2147483649.0 && d < 2147483648.0) return static_cast<std::int32_t>(d);
  }
  return 0;
}

void QCountry::fillCountryFromArray(const nlohmann::json& list) {
  if (!list.is_array() || list.size() < 3) return;
  // Without a number here countryEnum keeps its value, 0 in a new record, whereas a name of the
  // wrong kind becomes absent.
  if (list[0].is_number()) countryEnum = int32Value(list[0]);
  fullCountryName = countryTextAt(list, 1);
  shortCountryName = countryTextAt(list, 2);
}

std::shared_ptr<QCountry> QCountry::initWithArray(const nlohmann::json& list) {
  auto c = std::make_shared<QCountry>();
  c->fillCountryFromArray(list);
  return c;
}

void QCountry::copyCountryInto(QCountry& target) const {
  target.countryEnum = countryEnum;
  target.shortCountryName = shortCountryName;
  target.fullCountryName = fullCountryName;
}

std::shared_ptr<QCountry> QCountry::copy() const {
  auto c = std::make_shared<QCountry>();
  copyCountryInto(*c);
  return c;
}

// Null entries are skipped and an absent code finds nothing. Case matters: "us" does not match
// "US".
std::shared_ptr<QCountry> QCountry::foundByCountryShortName(const std::optional<std::string>& code,
                                                            const std::vector<std::shared_ptr<QCountry>>& list) {
  if (!code) return nullptr;
  for (const auto& c : list) {
    if (c && c->shortCountryName == *code) return c;
  }
  return nullptr;
}

namespace {
struct KnownCountry {
  const char* code;
  const char* name;
};
// In the order of the country enumeration: a row's position is its value.
constexpr KnownCountry kKnownCountries[] = {
    {"AU", "Australia"}, {"CA", "Canada"},    {"US", "United States"},
    {"CN", "China"},     {"AR", "Argentina"}, {"CL", "Chile"},
    {"MX", "Mexico"},    {"PE", "Peru"},      {"ZA", "South Africa"},
    {"NZ", "New Zealand"}, {"HK", "Hong Kong"}, {"CO", "Colombia"},
    {"AE", "United Arab Emirates"}, {"SG", "Singapore"}, {"MY", "Malaysia"},
    {"BR", "Brazil"},    {"FR", "France"},    {"IN", "India"},
    {"PL", "Poland"},    {"IE", "Ireland"},   {"ES", "Spain"},
    {"GB", "United Kingdom"}};

// The result points into the static table, which countryEnumForCode needs to work out the row's
// position.
const KnownCountry* knownCountry(const std::optional<std::string>& code) {
  if (!code) return nullptr;
  for (const auto& row : kKnownCountries)
    if (*code == row.code) return &row;
  return nullptr;
}
}  // namespace

std::optional<std::string> QCountry::fullCountryNameForCode(const std::optional<std::string>& code) {
  const auto* row = knownCountry(code);
  if (!row) return std::nullopt;
  return std::string(row->name);
}

std::optional<std::int32_t> QCountry::countryEnumForCode(const std::optional<std::string>& code) {
  const auto* row = knownCountry(code);
  if (!row) return std::nullopt;
  // Subtracting the start of the table gives the row index: "US" is the third row, so its value is
  // 2.
  return static_cast<std::int32_t>(row - kKnownCountries);
}

std::shared_ptr<QCountry> QCountry::foundByCountryFullName(const std::optional<std::string>& name,
                                                           const std::vector<std::shared_ptr<QCountry>>& list) {
  if (!name) return nullptr;
  std::string n = *name;
  const auto first = n.find_first_not_of(' ');
  // For "  Peru " the first other character is at 2 and the last at 5, so four characters are
  // kept. A name of spaces alone becomes empty.
  n = first == std::string::npos ? std::string() : n.substr(first, n.find_last_not_of(' ') - first + 1);
  if (n.find("Canada") != std::string::npos) n = "Canada";
  for (const auto& c : list) {
    if (c && c->fullCountryName == n) return c;
  }
  return nullptr;
}

}  // namespace quor
