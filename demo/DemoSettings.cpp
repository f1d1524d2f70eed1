/*
 * Reads and changes the demo's shop and device choices by text command and answers with the words
 * to print. The command functions take the words that follow "merchant" or "device", act on live
 * objects reached through the run or a shared platform object, and answer with a table of the
 * current settings when they get no value or an unknown one. The tables and the commands to replay
 * are read back from those same objects, so settingsToKeep has to run while the old shop still
 * stands. Language, region and locale take effect through a restart requested from the run. The
 * one variable kept here counts Touch ID prompts, shared by deviceCommand and touchIDPrompts.
 */
#include "demo/DemoSettings.h"

#include <cstdio>
#include <sstream>

#include "demo/DemoLocale.h"
#include "demo/DemoRun.h"
#include "demo/flows/ExpressFlows.h"
#include "platform/base/Decimal.h"
#include "platform/base/Device.h"
#include "platform/kits/Biometrics.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorThreeDSSetUp.h"
#include "session/express/QuorExpressCheckoutView.h"

namespace quor::demo {

namespace {

// Skips the first `from` words and puts `between` only between two words: {"brands", "VISA,",
// "AMEX"} from 1 with a space gives "VISA, AMEX". A `from` at or past the end gives "".
std::string joined(const std::vector<std::string>& words, std::size_t from, const char* between) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) out += (i == from ? "" : between) + words[i];
  return out;
}

// "on"/"off" (and yes/no, true/false); none for anything else.
std::optional<bool> onOff(const std::string& word) {
  if (word == "on" || word == "yes" || word == "true") return true;
  if (word == "off" || word == "no" || word == "false") return false;
  return std::nullopt;
}

// The panel's presence among the direct subviews of the shop's view is what "express on" means; no
// separate flag exists. A panel nested deeper would not be found and would count as off.
std::shared_ptr<QuorExpressCheckoutView> expressPanelOf(DemoRun& run) {
  for (const auto& view : run.shop()->view()->subviews()) {
    if (auto panel = std::dynamic_pointer_cast<QuorExpressCheckoutView>(view)) return panel;
  }
  return nullptr;
}

std::string merchantSettings(DemoRun& run) {
  auto payment = run.merchant().paymentInfo();
  auto merchant = payment->merchantInfo();
  const auto& threeDS = payment->threeDSSetUp();
  // Comparing with a filled optional makes an unset threeDSActive count as off, without a check of
  // its own.
  const bool threeDSOn = threeDS && threeDS->threeDSActive == std::optional<std::string>(QuorActivate3DS);
  const auto& brands = payment->acceptedPaymentTypesAndBrands();
  // The list is compared as a whole, order included, so the default brands in another order are
  // listed by name instead of as "all".
  const std::string brandList = brands && *brands != QuorPaymentInfo::defaultPaymentTypesAndBrands()
                                    ? joined(*brands, 0, ",")
                                    : std::string("all");
  char rows[1600];
  // Text beyond the buffer's size is cut, not written past it. `%-9s` pads short values to nine
  // characters but leaves longer ones whole, so a long brand list pushes its description to the
  // right. The temporary strings behind c_str() live until this call has returned.
  std::snprintf(rows, sizeof rows,
                "The shop's settings (merchant <setting> <value>; from the next checkout on):\n"
                "  shipping  %-9s the customer gives a shipping address (on, off)\n"
                "  review    %-9s the review screen's button pays (pay) or goes back to the shop to pay (continue)\n"
                "  3ds       %-9s the card issuer checks each payment with 3-D Secure (on, off)\n"
                "  brands    %-9s the cards the shop accepts (all, or some of %s)\n"
                "  locale    %-9s the shop's preferred language (fr_FR, zh_CN, ...; the app starts again)\n"
                "  express   %-9s the express panel on the shop's screen, for a remembered customer (on, off)\n"
                "  amount    %-9s the basket's total in USD (a negative one shows the shop's error)\n",
                payment->isShippingAddressRequired() ? "on" : "off",
                merchant && merchant->userReviewAction == 2 ? "pay" : "continue", threeDSOn ? "on" : "off",
                brandList.c_str(), joined(QuorPaymentInfo::defaultPaymentTypesAndBrands(), 0, ",").c_str(),
                merchant && merchant->preferredLocale ? merchant->preferredLocale->c_str() : "none",
                expressPanelOf(run) ? "on" : "off", payment->amount() ? payment->amount()->toString().c_str() : "none");
  return rows;
}

std::string deviceSettings() {
  const auto& device = platform::Device::current();
  auto& sensor = platform::Biometrics::shared();
  char rows[800];
  std::snprintf(rows, sizeof rows,
                "The device's settings (device <setting> <value>):\n"
                "  language  %-9s the device's first language (en-US, fr-FR, zh-CN, ...; the app starts again)\n"
                "  region    %-9s the device's region (US, FR, CN, ...; the app starts again)\n"
                "  touch-id  %-9s a finger enrolled for Touch ID, recognised at every prompt (on, off)\n",
                device.preferredLanguages.empty() ? "" : device.preferredLanguages.front().c_str(),
                device.regionCode.c_str(), sensor.isAvailable() && sensor.isEnrolled() ? "on" : "off");
  return rows;
}

// The Touch ID prompts already told.
std::size_t promptsSeen = 0;

}  // namespace

// Each branch tests the setting and its value together, so "shipping maybe" matches none and ends
// at the last return, which repeats the input and lists the settings. A setting without a value,
// such as "shipping", gets the list too.
std::string merchantCommand(DemoRun& run, const std::vector<std::string>& words) {
  if (words.size() < 2) return merchantSettings(run);
  auto payment = run.merchant().paymentInfo();
  auto merchant = payment->merchantInfo();
  const std::string& setting = words[0];
  // The remaining words are put back together so that a brand list typed with spaces after its
  // commas stays whole.
  const std::string value = joined(words, 1, " ");
  const auto flag = onOff(value);
  // This changes the wording of the answer only: the setting itself is written at once, whether or
  // not a checkout is open.
  const std::string later = run.checkoutIsOpen() ? " (from the next checkout)" : "";
  if (setting == "shipping" && flag) {
    payment->setIsShippingAddressRequired(*flag);
    return std::string("The shop ") + (*flag ? "asks for" : "does not ask for") + " a shipping address" + later + ".";
  }
  if (setting == "review" && (value == "pay" || value == "continue")) {
    // 2 stands for "pay" and 0 for "continue"; the settings table and settingsToKeep test for 2,
    // so these have to change together.
    merchant->userReviewAction = value == "pay" ? 2 : 0;
    return std::string("The review screen's button ") +
           (value == "pay" ? "pays" : "goes back to the shop, which then takes the payment") + later + ".";
  }
  if (setting == "3ds" && flag) {
    if (!run.setThreeDSecure(*flag)) return "The card issuer's server could not start.";
    return std::string("3-D Secure is ") + (*flag ? "on" : "off") + later + ".";
  }
  if (setting == "brands") {
    // "all" leaves this list empty, and the answer below words an empty list as "every brand".
    std::vector<std::string> brands;
    if (value != "all") {
      std::istringstream list(value);
      for (std::string brand; std::getline(list, brand, ',');) {
        while (!brand.empty() && brand.front() == ' ') brand.erase(0, 1);
        // "VISA, AMEX" splits into "VISA" and " AMEX"; the loop above trims the second to "AMEX".
        // Pieces that are empty or only spaces, as after a trailing comma, are dropped.
        if (!brand.empty()) brands.push_back(brand);
      }
    }
    payment->setAcceptedPaymentTypesAndBrands(brands);
    return "The shop accepts " + (brands.empty() ? std::string("every brand") : joined(brands, 0, ", ")) + later + ".";
  }
  // Only the length is checked: "fr_FR" has exactly the five characters needed, while "fr" falls
  // through to the unknown-value answer.
  if (setting == "locale" && value.size() >= 5) {
    // The library keeps the first preferred locale it reads for the rest of the app's run.
    merchant->preferredLocale = value;
    // The empty language and region leave any values already requested for the restart in place.
    run.requestRestart({"", "", value});
    return "The shop's preferred locale is " + value + ". The library reads it once per run of the app: the demo " +
           "starts the app again (a new device, the sandbox from its fixtures; the other settings are kept).";
  }
  if (setting == "express" && flag) {
    auto panel = expressPanelOf(run);
    // Acts only when the state differs, so "on" given twice does not place a second panel and
    // "off" without a panel changes nothing.
    if (*flag && !panel) {
      if (!placeExpressPanel(run)) return "The express panel did not become usable.";
    } else if (!*flag && panel) {
      panel->removeFromSuperview();
    }
    return std::string("The express panel is ") + (*flag ? "on" : "off") + " the shop's screen.";
  }
  if (setting == "amount") {
    auto amount = platform::Decimal::fromString(value);
    if (!amount) return "Not an amount: \"" + value + "\".";
    // The total is set before the basket line is refreshed, because showBasket shows the
    // merchant's total. A negative amount is let through on purpose: the settings table offers it
    // as the way to see the shop's error.
    run.merchant().setTotal(*amount);
    run.showBasket();
    return "The basket's total is USD " + amount->toString() + later + ".";
  }
  return "Unknown setting or value \"" + joined(words, 0, " ") + "\".\n" + merchantSettings(run);
}

// Unlike merchantCommand, this takes the value from the second word alone and ignores further
// words.
std::string deviceCommand(DemoRun& run, const std::vector<std::string>& words) {
  if (words.size() < 2) return deviceSettings();
  const std::string& setting = words[0];
  const std::string& value = words[1];
  if (setting == "language" || setting == "region") {
    // As on a phone, an app reads its language and region when it starts.
    run.requestRestart(setting == "language" ? DemoLocale{value, "", ""} : DemoLocale{"", value, ""});
    return "The device's " + setting + " is " + value + ". Apps read it when they start: the demo starts the app " +
           "again (a new device, the sandbox from its fixtures; the other settings are kept).";
  }
  // Switching also moves the prompt count to the end of the sensor's list, so prompts from before
  // the switch are not told later.
  if (setting == "touch-id" && onOff(value)) {
    const bool on = *onOff(value);
    auto& sensor = platform::Biometrics::shared();
    // Both are set together because the table, settingsToKeep and touchIDPrompts count Touch ID as
    // on only when the sensor is available and enrolled.
    sensor.setAvailable(on);
    sensor.setEnrolled(on);
    // The finger is recognised at the next prompt (touchIDPrompts scripts one for each after it).
    promptsSeen = sensor.evaluations().size();
    if (on) sensor.scriptAnswer(std::nullopt);
    return std::string("Touch ID is ") + (on ? "on: a finger is enrolled" : "off") + ".";
  }
  return "Unknown setting or value \"" + joined(words, 0, " ") + "\".\n" + deviceSettings();
}

// Choices that equal the shop's defaults give no command, so an untouched shop and device give an
// empty list. Each command starts with "merchant" or "device", the word that merchantCommand and
// deviceCommand expect to be already taken off.
std::vector<std::string> settingsToKeep(DemoRun& run) {
  std::vector<std::string> commands;
  auto payment = run.merchant().paymentInfo();
  auto merchant = payment->merchantInfo();
  if (payment->isShippingAddressRequired()) commands.push_back("merchant shipping on");
  if (merchant && merchant->userReviewAction == 2) commands.push_back("merchant review pay");
  const auto& threeDS = payment->threeDSSetUp();
  if (threeDS && threeDS->threeDSActive == std::optional<std::string>(QuorActivate3DS))
    commands.push_back("merchant 3ds on");
  // Joined by commas without spaces, the brands travel as one word that merchantCommand splits
  // again.
  const auto& brands = payment->acceptedPaymentTypesAndBrands();
  if (brands && *brands != QuorPaymentInfo::defaultPaymentTypesAndBrands())
    commands.push_back("merchant brands " + joined(*brands, 0, ","));
  if (expressPanelOf(run)) commands.push_back("merchant express on");
  // The test compares text with the total a restarted shop is expected to show, so this literal
  // has to follow if that starting total changes.
  if (payment->amount() && payment->amount()->toString() != "42.50")
    commands.push_back("merchant amount " + payment->amount()->toString());
  auto& sensor = platform::Biometrics::shared();
  if (sensor.isAvailable() && sensor.isEnrolled()) commands.push_back("device touch-id on");
  return commands;
}

// Works as a cursor over the sensor's list: with three prompts and a count of one, it tells the
// second and third and leaves the count at three, so the next call answers "".
std::string touchIDPrompts() {
  auto& sensor = platform::Biometrics::shared();
  const auto prompts = sensor.evaluations();
  std::string out;
  // A list shorter than the count means that the sensor's list began again, so telling restarts
  // from its first prompt.
  if (promptsSeen > prompts.size()) promptsSeen = 0;  // a new device
  for (; promptsSeen < prompts.size(); ++promptsSeen) {
    out += "Touch ID asks: \"" + prompts[promptsSeen].reason + "\": the finger is recognised.\n";
    // deviceCommand scripts the answer for the first prompt; each prompt told here scripts one
    // more for a later prompt. Calls therefore need to come between prompts for the finger to go
    // on being recognised.
    if (sensor.isAvailable() && sensor.isEnrolled()) sensor.scriptAnswer(std::nullopt);
  }
  return out;
}

}  // namespace quor::demo
