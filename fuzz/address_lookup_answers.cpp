// Feeds arbitrary bytes to the readers of the map service's answers (autocomplete, place details,
// geocode) and of the postal-code (CEP) answer, and to the house-address splitting, as any
// service answer or stored address could reach them. Answers are read as the app reads them:
// with the service client's nesting limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "flows/address/QUserInputAddress.h"
#include "platform/base/Json.h"
#include "services/GoogleAddressHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  quor::GoogleAddressHelper::parseResponse(text);
  const auto answer = quor::platform::parseJsonText(text);
  if (!answer.is_discarded()) {
    quor::GoogleAddressHelper::addressFromDetails(answer);
    quor::GoogleAddressHelper::stateFromGeocode(answer);
    quor::QUserInputAddress record;
    record.updateFromBrazilAutoCompletionResponse(answer);
    if (const auto* addresses = quor::platform::q_memberForKey(answer, "addresses");
        addresses && addresses->is_array()) {
      for (const auto& entry : *addresses) record.updateFromBrazilAutoCompletionResponse(entry);
    }
  }
  // The same bytes as a stored first line: split back into its parts.
  quor::QAddress stored;
  stored.line1 = text;
  stored.line1Raw = text.substr(0, text.size() / 2);
  quor::QUserInputAddress record;
  record.assignfromAddress(stored);
  return 0;
}
