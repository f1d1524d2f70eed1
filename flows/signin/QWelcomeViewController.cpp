#include "flows/signin/QWelcomeViewController.h"

namespace quor {

QWelcomeViewController::QWelcomeViewController() { setTitle("Welcome"); }

}  // namespace quor
