/*
 * Runs the typed command loop of the demo. Each line is split into a verb and the rest: some verbs
 * are answered on the spot and go straight back to the prompt, while the others become a gesture
 * whose GestureResult note is printed before the app settles and the screen is shown again.
 * Settings verbs go to merchantCommand or deviceCommand, and a restart they ask for ends the loop
 * with kRestartTheApp. The helpers above the loop cut up the command text and word the accounts
 * and the outbox.
 */
#include "demo/Interactive.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "demo/DemoFlows.h"
#include "demo/DemoSettings.h"
#include "demo/Gestures.h"
#include "platform/ui/ScreenDump.h"

namespace quor::demo {

namespace {

// "five cards", "one address": how many of a thing the returning customer's wallet holds.
std::string counted(std::size_t count, const std::string& one, const std::string& many) {
  // Below ten the count is a word, from ten on digits: 0 gives "no cards", 1 "one card", 12 "12
  // cards".
  static const char* const kWords[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  const std::string number = count < std::size(kWords) ? kWords[count] : std::to_string(count);
  return number + " " + (count == 1 ? one : many);
}

// The cards and addresses the sandbox holds for the customer with that user name.
std::string walletOf(const sandbox::Sandbox& services, const std::string& userName) {
  // Kept in a local because the iterators and references below point into it.
  const auto state = services.state();
  const auto customers = state.find("customers");
  // Without a usable customer list the banner still prints, with wording that gives no numbers; an
  // unknown user name ends the same way.
  if (customers == state.end() || !customers->is_object()) return "cards and addresses";
  for (const auto& customer : *customers) {
    if (!customer.is_object() || customer.value("userName", "") != userName) continue;
    // A missing list, or one that is not an array, counts as 0 and so reads "no cards".
    auto size = [&](const char* key) {
      const auto list = customer.find(key);
      return list != customer.end() && list->is_array() ? list->size() : 0;
    };
    return counted(size("cards"), "card", "cards") + " and " + counted(size("addresses"), "address", "addresses");
  }
  return "cards and addresses";
}

}  // namespace

// Only the returning customer's wallet is read from the sandbox, anew at each call; the other
// lines are fixed text and must be changed by hand when the accounts change.
std::string sandboxAccounts(const sandbox::Sandbox& services) {
  return "Sandbox accounts (every password is Sandbox1!):\n"
         "  returning.customer@example.com  a returning customer: " +
         walletOf(services, "returning.customer@example.com") +
         ", straight to review\n"
         "  questions.customer@example.com  asked to confirm who they are: security questions (answers Rex, Oslo)\n"
         "  code.customer@example.com       asked to confirm who they are: a code by e-mail (three wrong codes lock it)\n"
         "  terms.customer@example.com      asked to accept updated terms first\n"
         "  locked.customer@example.com     a locked account: sign-in is refused until a password reset unlocks it\n"
         "  abroad.customer@example.com     stored addresses in India, Brazil and Ireland (merchant shipping on)\n"
         "  wang.fang@example.com           a customer in China (zh-CN); camille.dubois@example.com in France (fr-FR)\n"
         "  any other e-mail address        a new customer: sign up, add a card and an address, create a password\n"
         "Codes and e-mails the sandbox sends print as \"sandbox e-mail to ...\" (`outbox` lists them).\n"
         "3-D Secure (merchant 3ds on): the issuer's page passes with the texted code; 000000 refuses, 999999 hands\n"
         "back no result.\n";
}

namespace {

// Kept in step by hand with the verbs runInteractive compares; "exit" and "alert" work there too,
// though they are not listed.
constexpr const char* kHelp =
    "Commands (the customer):\n"
    "  open                 tap the shop's checkout button\n"
    "  tap <text> [#n]      tap what shows the text: a button, a field, a row, a tile, a tick box, an alert's\n"
    "                       button (blanks and case do not matter; #2 is the second one that matches)\n"
    "  link <text>          tap a link inside a text (\"on this device\", \"Terms\") or on a web page\n"
    "  type <text>          type into the field being typed into, key by key\n"
    "  enter <text>         type, then press the keyboard's return key\n"
    "  return               press the keyboard's return key\n"
    "  delete [n]           press backspace n times\n"
    "  pick <row>           turn the open wheel (a country, a state) to a row: its name or number\n"
    "  scroll [down|up]     move the screen a page; scroll left|right [<text>] moves the tiles\n"
    "  back | close         the bar's left button, or its cross (close asks to cancel the checkout)\n"
    "  wait <seconds>       let the app run that long\n"
    "Commands (the demo):\n"
    "  merchant [<setting> <value>]  the shop's settings: shipping, review, 3ds, brands, locale, express, amount\n"
    "  device [<setting> <value>]    the device's settings: language, region, touch-id\n"
    "  screen | dump        print the screen again, as the customer sees it or as its view tree\n"
    "  outbox               every code, e-mail and text message sent so far\n"
    "  flows                list the unattended flows (scripts/demo --auto <id> runs one)\n"
    "  help | quit\n";

// Takes what is left after the words already read from `in`, so the verb must be extracted first.
// Blanks inside the text stay; those at both ends go, as does the carriage return of a CRLF line.
// Nothing left gives an empty string.
std::string rest(std::istringstream& in) {
  std::string text;
  std::getline(in >> std::ws, text);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// "Pay #2": the second thing that shows "Pay".
int takeOrdinal(std::string& what) {
  // The last " #" counts, so "Suite #4 #2" looks for the second "Suite #4". A "#2" with no blank
  // before it is plain text.
  const auto hash = what.rfind(" #");
  if (hash == std::string::npos) return 1;
  const std::string number = what.substr(hash + 2);
  // A suffix that is not all digits belongs to the text: "Box #A" stays whole and means the first
  // match.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return 1;
  what.resize(hash);
  // Ordinals start at 1, so "#0" is raised to 1.
  return std::max(1, std::atoi(number.c_str()));
}

// Everything sent so far: the sandbox's codes and e-mails, then the card issuer's text messages.
void printOutboxAll(DemoRun& run) {
  // A copy, so adding the issuer's messages leaves the sandbox's own outbox as it was.
  auto messages = run.services().outbox();
  if (run.issuer()) {
    const auto texts = run.issuer()->outbox();
    messages.insert(messages.end(), texts.begin(), texts.end());
  }
  if (messages.empty()) std::printf("The sandbox has sent nothing yet.\n");
  for (const auto& m : messages) std::printf("sandbox %s to %s: %s\n", m.channel.c_str(), m.to.c_str(), m.text.c_str());
}

}  // namespace

// In the chain below, a branch that ends in `continue` skips the settling and the screen print at
// the bottom; one that fills `result` falls through to them.
int runInteractive(DemoRun& run, std::istream& in, const std::vector<std::string>& kept) {
  std::printf(
      "Demo Shop: a merchant's app with the checkout library, talking to the sandbox at %s.\n%s"
      "Type \"open\" to check out, \"help\" for every command.\n",
      run.services().baseURL().c_str(), sandboxAccounts(run.services()).c_str());
  const auto& locale = run.restartLocale();
  if (!locale.deviceLanguage.empty() || !locale.deviceRegion.empty() || !locale.merchantLocale.empty()) {
    std::printf("The device speaks %s in %s; the shop's preferred locale is %s.\n",
                locale.deviceLanguage.empty() ? "en-US" : locale.deviceLanguage.c_str(),
                locale.deviceRegion.empty() ? "US" : locale.deviceRegion.c_str(),
                locale.merchantLocale.empty() ? "none" : locale.merchantLocale.c_str());
  }
  // Each kept line still carries its verb: "device region FR" leaves the words "region" and "FR".
  // The verb must stand at the very start, since substr cuts by its length. They run before the
  // first print, so that screen comes after the settings.
  for (const auto& command : kept) {
    std::istringstream setting(command);
    std::string verb;
    setting >> verb;
    const auto rest = words(command.substr(verb.size()));
    std::printf("(kept) %s\n", (verb == "device" ? deviceCommand(run, rest) : merchantCommand(run, rest)).c_str());
  }
  run.print("the shop");
  std::string line;
  for (;;) {
    std::printf("> ");
    // The prompt has no newline, so a line-buffered stdout would hold it back while getline waits.
    std::fflush(stdout);
    if (!std::getline(in, line)) break;
    std::istringstream command(line);
    std::string verb;
    command >> verb;
    // Starts as done with no note, which is what "screen" keeps: it matches no gesture and just
    // reaches the print below.
    GestureResult result{true, ""};
    if (verb.empty() || verb[0] == '#') {
      continue;
    } else if (verb == "quit" || verb == "exit") {
      break;
    } else if (verb == "help") {
      std::printf("%s%s", kHelp, sandboxAccounts(run.services()).c_str());
      continue;
    } else if (verb == "flows") {
      for (const auto& flow : demoFlows()) std::printf("  %-32s %s\n", flow.id.c_str(), flow.title.c_str());
      continue;
    } else if (verb == "outbox") {
      printOutboxAll(run);
      continue;
    } else if (verb == "merchant" || verb == "device") {
      const auto args = words(rest(command));
      std::printf("%s\n", (verb == "merchant" ? merchantCommand(run, args) : deviceCommand(run, args)).c_str());
      // Checked after the answer is printed, so the customer of the command sees it before the
      // loop ends.
      if (run.restartRequested()) return kRestartTheApp;
      continue;
    } else if (verb == "dump") {
      run.printOutbox();
      std::printf("\n--- the view tree\n%s", platform::ScreenDump::describe().c_str());
      continue;
    } else if (verb == "open") {
      if (run.checkoutIsOpen()) {
        result = {false, "The checkout is already open (close cancels it)."};
      } else if (!run.openCheckout()) {
        result = {false, "The checkout did not open: the shop heard why (above)."};
      }
    } else if (verb == "tap") {
      std::string what = rest(command);
      // Cuts the " #n" off `what`, so it has to run before tapShown searches for the text.
      const int ordinal = takeOrdinal(what);
      result = tapShown(run, what, ordinal);
    } else if (verb == "link") {
      result = tapLinkShown(run, rest(command));
    } else if (verb == "pick") {
      result = pickRow(run, rest(command));
    } else if (verb == "scroll") {
      std::string direction;
      // The direction is read before the rest: "scroll left Visa" gives "left" and "Visa", a bare
      // "scroll" gives "down" and no text.
      command >> direction;
      result = scrollShown(run, direction.empty() ? "down" : direction, rest(command));
    } else if (verb == "type") {
      result = typeText(run, rest(command));
    } else if (verb == "enter") {
      result = typeText(run, rest(command));
      // The customer looks at what they typed before pressing the key.
      run.settle(0.3);
      // Return is pressed only when the typing was taken; otherwise the note saying why typing
      // failed is kept and printed.
      if (result.done) result = pressReturnKey(run);
    } else if (verb == "delete") {
      int count = 1;
      command >> count;
      // A bare "delete" leaves the 1, while "delete x" reads as 0 and "delete -2" as -2; both
      // become 1.
      result = deleteBackward(run, count > 0 ? count : 1);
    } else if (verb == "return") {
      result = pressReturnKey(run);
    } else if (verb == "back" || verb == "close") {
      result = tapBarButton(run, verb == "back");
    } else if (verb == "alert") {
      // Unlike "tap", no ordinal is taken off: a "#2" here is part of the text searched for.
      result = tapShown(run, rest(command));
    } else if (verb == "wait") {
      double seconds = 1;
      command >> seconds;
      // Written as a negation so that NaN would be caught along with zero, negatives and text that
      // is no number; all become one second.
      if (!(seconds > 0)) seconds = 1;
      run.settle(seconds);
      char note[64];
      std::snprintf(note, sizeof note, "(%g seconds passed)", seconds);
      result.note = note;
    } else if (verb != "screen") {
      std::printf("Unknown command \"%s\" (help lists them).\n", verb.c_str());
      continue;
    }
    if (!result.note.empty()) std::printf("%s\n", result.note.c_str());
    // Let the app answer: screens move, requests come back, the busy overlay goes.
    run.settle(0.5);
    run.waitUntilSettled(10);
    run.settle(0.3);
    // Asked for only after the app has had time to answer the command, and printed above the
    // screen.
    if (auto prompts = touchIDPrompts(); !prompts.empty()) std::printf("%s", prompts.c_str());
    run.print(line);
  }
  return 0;
}

}  // namespace quor::demo
