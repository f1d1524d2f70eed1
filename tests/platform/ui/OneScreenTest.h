#pragma once

#include <memory>

#include "platform/ui/ViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {

// A key window showing one plain screen, with the driver to act on it.
class OneScreenTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    driver = std::make_unique<UIDriver>();
    screen = std::make_shared<ViewController>();
    driver->setRootViewController(screen);
  }

  std::unique_ptr<UIDriver> driver;
  std::shared_ptr<ViewController> screen;
};

}  // namespace quor::platform
