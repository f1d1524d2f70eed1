#pragma once

namespace quor {

// Class operations of the checkout-button manager. So far only the refresh of the express
// button exists, as an entry point; it gains its body with the express panel.
class QCheckoutButtonManager {
 public:
  static void updateExpressCheckoutButton();
};

}  // namespace quor
