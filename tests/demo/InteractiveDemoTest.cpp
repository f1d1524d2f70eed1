// The interactive demo driven through its input as a newcomer would type, to every family of the
// checkout's screens, on the virtual clock. Each case checks the screen printed after a command
// as the customer sees it.
#include <algorithm>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/Interactive.h"
#include "platform/base/Clock.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/Settings.h"
#include "sandbox/lib/Sandbox.h"
#include "tests/support/QuorTest.h"

namespace quor::demo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A command, or one made when its turn comes from what the demo has shown so far (a code the
// sandbox has just e-mailed).
using Line = std::variant<std::string, std::function<std::string(DemoRun&)>>;

// Standard input that hands the demo one line at a time.
class LineInput : public std::streambuf {
 public:
  LineInput(std::vector<Line> lines, DemoRun& run) : lines_(std::move(lines)), run_(run) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (next_ == lines_.size()) return traits_type::eof();
    const Line& line = lines_[next_++];
    current_ = std::holds_alternative<std::string>(line) ? std::get<std::string>(line)
                                                         : std::get<std::function<std::string(DemoRun&)>>(line)(run_);
    current_ += '\n';
    setg(current_.data(), current_.data(), current_.data() + current_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::vector<Line> lines_;
  DemoRun& run_;
  std::size_t next_ = 0;
  std::string current_;
};

class InteractiveDemoTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    ASSERT_TRUE(sandbox.start());
  }
  void TearDown() override {
    QuorTest::TearDown();
    sandbox.releaseDelayed();
    sandbox.stop();
  }

  // Runs the demo on the lines (after the `kept` settings commands); answers everything it
  // printed.
  std::string drive(std::vector<Line> lines, const std::vector<std::string>& kept = {}) {
    ::testing::internal::CaptureStdout();
    {
      DemoRun run(sandbox, /*virtualTime=*/true);
      LineInput buffer(std::move(lines), run);
      std::istream in(&buffer);
      status = runInteractive(run, in, kept);
    }
    return ::testing::internal::GetCapturedStdout();
  }

  // What the demo printed for the n-th time (from 1) it was given `command`: its notes, the
  // messages the sandbox sent, and the screen headed with the command, up to the next prompt.
  static std::string after(const std::string& printed, const std::string& command, int nth = 1) {
    const std::string heading = "\n--- " + command + "\n";
    std::size_t at = std::string::npos;
    for (int i = 0, from = 0; i < nth; ++i, from = static_cast<int>(at) + 1) {
      at = printed.find(heading, static_cast<std::size_t>(from));
      if (at == std::string::npos) return "(no screen after \"" + command + "\")";
    }
    const auto prompt = printed.rfind("> ", at);
    const auto start = prompt == std::string::npos ? at : prompt;
    const auto end = printed.find("\n> ", at + 1);
    return printed.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }

  // The code in the last message the sandbox sent to `to`.
  static std::function<std::string(DemoRun&)> typeCodeSentTo(const std::string& to) {
    return [to](DemoRun& run) { return "type " + run.lastCodeSentTo(to); };
  }

  sandbox::Sandbox sandbox;
  int status = -1;
};

// The README's walkthrough, line for line, ends with a paid order.
TEST_F(InteractiveDemoTest, TheReadmeWalkthroughEndsWithAPaidOrder) {
  std::ifstream readme(QUOR_DEMO_README);
  ASSERT_TRUE(readme) << QUOR_DEMO_README;
  std::vector<Line> lines;
  bool inWalkthrough = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("## Walkthrough", 0) == 0) {
      inWalkthrough = true;
    } else if (inWalkthrough && line.rfind("    ", 0) == 0) {
      lines.emplace_back(line.substr(4));
    } else if (inWalkthrough && !lines.empty()) {
      break;
    }
  }
  ASSERT_EQ(lines.size(), 5u) << "the walkthrough is five lines";
  const std::string printed = drive(lines);
  EXPECT_THAT(printed, HasSubstr("returning.customer@example.com  a returning customer")) << "the banner's accounts";
  EXPECT_THAT(after(printed, "open"), HasSubstr("New to Quor Riduvori?"));
  EXPECT_THAT(after(printed, "tap Sign In"), HasSubstr("Sign In to Quor Riduvori"));
  EXPECT_THAT(after(printed, "enter Sandbox1!"), HasSubstr("[Everyday Quor (x-1111), Expires 12/30]"));
  const std::string paid = after(printed, "tap Continue");
  EXPECT_THAT(paid, HasSubstr("Merchant: payment confirmed for order DEMO-0001"));
  EXPECT_THAT(paid, HasSubstr("Thank you! Order DEMO-0001 is paid with the card ending 1111."));
}

// Sign-up, a legal page, sign-in, review, the card screen, a new shipping address with the
// service's suggestions, and the payment; texts tapped by what they show, in any case.
TEST_F(InteractiveDemoTest, AReturningCustomerReachesEveryScreenOfTheirCheckout) {
  const std::string printed = drive({
      "merchant shipping on",
      "open",
      "tap terms",
      "back",
      "tap   SIGN in ",
      "link on this device",
      "tap Close",
      "tap Email or Mobile number",
      "enter returning.customer@example.com",
      "enter Sandbox1!",
      "tap +",
      "tap +",
      "back",
      "tap + #2",
      "tap + #2",
      "tap First Name",
      "type Robin",
      "tap Last Name",
      "type Meyer",
      "tap Street Address",
      "type 500 Oak Street",
      "tap City",
      "type Springfield",
      "tap State",
      "type IL",
      "type 62704",
      "type 2175550123",
      "tap Continue",
      "tap Use this Address",
      "tap Continue",
  });
  EXPECT_THAT(after(printed, "open"), HasSubstr("[ Continue as New Customer ] (disabled)"));
  EXPECT_THAT(after(printed, "tap terms"), HasSubstr("page: Terms of Service"));
  EXPECT_THAT(after(printed, "tap   SIGN in "), HasSubstr("Email or Mobile number: [____]  ◀ typing here"));
  EXPECT_THAT(after(printed, "link on this device"), HasSubstr("Personalize your experience with Quor Riduvori"));
  const std::string review = after(printed, "enter Sandbox1!");
  EXPECT_THAT(review, HasSubstr("Ship to"));
  EXPECT_THAT(review, Not(HasSubstr("FOR TESTING PURPOSES ONLY  ")));
  EXPECT_THAT(after(printed, "tap +", 2), HasSubstr("Card Number: [____]"));
  EXPECT_THAT(after(printed, "tap + #2", 2), HasSubstr("Add Your Shipping Address"));
  EXPECT_THAT(after(printed, "type 62704"), HasSubstr("ZIP Code: [62704]"));
  EXPECT_THAT(after(printed, "tap Continue"), HasSubstr("Recommended Addresses"));
  EXPECT_THAT(after(printed, "tap Use this Address"), HasSubstr("500 Oak St"));
  EXPECT_THAT(after(printed, "tap Continue", 2), HasSubstr("Thank you! Order DEMO-0001 is paid"));
}

// Sign-up, the country wheel, the card, its billing address, create account and the review with
// its banner; a merchant error when the shop's amount is wrong.
TEST_F(InteractiveDemoTest, ANewCustomerEnrolsAndTheShopsErrorsShow) {
  const std::string printed = drive({
      "merchant amount -1",
      "open",
      "merchant amount 42.50",
      "open",
      "tap Email address",
      "type ana.new@example.com",
      "tap First Name",
      "type Ana",
      "tap Last Name",
      "type Lima",
      "tap United States",
      "pick Canada",
      "pick United States",
      "tap Continue as New Customer",
      "tap Privacy",
      "back",
      "scroll",
      "type 555555555555444",
      "delete",
      "type 44",
      "return",
      "type 0832",
      "type 123",
      "tap Continue",
      "tap Terms",
      "back",
      "tap Street Address",
      "type 12 Oak Avenue",
      "tap City",
      "type Springfield",
      "tap State",
      "type IL",
      "type 62704",
      "type 2175550123",
      "tap Continue",
      "type Fresh1!x",
      "tap Create Password",
  });
  EXPECT_THAT(after(printed, "open"), HasSubstr("Merchant: checkout failed (506)"));
  EXPECT_THAT(after(printed, "open"), HasSubstr("The checkout could not go on (error 506)"));
  EXPECT_THAT(after(printed, "pick Canada"), HasSubstr("wheel: [Canada]"));
  EXPECT_THAT(after(printed, "tap Continue as New Customer"), HasSubstr("Add Your Card"));
  EXPECT_THAT(after(printed, "tap Privacy"), HasSubstr("page: Privacy Policy")) << "the footer under the card form";
  const std::string scrolled = after(printed, "scroll");
  EXPECT_THAT(scrolled, HasSubstr("scrolled past"));
  EXPECT_THAT(scrolled, Not(HasSubstr("(Optional): [____]  ◀ typing here"))) << "a scroll focuses nothing";
  const std::string deleted = after(printed, "delete");
  EXPECT_THAT(deleted, HasSubstr("Card Number: [5555 5555 5555 44]"));
  EXPECT_THAT(deleted, Not(HasSubstr("No field"))) << "the card number formats its text itself";
  EXPECT_THAT(after(printed, "return"), HasSubstr("The number pad has no return key"));
  EXPECT_THAT(after(printed, "type 123"), HasSubstr("Security Code: [•••]"));
  EXPECT_THAT(after(printed, "tap Continue"), HasSubstr("Add Your Billing Address"));
  EXPECT_THAT(after(printed, "tap Terms"), HasSubstr("page: Terms of Service")) << "the footer under the form";
  EXPECT_THAT(after(printed, "tap Continue", 2), HasSubstr("Create Password: [____]"));
  const std::string review = after(printed, "tap Create Password");
  EXPECT_THAT(review, HasSubstr("Your Quor Riduvori account was created!"));
  EXPECT_THAT(review, HasSubstr("[MasterCard (x-4444), Expires 08/32]"));
}

// The step-up options and the security questions; the checkout closed by the customer.
TEST_F(InteractiveDemoTest, AChallengedCustomerAnswersTheSecurityQuestions) {
  const std::string printed = drive({
      "open",
      "tap Sign In",
      "enter questions.customer@example.com",
      "enter Sandbox1!",
      "tap Confirm Account Details",
      "type Rex",
      "tap Oslo",
      "tap Continue",
      "close",
      "tap OK",
  });
  EXPECT_THAT(after(printed, "enter Sandbox1!"), HasSubstr("Let's confirm your identity"));
  EXPECT_THAT(after(printed, "tap Confirm Account Details"), HasSubstr("Name of your first pet?"));
  EXPECT_THAT(after(printed, "tap Oslo"), HasSubstr("Oslo  ✓"));
  EXPECT_THAT(after(printed, "tap Continue"), HasSubstr("[Everyday Quor (x-1111), Expires 12/30]"));
  EXPECT_THAT(after(printed, "close"), HasSubstr("Are you sure you want to cancel the payment and go back?"));
  EXPECT_THAT(after(printed, "tap OK"), HasSubstr("The checkout was cancelled"));
}

// The code the sandbox e-mails, and the lock-out after three wrong codes.
TEST_F(InteractiveDemoTest, ThreeWrongCodesLockTheAccountOut) {
  const std::string printed = drive({
      "open",
      "tap Sign In",
      "enter code.customer@example.com",
      "enter Sandbox1!",
      "tap Receive a Verification Code",
      "tap Continue",
      "type 111111",
      "tap Submit",
      "type 222222",
      "tap Submit",
      "type 333333",
      "tap Submit",
  });
  const std::string code = after(printed, "tap Continue");
  EXPECT_THAT(code, HasSubstr("sandbox e-mail to code.customer@example.com: Your Quor Riduvori verification code is"));
  EXPECT_THAT(code, HasSubstr("Enter Code: [____]"));
  EXPECT_THAT(after(printed, "tap Submit"), HasSubstr("doesn't match what we sent"));
  EXPECT_THAT(after(printed, "tap Submit", 3), HasSubstr("we've temporarily locked your account"));
}

// "Forgot Password?": the e-mail address, the code the sandbox e-mails, a new password, review.
TEST_F(InteractiveDemoTest, AForgottenPasswordIsResetWithTheCodeTheSandboxSends) {
  const std::string printed = drive({
      "open",
      "tap Sign In",
      "tap Forgot Password?",
      "tap Email Address",
      "type returning.customer@example.com",
      "tap Send Code",
      "tap Enter Code",
      typeCodeSentTo("returning.customer@example.com"),
      "tap Submit",
      "type Renewed7!",
      "tap Create Password",
      "outbox",
  });
  EXPECT_THAT(after(printed, "tap Forgot Password?"), HasSubstr("Forgot Your Password?"));
  const std::string sent = after(printed, "tap Send Code");
  EXPECT_THAT(sent, HasSubstr("sandbox e-mail to returning.customer@example.com: Your Quor Riduvori code to reset"));
  EXPECT_THAT(sent, HasSubstr("Enter Password Reset Code"));
  EXPECT_THAT(after(printed, "tap Submit"), HasSubstr("Create Your New Password"));
  EXPECT_THAT(after(printed, "tap Create Password"), HasSubstr("[Everyday Quor (x-1111), Expires 12/30]"));
}

// A shop that asks for 3-D Secure and pays on review, then the express panel for the customer
// remembered by that checkout; updated terms for another account.
TEST_F(InteractiveDemoTest, ThreeDSecureTheExpressPanelAndUpdatedTermsCanBeReached) {
  const std::string printed = drive({
      "merchant 3ds on",
      "merchant review pay",
      "open",
      "tap Sign In",
      "enter returning.customer@example.com",
      "enter Sandbox1!",
      "tap Pay",
      "tap code",
      typeCodeSentTo("the card holder's phone"),
      "tap Submit",
      "merchant 3ds off",
      "merchant express on",
      "screen",
      "tap your card",
      "type Sandbox1!",
      "return",
  });
  EXPECT_THAT(after(printed, "enter Sandbox1!"), HasSubstr("[ Pay ]"));
  const std::string issuer = after(printed, "tap Pay");
  EXPECT_THAT(issuer, HasSubstr("sandbox text message to the card holder's phone: Your code to confirm the purchase"));
  EXPECT_THAT(issuer, HasSubstr("page: Verify your purchase"));
  EXPECT_THAT(after(printed, "tap code"), HasSubstr("code: [____]  ◀ typing here"));
  EXPECT_THAT(after(printed, "tap Submit"), HasSubstr("Thank you! Order DEMO-0001 is paid"));
  EXPECT_THAT(after(printed, "screen"), HasSubstr("[ ▭ your card › ]"));
  EXPECT_THAT(after(printed, "tap your card"), HasSubstr("Password: [____]  ◀ typing here"));
  EXPECT_THAT(after(printed, "return"), HasSubstr("[Everyday Quor (x-1111), Expires 12/30]"));
}

// The express panel on the shop's screen before the customer is remembered: after a checkout
// from the shop's button remembers them, the panel's card opens onto the password field.
TEST_F(InteractiveDemoTest, ThePanelOnScreenBeforeACheckoutAsksForThePasswordAfterIt) {
  const std::string printed = drive({
      "merchant express on",
      "open",
      "tap Sign In",
      "enter returning.customer@example.com",
      "enter Sandbox1!",
      "tap Continue",
      "tap your card",
      "enter Sandbox1!",
  });
  EXPECT_THAT(after(printed, "tap Continue"), HasSubstr("Thank you! Order DEMO-0001 is paid"));
  EXPECT_THAT(after(printed, "tap your card"), HasSubstr("Password: [____]  ◀ typing here"));
  EXPECT_THAT(after(printed, "enter Sandbox1!", 2), HasSubstr("[Everyday Quor (x-1111), Expires 12/30]"));
}

TEST_F(InteractiveDemoTest, UpdatedTermsCanBeReached) {
  const std::string printed = drive({
      "open",
      "tap Sign In",
      "enter terms.customer@example.com",
      "enter Sandbox1!",
      "tap Agree and Continue",
  });
  EXPECT_THAT(after(printed, "enter Sandbox1!"), HasSubstr("We have updated our Terms and Conditions"));
  EXPECT_THAT(after(printed, "tap Agree and Continue"), HasSubstr("[Everyday Quor (x-1111), Expires 12/30]"));
}

// The device's language is read when the app starts: the command asks for the app to start
// again, which starts with it (as quor-demo does it, through its start-up settings) and keeps the
// shop's other choices.
TEST_F(InteractiveDemoTest, TheDevicesLanguageAppliesWhenTheAppStartsAgain) {
  const std::string asked = drive({"merchant review pay", "device language fr-FR", "open"});
  EXPECT_EQ(status, kRestartTheApp);
  EXPECT_THAT(asked, HasSubstr("the demo starts the app again"));
  EXPECT_THAT(asked, Not(HasSubstr("--- open")));

  // A new process in quor-demo; here everything the library keeps starts afresh.
  platform::resetAllForTests();
  platform::Settings::set("DEMO_DEVICE_LANGUAGE", "fr-FR");
  platform::Settings::set("DEMO_DEVICE_REGION", "FR");
  const std::string printed = drive({"open"}, {"merchant review pay"});
  EXPECT_EQ(status, 0);
  EXPECT_THAT(printed, HasSubstr("The device speaks fr-FR in FR"));
  EXPECT_THAT(printed, HasSubstr("(kept) The review screen's button pays."));
  EXPECT_THAT(after(printed, "open"), HasSubstr("Nouveau sur Quor Riduvori ?"));
}

// What a command does when nothing answers it says so; what did something says nothing more.
TEST_F(InteractiveDemoTest, NothingToDoOnlyWhenNothingHappened) {
  const std::string printed = drive({
      "tap Nowhere",
      "open",
      "open",
      "type hello",
      "tap Continue as New Customer",
      "pick Canada",
      "tap Email address",
      "type ana@example.com",
  });
  EXPECT_THAT(after(printed, "tap Nowhere"), HasSubstr("Nothing on the screen shows \"Nowhere\"."));
  EXPECT_THAT(after(printed, "open", 2), HasSubstr("The checkout is already open"));
  EXPECT_THAT(after(printed, "type hello"), HasSubstr("No field is being typed into: tap a field first."));
  EXPECT_THAT(after(printed, "tap Continue as New Customer"), HasSubstr("is disabled: nothing happens"));
  EXPECT_THAT(after(printed, "pick Canada"), HasSubstr("No wheel is open"));
  const std::string typed = after(printed, "type ana@example.com");
  EXPECT_THAT(typed, HasSubstr("Email address: [ana@example.com]"));
  EXPECT_THAT(typed, Not(HasSubstr("nothing")));
}

// An alert has the keyboard: digits typed and the return key pressed under "Save changes?" stay
// out of the card number. The half-row fields take the taps meant for them.
TEST_F(InteractiveDemoTest, TheCardFormsFieldsTakeTheirOwnTapsAndAnAlertTheKeys) {
  const std::string printed = drive({
      "open",
      "tap Sign In",
      "enter returning.customer@example.com",
      "enter Sandbox1!",
      "tap +",
      "tap +",
      "tap Card Nickname",
      "tap Expires",
      "tap Card Number",
      "type 4111",
      "back",
      "type 2222",
      "return",
      "tap No",
  });
  EXPECT_THAT(after(printed, "tap Expires"), HasSubstr("Expires: [____]  ◀ typing here"));
  const std::string typed = after(printed, "type 2222");
  EXPECT_THAT(typed, HasSubstr("An alert is open: it has the keyboard."));
  EXPECT_THAT(typed, HasSubstr("Card Number: [4111]\n"));
  EXPECT_THAT(typed, Not(HasSubstr("keyboard: number pad")));
  EXPECT_THAT(after(printed, "return"), HasSubstr("An alert is open: it has the keyboard."));
  EXPECT_THAT(after(printed, "tap No"), HasSubstr("[Everyday Quor (x-1111), Expires 12/30]"));
}

// The customer's words reach what they mean: "OK" with no alert open taps nothing (not
// "Cookies", which only holds the letters), a tick box answers to the words beside it, and a
// straight apostrophe matches the screen's curly one. The banner and help count the returning
// customer's cards and addresses.
TEST_F(InteractiveDemoTest, TheCustomersWordsReachWhatTheyMean) {
  const std::string printed = drive({
      "open",
      "tap OK",
      "tap Sign In",
      "tap Remember me",
      "enter code.customer@example.com",
      "enter Sandbox1!",
      "tap Receive a Verification Code",
      "tap Continue",
      "tap Don't see the email yet?",
      "help",
  });
  EXPECT_THAT(after(printed, "tap OK"), HasSubstr("Nothing on the screen shows \"OK\"."));
  EXPECT_THAT(after(printed, "tap OK"), Not(HasSubstr("Cookie Policy")));
  EXPECT_THAT(after(printed, "tap Sign In"), HasSubstr("[x]  Remember me on this device"));
  EXPECT_THAT(after(printed, "tap Remember me"), HasSubstr("[ ]  Remember me on this device"));
  EXPECT_THAT(after(printed, "tap Don't see the email yet?"), HasSubstr("here are a few tips"));
  const std::string wallet = "returning.customer@example.com  a returning customer: five cards and five addresses";
  const auto first = printed.find(wallet);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(printed.find(wallet, first + 1), std::string::npos) << "help counts them too";
}

// `wait` lets the app run as long as asked and says so; `merchant amount` changes the basket's
// line and the subtotal the checkout sends with the total.
TEST_F(InteractiveDemoTest, WaitRunsThatLongAndTheBasketFollowsTheAmount) {
  const double before = platform::Clock::current().monotonicTime();
  const std::string printed = drive({
      "wait 25",
      "merchant amount 10",
      "screen",
      "open",
      "tap Sign In",
      "enter returning.customer@example.com",
      "enter Sandbox1!",
  });
  EXPECT_GE(platform::Clock::current().monotonicTime() - before, 25);
  EXPECT_THAT(after(printed, "wait 25"), HasSubstr("(25 seconds passed)"));
  EXPECT_THAT(after(printed, "screen"), HasSubstr("Your basket: a lamp and a bulb, USD 10 (tax included)"));
  std::vector<std::string> subtotals;
  for (const auto& request : sandbox.requests()) {
    const auto body = request.jsonBody();
    if (body.is_object() && body.contains("subtotal")) subtotals.push_back(body["subtotal"].get<std::string>());
  }
  EXPECT_EQ(subtotals, std::vector<std::string>{"7.5"}) << "the total less the shop's 2.50 of tax";
}

// Each flow's number is its own, and names it for --auto.
TEST(DemoFlowsTest, EachFlowHasANumberOfItsOwn) {
  std::vector<std::string> numbers;
  for (const auto& flow : demoFlows()) {
    const std::string number = demoFlowNumber(flow.id);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), number), 0) << flow.id << " repeats a number";
    numbers.push_back(number);
    const auto named = demoFlowNamed(number);
    ASSERT_TRUE(named) << number;
    EXPECT_EQ(named->id, flow.id);
  }
  EXPECT_FALSE(demoFlowNamed("7"));
}

}  // namespace
}  // namespace quor::demo
