#include "flows/signin/QSignUpViewController.h"

#include "core/QSDKManager.h"
#include "platform/base/Clock.h"

namespace quor {

QSignUpViewController::QSignUpViewController() { setTitle("Sign Up"); }

void QSignUpViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  QSDKManager::sharedInstance()->setTimeOfSignUpScreenLoad(platform::Clock::current().wallTime());
}

}  // namespace quor
