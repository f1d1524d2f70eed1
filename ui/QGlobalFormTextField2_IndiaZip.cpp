#include "ui/QGlobalFormTextField2_IndiaZip.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/Utf16.h"
#include "services/GoogleAddressHelper.h"

namespace quor {

void QGlobalFormTextField2_IndiaZip::editingChanged() {
  QGlobalFormTextField2::editingChanged();
  if (currentCountry() != QCountryIN) return;
  if (platform::Utf16::length(textField()->storedText()) != static_cast<std::size_t>(kINZipCodeLength)) return;
  // The value is read here, on the main thread; only the lookup runs in the background.
  std::string pin = getAnswer();
  std::weak_ptr<QGlobalFormTextField2_IndiaZip> weak =
      std::static_pointer_cast<QGlobalFormTextField2_IndiaZip>(shared_from_this());
  platform::DispatchQueue::global().async([weak, pin] {
    auto state = GoogleAddressHelper::getIndiaStateFromZipCode(pin);
    if (!state || state->empty()) return;
    platform::DispatchQueue::main().async([weak, pin, name = *state] {
      auto self = weak.lock();
      // An answer for a code the customer has changed since is dropped: it would fill the state
      // of another code and move the focus from where the customer is typing.
      if (self && self->editingChangedBlock_ && self->getAnswer() == pin) self->editingChangedBlock_(name);
    });
  });
}

}  // namespace quor
