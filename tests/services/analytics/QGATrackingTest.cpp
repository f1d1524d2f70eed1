/*
 * Checks what a reset keeps of the shared analytics state and that reporting calls leave that
 * state alone. Both tests reach it through sharedInstance(), set values, run the operation and
 * read the values back. After selfDestruct() the instance has to be fetched again, because the
 * pointer taken earlier still names the old object.
 */
#include "services/analytics/QGATracking.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

class QGATrackingTest : public testing::QuorTest {};

TEST_F(QGATrackingTest, SelfDestructKeepsOnlyTheEntryPointValues) {
  auto t = QGATracking::sharedInstance();
  t->setButtonType(3);
  t->setXoButtonType(QUOR_EXO);
  t->setGAFlow(2);
  t->setCurrentScreenForGATracking("Review");
  t->setLoginStatus(2);
  t->setLogintype(1);
  t->setCookie_policy_accepted(1);
  t->setCookie_banner_displayed(true);
  t->setDrop_nonessential_cookies(true);
  t->setCheckbox_acknowledgement_for_EU(2);
  t->setCheckbox_sanction_consent(1);
  t->setCorrelationIdForGA("corr");
  t->setRememberedUserName("a@b.c");

  QGATracking::selfDestruct();

  auto fresh = QGATracking::sharedInstance();
  EXPECT_NE(fresh, t);
  // Three values are carried into the new object and read back as 3, "EXO" and 2. The other values
  // set above must be back at absent, 0 or false.
  EXPECT_EQ(fresh->buttonType(), 3);
  EXPECT_EQ(fresh->xoButtonType(), std::optional<std::string>("EXO"));
  EXPECT_EQ(fresh->GAFlow(), 2);
  EXPECT_FALSE(fresh->currentScreenForGATracking());
  EXPECT_FALSE(fresh->correlationIdForGA());
  EXPECT_FALSE(fresh->rememberedUserName());
  EXPECT_EQ(fresh->loginStatus(), 0);
  EXPECT_EQ(fresh->logintype(), 0);
  EXPECT_EQ(fresh->cookie_policy_accepted(), 0);
  EXPECT_FALSE(fresh->cookie_banner_displayed());
  EXPECT_FALSE(fresh->drop_nonessential_cookies());
  EXPECT_EQ(fresh->checkbox_acknowledgement_for_EU(), 0);
  EXPECT_EQ(fresh->checkbox_sanction_consent(), 0);
}

TEST_F(QGATrackingTest, ReportingOperationsChangeNothing) {
  auto t = QGATracking::sharedInstance();
  t->setCurrentScreenForGATracking("SignIn");
  t->setButtonType(1);
  t->initializeGA();
  t->loadScreenWithEvent("e", std::nullopt, "a", "l", "s", std::nullopt, "p", 7, std::nullopt, "n", "m", "seg", "port",
                         "site", "pl", "pid", "flow");
  // No argument of these calls may reach the stored state: the button type stays 1 although 4 is
  // passed here.
  t->buttonClickwithLabel(std::nullopt, "c", "a", "l", 4, 1, true);
  t->errorOccuredonScreen("s", "c", "a", "l", "t", "m", "st", "id");
  t->abondonmentwithEvent("e", "c", "a", "l", "el", 2, "s");
  t->compoundButtonClickwithLabel("b", "c", "a", "l", 1, true, false);
  t->stopGATRACKING();
  EXPECT_EQ(t->currentScreenForGATracking(), std::optional<std::string>("SignIn"));
  EXPECT_EQ(t->buttonType(), 1);
  // An error and several labels were reported above, yet the stored fields with similar names stay
  // unset.
  EXPECT_FALSE(t->errorOccuredOnScreen());
  EXPECT_FALSE(t->event_label());
}

}  // namespace
}  // namespace quor
