/*
 * Fills the demo's card screen through the keyboard, relying on each field to pass on the focus.
 */
#include "demo/CardForm.h"

#include "demo/DemoRun.h"
#include "platform/ui/Button.h"

namespace quor::demo {

void fillCardForm(DemoRun& run, const std::string& number, const std::string& expiry, const std::string& securityCode,
                  const std::string& nickname) {
  run.ui().tap("cardNumberTextField");
  // The order must match the focus order on screen; an empty text is skipped and leaves the focus
  // where it is.
  for (const std::string* text : {&number, &expiry, &securityCode, &nickname}) {
    if (text->empty()) continue;
    run.ui().type(*text);
    // Gives the focus time to move before the next text is typed.
    run.settle(0.3);
  }
  run.print("card screen: the form complete (the security code shows as dots)");
  auto next = run.ui().findAs<platform::Button>("continueButton");
  // A missing button fails the check just as a disabled one does.
  run.expect(next && next->isEnabled(), "\"Continue\" enabled for the complete form");
}

}  // namespace quor::demo
