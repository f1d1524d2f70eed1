// Feeds arbitrary JSON to the readers of the wallet records and the merchant configuration,
// as any service answer could reach them, and checks that reading never fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzEnvironment.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "records/QAddress.h"
#include "records/QBillingAddress.h"
#include "records/QCardArt.h"
#include "records/QIntent.h"
#include "records/QMerchantConfig.h"
#include "records/QPaymentInstrument.h"
#include "records/QSuggestedShippingAddress.h"
#include "services/QAddressManager.h"
#include "services/QImageFetcher.h"
#include "services/QPaymentInstrumentManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = [] {
    quor::fuzzing::prepareOfflineProcess();
    // Never download: the logo address in the input goes nowhere.
    quor::QImageFetcher::setTransportForTests([](const std::string&, quor::QImageFetcher::Completion done) {
      done(nullptr, std::string(), quor::platform::Error("NSURLErrorDomain", -1004));
    });
    return true;
  }();
  (void)prepared;
  const auto answer = quor::platform::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (answer.is_discarded()) return 0;

  quor::QAddress address;
  address.readFromJSONDictionary(answer);
  quor::QAddress other;
  other.frameUserEnteredAddressObject(answer.is_object() && answer.contains("address") ? answer["address"] : answer);
  address.isEqualTo(other);
  address.copyWithZone();
  quor::QSuggestedShippingAddress suggestion;
  suggestion.readFromJSONDictionary(answer);
  quor::QBillingAddress billing;
  billing.readFromJSONDictionary(answer);
  quor::QCardArt art;
  art.readFromJSONDictionary(answer);

  quor::QPaymentInstrument card;
  card.readFromJSONDictionary(answer);
  if (!card.billingAddress) std::abort();
  card.visibleCardInfoChangedFrom(card);

  auto config = quor::QMerchantConfig::sharedInstance();
  config->readFromJSONDictionary(answer);
  config->updateFromDictionary(answer);
  config->readyToShowWelcomePage();

  quor::QIntent intent;
  intent.readFromJSONDictionary(answer);
  intent.readFromJSONDictionary(answer);  // a second answer of the same checkout
  const auto cards = quor::QPaymentInstrumentManager::sharedInstance();
  if (!cards->paymentInstruments().empty() && !cards->selectedPaymentInstrument()) std::abort();
  // What the readers posted runs now, then every state goes.
  quor::platform::RunLoop::main().drain();
  quor::QPaymentInstrumentManager::selfDestruct();
  quor::QAddressManager::selfDestruct();
  return 0;
}
