/*
 * Checks that an Observable<bool> reports the old and the new value on assignment and on set, even
 * when they are equal, and falls silent once the observer is removed by its token.
 */
#include <string>
#include <vector>

#include "platform/ui/Observable.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

TEST(ObservableTest, EveryAssignmentTellsOldAndNewEvenWhenEqual) {
  Observable<bool> verified(false);
  std::vector<std::string> seen;
  int token = 0;
  verified.addObserver(
      &token, [&](const bool& o, const bool& n) { seen.push_back(std::to_string(o) + "->" + std::to_string(n)); });
  verified = true;
  verified = true;
  verified.set(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"0->1", "1->1", "1->0"}));
  verified.removeObserver(&token);
  verified = true;
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(verified.get());
}

}  // namespace
}  // namespace quor::platform
