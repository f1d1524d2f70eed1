/*
 * Holds an address as typed, with the street kept in three parts: number, name and complement. The
 * raw line is derived from these parts, joined by the house address separator, and the setters
 * rebuild it when a part changes. Copying another typed address takes its parts over directly,
 * while a plain address has its raw and first lines split back into parts. Forms read and write
 * the fields by key path, and a postal lookup's answer can fill some of them.
 */
#include "flows/address/QUserInputAddress.h"

#include <vector>

#include "platform/base/Json.h"

namespace quor {

namespace {

// Every piece between separators, empty ones included.
std::vector<std::string> splitAtSeparator(const std::string& text) {
  // Text without a separator gives one piece, the text itself, even when it is empty. A joined
  // line with number 12, name Rua A and no complement gives three: "12", "Rua A" and an empty one.
  const std::string separator = kHouseAddressSeparator;
  std::vector<std::string> pieces;
  std::size_t from = 0;
  while (true) {
    auto at = text.find(separator, from);
    if (at == std::string::npos) {
      pieces.push_back(text.substr(from));
      return pieces;
    }
    pieces.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
}

std::optional<std::string> nonEmptyText(const nlohmann::json& dictionary, const char* key) {
  // A JSON null or a value of another type reads as absent.
  auto text = platform::q_stringForKey(dictionary, key);
  // An empty value counts as absent, so it cannot wipe what the record already holds.
  if (!text || text->empty()) return std::nullopt;
  return text;
}

}  // namespace

// A new record's raw line is therefore two separators with nothing around them, and not absent.
QUserInputAddress::QUserInputAddress() { constructLine1Raw(); }

void QUserInputAddress::setBrazilStreetNumber(const std::string& number) {
  // An equal value also leaves the raw line alone, even one assigned directly, so methods that
  // need it joined call constructLine1Raw themselves.
  if (number == brazilStreetNumber_) return;
  brazilStreetNumber_ = number;
  constructLine1Raw();
}

void QUserInputAddress::setBrazilStreetName(const std::string& name) {
  if (name == brazilStreetName_) return;
  brazilStreetName_ = name;
  constructLine1Raw();
}

void QUserInputAddress::setBrazilStreetComplementary(const std::string& complement) {
  if (complement == brazilStreetComplementary_) return;
  brazilStreetComplementary_ = complement;
  constructLine1Raw();
}

void QUserInputAddress::constructLine1Raw() {
  line1Raw = brazilStreetNumber_ + kHouseAddressSeparator + brazilStreetName_ + kHouseAddressSeparator +
             brazilStreetComplementary_;
}

void QUserInputAddress::assignFromUserInputAddress(const QUserInputAddress& other) {
  assignQaddresss(other);
  brazilStreetNumber_ = other.brazilStreetNumber_;
  brazilStreetName_ = other.brazilStreetName_;
  brazilStreetComplementary_ = other.brazilStreetComplementary_;
  // The parts were written past their setters, so the raw line has to be joined here.
  constructLine1Raw();
}

void QUserInputAddress::assignfromAddress(const QAddress& address) {
  assignQaddresss(address);
  const std::string raw = line1Raw.value_or("");
  if (!raw.empty()) {
    auto pieces = splitAtSeparator(raw);
    // A raw line that is not a joined house address: the record keeps it as it is.
    if (pieces.size() < 2) return;
    setBrazilStreetNumber(pieces[0]);
    setBrazilStreetName(pieces[1]);
    if (pieces.size() == 3) setBrazilStreetComplementary(pieces[2]);
  }
  const std::string first = line1.value_or("");
  // Read after the raw line, so the first line's parts win where both are joined. A separator
  // found means at least two pieces, which makes the second index valid. The first line is then
  // left with the street name alone.
  if (first.find(kHouseAddressSeparator) != std::string::npos) {
    auto pieces = splitAtSeparator(first);
    setBrazilStreetNumber(pieces[0]);
    setBrazilStreetName(pieces[1]);
    line1 = pieces[1];
    if (pieces.size() == 3) setBrazilStreetComplementary(pieces[2]);
  }
  // Equal parts leave the setters idle: the raw line joins the parts whatever was copied.
  constructLine1Raw();
}

void QUserInputAddress::updateFromBrazilAutoCompletionResponse(const nlohmann::json& dictionary) {
  if (!dictionary.is_object() || dictionary.empty()) return;
  // The keys are independent: an answer with just a city changes the city and keeps everything
  // else as typed. The neighborhood goes into the second line.
  if (auto v = nonEmptyText(dictionary, "streetName")) setBrazilStreetName(*v);
  if (auto v = nonEmptyText(dictionary, "city")) city = *v;
  if (auto v = nonEmptyText(dictionary, "postalCode")) postalCode = *v;
  if (auto v = nonEmptyText(dictionary, "stateProvinceCode")) stateProvinceCode = *v;
  if (auto v = nonEmptyText(dictionary, "neighborhood")) line2 = *v;
  if (auto v = nonEmptyText(dictionary, "additionalLocation")) setBrazilStreetComplementary(*v);
  constructLine1Raw();
}

std::optional<std::string> QUserInputAddress::valueForKeyPath(const std::string& keyPath) const {
  if (keyPath == "firstName") return firstName;
  if (keyPath == "lastName") return lastName;
  if (keyPath == "line1") return line1;
  if (keyPath == "line1Raw") return line1Raw;
  if (keyPath == "line2") return line2;
  if (keyPath == "line3") return line3;
  if (keyPath == "city") return city;
  if (keyPath == "stateProvinceCode") return stateProvinceCode;
  if (keyPath == "postalCode") return postalCode;
  if (keyPath == "countryCode") return countryCode;
  if (keyPath == "phone") return phone;
  if (keyPath == "brazilStreetNumber") return brazilStreetNumber_;
  if (keyPath == "brazilStreetName") return brazilStreetName_;
  if (keyPath == "brazilStreetComplementary") return brazilStreetComplementary_;
  // To the caller, an unknown key path looks the same as a field without a value.
  return std::nullopt;
}

bool QUserInputAddress::setValueForKeyPath(const std::string& keyPath, const std::string& value) {
  std::optional<std::string>* field = nullptr;
  if (keyPath == "firstName") field = &firstName;
  if (keyPath == "lastName") field = &lastName;
  if (keyPath == "line1") field = &line1;
  if (keyPath == "line2") field = &line2;
  if (keyPath == "line3") field = &line3;
  if (keyPath == "city") field = &city;
  if (keyPath == "stateProvinceCode") field = &stateProvinceCode;
  if (keyPath == "postalCode") field = &postalCode;
  if (keyPath == "countryCode") field = &countryCode;
  if (keyPath == "phone") field = &phone;
  if (field) {
    *field = value;
    return true;
  }
  // The street parts go through their setters so that the raw line follows. line1Raw can be read
  // by key path but not written, being derived from them, and gives false here like an unknown
  // path.
  if (keyPath == "brazilStreetNumber")
    setBrazilStreetNumber(value);
  else if (keyPath == "brazilStreetName")
    setBrazilStreetName(value);
  else if (keyPath == "brazilStreetComplementary")
    setBrazilStreetComplementary(value);
  else
    return false;
  return true;
}

}  // namespace quor
