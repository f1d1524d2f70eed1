#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "flows/address/QBaseAddressViewController.h"
#include "platform/ui/testing/UIDriver.h"

namespace quor::testing {

// Types a complete United States address with the given first line, field by field through the
// driver, and lets the form settle.
inline void fillUSAddress(platform::UIDriver& driver, QBaseAddressViewController& form, const std::string& line1) {
  auto typeInto = [&](const std::shared_ptr<platform::View>& field, const std::string& text) {
    ASSERT_TRUE(driver.tap(field)) << field->layoutName();
    driver.type(text);
  };
  typeInto(form.firstNameTextField, "Robin");
  typeInto(form.lastNameTextField, "Meyer");
  typeInto(form.line1(), line1);
  typeInto(form.cityTextField, "Springfield");
  typeInto(form.stateTextField, "IL");
  typeInto(form.zipCodeTextField, "62704");
  typeInto(form.phoneNumberTextField, "2175550123");
  driver.advance(1);
}

}  // namespace quor::testing
