#include "flows/review/QAddressCardFormatter.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "flows/review/QCarouselAddressView.h"
#include "platform/base/AsciiText.h"
#include "records/QCountry.h"
#include "records/QDataModel.h"
#include "records/QLocaleManager.h"
#include "records/QuorPaymentInfo.h"
#include "text/QLocalizedString.h"

namespace quor {

namespace {

std::string lineText(const std::optional<std::string>& value) { return value.value_or(""); }

// The pieces that hold text, joined by `separator`: an empty piece leaves no doubled separator
// and no trailing one ("dublin, D02 X285", not "dublin, , D02 X285").
std::string joinedPieces(std::initializer_list<std::string> pieces, const std::string& separator) {
  std::string out;
  for (const auto& piece : pieces) {
    if (piece.empty()) continue;
    if (!out.empty()) out += separator;
    out += piece;
  }
  return out;
}

// A first line as the customer reads it: the house-address parts that a Brazilian or Polish
// line carries joined by "{SP}" shown with blanks (what is stored and sent keeps them).
std::string readableLine1(const std::string& line1) {
  std::string out;
  std::size_t at = 0;
  while (at <= line1.size()) {
    auto cut = line1.find("{SP}", at);
    const std::string part = line1.substr(at, cut == std::string::npos ? std::string::npos : cut - at);
    if (!part.empty()) out += (out.empty() ? "" : " ") + part;
    if (cut == std::string::npos) break;
    at = cut + 4;
  }
  return out;
}

std::optional<std::string> readableLine1(const std::optional<std::string>& line1) {
  if (!line1) return std::nullopt;
  return readableLine1(*line1);
}

// Line 1, line 2 and line 3, those with text, one blank between them.
std::string street(const QAddress& a) {
  return joinedPieces({readableLine1(lineText(a.line1)), lineText(a.line2), lineText(a.line3)}, " ");
}

// The parts of a house address joined by "{SP}": the second, a blank and the first.
std::string polishStreet(const std::string& line1) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (true) {
    auto cut = line1.find("{SP}", at);
    parts.push_back(line1.substr(at, cut == std::string::npos ? std::string::npos : cut - at));
    if (cut == std::string::npos) break;
    at = cut + 4;
  }
  return parts.size() >= 2 ? parts[1] + " " + parts[0] : parts[0];
}

// The country's name for the "does not deliver to" text: the supported-locale row, else the
// country table (India has no locale row), else the code as given.
std::string countryName(const std::optional<std::string>& code) {
  auto row = QCountry::foundByCountryShortName(code, QLocaleManager::sharedInstance()->qlocaleList());
  std::optional<std::string> name = row ? row->fullCountryName : std::nullopt;
  if (!name) name = QCountry::fullCountryNameForCode(code);
  if (!name) return lineText(code);
  return QLocalizedString::localizedStringForKey(*name);
}

}  // namespace

void QAddressCardFormatter::formatCarouselAddressView(const std::shared_ptr<QCarouselAddressView>& view,
                                                      const QAddress& address, bool asShipping) {
  if (!view) return;
  // An absent name part reads as empty rather than as a placeholder word.
  const std::string name = lineText(address.firstName) + " " + lineText(address.lastName);
  const std::string country = lineText(address.countryCode);
  const std::string city = lineText(address.city), state = lineText(address.stateProvinceCode),
                    postal = lineText(address.postalCode);
  std::optional<std::string> lines[4];
  lines[0] = name;
  if (country == "US" || country == "CA" || country == "AU") {
    lines[1] = street(address);
    lines[2] = joinedPieces({city, state, postal}, ", ");
    lines[3] = "";
  } else if (country == "PL") {
    lines[1] = polishStreet(lineText(address.line1));
    lines[2] = joinedPieces({postal, city}, ", ");
    lines[3] = "";
  } else if (country == "FR" || country == "ES") {
    lines[1] = readableLine1(address.line1);
    lines[2] = address.line2;
    lines[3] = joinedPieces({postal, city}, ", ");
  } else if (country == "GB" || country == "IN") {
    lines[1] = readableLine1(address.line1);
    lines[2] = address.line2;
    lines[3] = joinedPieces({city, postal}, ", ");
  } else if (country == "IE") {
    lines[1] = readableLine1(address.line1);
    lines[2] = address.line2;
    lines[3] = platform::asciiLower(state) == "dublin" ? joinedPieces({city, postal}, ", ")
                                                       : joinedPieces({city, state, postal}, ", ");
  } else {
    lines[1] = street(address);
    lines[2] = joinedPieces({city, state, postal}, ", ");
    lines[3] = "";
  }
  view->setLine1(lines[0]);
  view->setLine2(lines[1]);
  view->setLine3(lines[2]);
  view->setLine4(lines[3]);

  view->setShortErrorMessage(QLocalizedString::localizedStringForKey("Not Available"));
  auto info = QDataModel::sharedInstance()->paymentInfo();
  bool shippingRequired = info && info->isShippingAddressRequired();
  if (shippingRequired && asShipping) {
    if (!address.accepted)
      view->setErrorMessage(QLocalizedString::localizedStringForKey("This merchant does not deliver to") + " " +
                            countryName(address.countryCode));
  } else if (!asShipping && !address.billingAccepted) {
    view->setErrorMessage(QLocalizedString::localizedStringForKey("Billing address not supported by merchant"));
  }
}

}  // namespace quor
