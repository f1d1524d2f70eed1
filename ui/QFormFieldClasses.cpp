/*
 * Ties each form field class to the string that layout files use for it, in a single pass guarded
 * by a once flag. Callers may repeat the call freely, since later ones find the flag set and do
 * nothing.
 */
#include "ui/QFormFieldClasses.h"

#include <mutex>

#include "platform/ui/ViewClassRegistry.h"
#include "ui/PasswordTextView.h"
#include "ui/QContactBookKeyboardBar.h"
#include "ui/QGlobalFormSuggestionView.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QGlobalFormTextField2ForSuggestions.h"
#include "ui/QGlobalFormTextField2_IndiaZip.h"
#include "ui/QGlobalFormTextField2_LearnMore.h"
#include "ui/QGlobalFormTextFieldSuggested.h"
#include "ui/QGlobalFormTextField_GA.h"
#include "ui/QSATextField.h"

namespace quor {

void registerFormFieldClasses() {
  static std::once_flag once;
  // Threads that arrive during the first run wait for it to end, so each caller returns with the
  // full set registered. If the lambda threw, the flag would stay unset and the next call would
  // start over.
  std::call_once(once, [] {
    using platform::ViewClassRegistry;
    // The string is what layouts refer to, so renaming a class in C++ must not change it unless
    // the layouts change too.
    ViewClassRegistry::registerClass<QGlobalFormTextField2>("QGlobalFormTextField2");
    ViewClassRegistry::registerClass<QGlobalFormTextField_GA>("QGlobalFormTextField_GA");
    ViewClassRegistry::registerClass<QGlobalFormTextField2_LearnMore>("QGlobalFormTextField2_LearnMore");
    ViewClassRegistry::registerClass<QGlobalFormTextField2_IndiaZip>("QGlobalFormTextField2_IndiaZip");
    ViewClassRegistry::registerClass<QGlobalFormTextField>("QGlobalFormTextField");
    ViewClassRegistry::registerClass<QCustomMenuTextField>("QCustomMenuTextField");
    ViewClassRegistry::registerClass<QTextField>("QTextField");
    ViewClassRegistry::registerClass<QSATextField>("QSATextField");
    ViewClassRegistry::registerClass<PasswordTextView>("PasswordTextView");
    ViewClassRegistry::registerClass<QContactBookKeyboardBar>("QContactBookKeyboardBar");
    ViewClassRegistry::registerClass<QGlobalFormTextField2ForSuggestions>("QGlobalFormTextField2ForSuggestions");
    ViewClassRegistry::registerClass<QGlobalFormSuggestionView>("QGlobalFormSuggestionView");
    ViewClassRegistry::registerClass<QGlobalFormTextFieldSuggested>("QGlobalFormTextFieldSuggested");
  });
}

}  // namespace quor
