// Feeds arbitrary bytes as a set-intent or update answer: through the JSON response parser, as
// the REST client hands the answer over, then through the intent's readers and ladders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/FuzzEnvironment.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/http/JSONResponseSerializer.h"
#include "records/QIntent.h"
#include "records/QMerchantConfig.h"
#include "services/QAddressManager.h"
#include "services/QImageFetcher.h"
#include "services/QIntentManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/QReply.h"

using namespace quor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = [] {
    fuzzing::prepareOfflineProcess();
    // Never download: a logo address in the input goes nowhere.
    QImageFetcher::setTransportForTests([](const std::string&, QImageFetcher::Completion done) {
      done(nullptr, std::string(), platform::Error("NSURLErrorDomain", -1004));
    });
    return true;
  }();
  (void)prepared;
  if (size == 0) return 0;
  static const long kStatuses[] = {200, 204, 400, 401, 403, 404, 500, 503};
  const long status = kStatuses[data[0] & 7];
  platform::HTTPHeaderFields headers{{"Content-Type", "application/json"}};
  const platform::HTTPURLResponse response("https://api.example/intent", status, headers);
  std::optional<platform::Error> error;
  const auto body = platform::JSONResponseSerializer::serializer()->responseObjectForResponse(
      response, std::string(reinterpret_cast<const char*>(data) + 1, size - 1), &error);
  const nlohmann::json& answer = reply::json(body);

  QIntentManager::updateIntentAfter3DSFailureCode(error ? error->code() : 0, status, answer);
  QIntent intent;
  intent.readFromJSONDictionary(answer);
  intent.readFromJSONDictionary(answer);  // the update answer of the same checkout
  if (const auto* config = platform::q_memberForKey(answer, "merchantConfig")) {
    if (config->is_object()) QMerchantConfig::sharedInstance()->updateFromDictionary(*config);
  }
  const auto cards = QPaymentInstrumentManager::sharedInstance();
  if (!cards->paymentInstruments().empty() && !cards->selectedPaymentInstrument()) std::abort();
  platform::RunLoop::main().drain();
  QPaymentInstrumentManager::selfDestruct();
  QAddressManager::selfDestruct();
  QIntentManager::selfDestruct();
  return 0;
}
