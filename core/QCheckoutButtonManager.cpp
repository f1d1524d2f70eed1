#include "core/QCheckoutButtonManager.h"

namespace quor {

void QCheckoutButtonManager::updateExpressCheckoutButton() {}

}  // namespace quor
