#include "flows/signin/QSignInViewController.h"

namespace quor {

QSignInViewController::QSignInViewController() { setTitle("Sign In"); }

}  // namespace quor
