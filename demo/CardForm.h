#pragma once

#include <string>

namespace quor::demo {

class DemoRun;

// Types a card on the card screen the way a customer does, each field handing the focus on when
// it is full: number, expiry (MMYY), security code, then the nickname when one is given. Prints
// the complete form and checks that "Continue" is enabled.
void fillCardForm(DemoRun& run, const std::string& number, const std::string& expiry, const std::string& securityCode,
                  const std::string& nickname = "");

}  // namespace quor::demo
