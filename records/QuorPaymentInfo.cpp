/*
 * Normalises the list and data-level values of a payment as they are stored, so that readers need
 * not repeat it. The constructor goes through the brand setter, which makes a new payment start
 * with the default brands.
 */
#include "records/QuorPaymentInfo.h"

#include "text/UnicodeText.h"

namespace quor {

QuorPaymentInfo::QuorPaymentInfo() { setAcceptedPaymentTypesAndBrands(std::vector<std::string>{}); }

const std::vector<std::string>& QuorPaymentInfo::defaultPaymentTypesAndBrands() {
  static const std::vector<std::string> brands{"Quor", "MasterCard", "Amex", "Discover", "Orbelin", "ELO"};
  return brands;
}

void QuorPaymentInfo::setAcceptedPaymentTypesAndBrands(const TextList& v) {
  if (v && !v->empty()) {
    acceptedPaymentTypesAndBrands_ = v;
  } else {
    acceptedPaymentTypesAndBrands_ = defaultPaymentTypesAndBrands();
  }
}

// Absent stays absent, which clears an earlier level; "none" is stored as "NONE".
void QuorPaymentInfo::setDatalevel(const Text& v) { datalevel_ = v ? Text(UnicodeText::upperCased(*v)) : std::nullopt; }

std::vector<std::string> QuorPaymentInfo::capitalizedArray(const TextList& list) {
  std::vector<std::string> out;
  if (!list) return out;
  out.reserve(list->size());
  for (const auto& s : *list) out.push_back(UnicodeText::upperCased(s));
  return out;
}

}  // namespace quor
