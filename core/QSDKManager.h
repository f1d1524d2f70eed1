#pragma once

#include <memory>

namespace quor {

// The session manager. Only what the persisted-values store needs exists so far: whether a
// session manager has been created. The session controller proper grows here.
class QSDKManager {
 public:
  static std::shared_ptr<QSDKManager> sharedInstance();
  // The current session manager, without creating one.
  static std::shared_ptr<QSDKManager> existingInstance();
};

}  // namespace quor
