#pragma once

namespace quor {

// Makes the form fields known to layout files by their class names ("QGlobalFormTextField2",
// "QGlobalFormTextField", "QSATextField", "PasswordTextView", "QGlobalCTAButton"...). Once per
// process; the base screen calls it before any screen loads its layout.
void registerFormFieldClasses();

}  // namespace quor
