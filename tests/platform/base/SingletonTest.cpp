/*
 * Checks that a slot runs its maker only while it holds nothing, and that the reset shared by all
 * slots empties it or, where a hook was given, runs the hook instead.
 */
#include <gtest/gtest.h>

#include "platform/base/Singleton.h"

namespace quor::platform {
namespace {

struct Thing {
  int state = 0;
};

TEST(SingletonSlotTest, MadeOnceDroppedByResetAndByTheTestReset) {
  static SingletonSlot<Thing> slot("SingletonSlotTest dropping");
  int made = 0;
  auto make = [&] {
    ++made;
    return std::make_shared<Thing>();
  };
  bool created = false;
  auto first = slot.get(make, &created);
  EXPECT_TRUE(created);
  EXPECT_EQ(slot.get(make, &created), first);
  EXPECT_FALSE(created);
  EXPECT_EQ(slot.current(), first);

  slot.reset();
  EXPECT_FALSE(slot.current());
  EXPECT_NE(slot.get(make), first);

  resetAllForTests();
  EXPECT_FALSE(slot.current());
  // The maker ran for the first get and for the get after reset; the second get reused the held
  // object.
  EXPECT_EQ(made, 2);
}

TEST(SingletonSlotTest, AResetHookReplacesTheDrop) {
  static SingletonSlot<Thing> slot("SingletonSlotTest keeping", [](auto& s) {
    if (auto current = s.current()) current->state = 0;
  });
  auto thing = slot.get([] { return std::make_shared<Thing>(); });
  thing->state = 5;
  resetAllForTests();
  EXPECT_EQ(slot.current(), thing);
  EXPECT_EQ(thing->state, 0);

  auto fresh = std::make_shared<Thing>();
  // exchange hands back the object it displaces.
  EXPECT_EQ(slot.exchange(fresh), thing);
  EXPECT_EQ(slot.current(), fresh);
}

}  // namespace
}  // namespace quor::platform
