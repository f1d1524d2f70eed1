/*
 * Starts GoogleTest, installs the shared test environment, then runs the registered tests.
 */
#include <gtest/gtest.h>

#include "tests/support/QuorTest.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  quor::testing::installTestEnvironment();
  return RUN_ALL_TESTS();
}
