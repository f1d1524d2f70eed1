/*
 * Answers questions about the merchant key and the device from the shared data model and the
 * current device, reading both afresh on each call and keeping nothing.
 */
#include "records/QSessionController.h"

#include "platform/base/Device.h"
#include "records/QDataModel.h"

namespace quor {

std::optional<std::string> QSessionController::getMerchantAPIKey() {
  auto paymentInfo = QDataModel::sharedInstance()->paymentInfo();
  auto merchantInfo = paymentInfo ? paymentInfo->merchantInfo() : nullptr;
  return merchantInfo ? merchantInfo->merchantAPIKey : std::nullopt;
}

bool QSessionController::isIPad() { return platform::Device::current().idiom == platform::InterfaceIdiom::Pad; }

// The match is exact, so a scale of 3.0 answers false.
bool QSessionController::isRetina() { return platform::Device::current().scale == 2.0; }

// A pad gets the fixed 375 by 568 whatever its screen measures.
double QSessionController::sdkWindowWidth() { return isIPad() ? 375 : platform::Device::current().screenSize.width; }

double QSessionController::sdkWindowHeight() { return isIPad() ? 568 : platform::Device::current().screenSize.height; }

}  // namespace quor
