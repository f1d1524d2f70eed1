/*
 * Checks that an uncaught exception becomes a record of name, reason and call stack and reaches
 * the installed handler. One case takes the simulated route, one describes exceptions directly,
 * and one lets a worker thread really bring down a child process. The handler is shared state: a
 * later installation replaces the earlier one, and the first case needs none to be installed when
 * it starts.
 */
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "platform/base/ExceptionCapture.h"
#include "platform/base/NamedException.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

class ExceptionCaptureTest : public testing::QuorTest {};

TEST_F(ExceptionCaptureTest, SimulatedExceptionReachesTheLastInstalledHandler) {
  EXPECT_FALSE(ExceptionCapture::simulateUncaughtException("Boom", "no handler yet"));
  std::vector<UncaughtException> first, second;
  ExceptionCapture::setUncaughtExceptionHandler([&](const UncaughtException& e) { first.push_back(e); });
  ExceptionCapture::setUncaughtExceptionHandler([&](const UncaughtException& e) { second.push_back(e); });
  EXPECT_TRUE(ExceptionCapture::simulateUncaughtException("NSInvalidArgumentException", "bad argument"));
  EXPECT_TRUE(first.empty());
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].name, "NSInvalidArgumentException");
  EXPECT_EQ(second[0].reason, "bad argument");
  EXPECT_FALSE(second[0].callStackReturnAddresses.empty());
  EXPECT_EQ(second[0].callStackSymbols.size(), second[0].callStackReturnAddresses.size());
}

TEST_F(ExceptionCaptureTest, OtherExceptionsAreNamedByTheirType) {
  auto info = ExceptionCapture::describe(std::make_exception_ptr(std::out_of_range("index 7")));
  EXPECT_EQ(info.name, "std::out_of_range");
  EXPECT_EQ(info.reason, "index 7");
  // A thrown int has no what() text and gets the fallback name.
  EXPECT_EQ(ExceptionCapture::describe(std::make_exception_ptr(42)).name, "UnknownException");
}

TEST_F(ExceptionCaptureTest, ARealUncaughtExceptionRunsTheHandlerBeforeTheProcessEnds) {
  // This style runs the test binary afresh for the child instead of continuing in a bare fork,
  // which matters once threads are in use.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ExceptionCapture::setUncaughtExceptionHandler([](const UncaughtException& e) {
          // EXPECT_DEATH matches its pattern against the child's stderr, so the handler has to
          // print there.
          std::fprintf(stderr, "captured %s: %s\n", e.name.c_str(), e.reason.c_str());
        });
        std::thread([] { throw NamedException("QuorTestCrash", "from a worker"); }).join();
      },
      "captured QuorTestCrash: from a worker");
}

}  // namespace
}  // namespace quor::platform
