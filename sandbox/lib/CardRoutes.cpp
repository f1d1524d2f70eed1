// The wallet's card routes over the returning customer's fixture lists (shipping addresses:
// AddressRoutes.cpp).
// Card numbers and security codes are checked and dropped: only the last four digits are kept.
#include <optional>
#include <regex>
#include <string>
#include <utility>

#include "sandbox/lib/RouteHelpers.h"
#include "sandbox/lib/Sandbox.h"
#include "sandbox/lib/WalletRoutes.h"

namespace quor::sandbox::routes {

using nlohmann::json;

namespace {

// Accepts 12 to 19 characters, all digits, whose checksum is a multiple of ten. It walks from the
// last digit, which counts as it is, and doubles every second one after it. For 4111111111111111
// the eight undoubled ones give 8, the seven doubled ones 14 and the doubled 4 gives 8, so the sum
// is 30 and the number passes.
bool luhnValid(const std::string& number) {
  if (number.size() < 12 || number.size() > 19) return false;
  int sum = 0;
  bool doubled = false;
  for (auto it = number.rbegin(); it != number.rend(); ++it) {
    if (*it < '0' || *it > '9') return false;
    int digit = *it - '0';
    // The doubling happens inside the condition, and only when the flag is set. Subtracting 9 adds
    // the two digits of the result: 8 becomes 16, then 7.
    if (doubled && (digit *= 2) > 9) digit -= 9;
    sum += digit;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

// The answer's card object as the library reads it: a card the wallet has just verified, with its
// brand, expiry and (when the customer has it) billing address in the wallet's form.
json cardAnswer(const json& stored, const json& addresses = json::array()) {
  // The answer starts as a copy, so the stored names such as "lastFour" and "isDefault" stay in it
  // beside the wallet's names added below.
  json card = stored;
  card["default"] = stored.value("isDefault", false);
  card["lastFourDigits"] = stored.value("lastFour", "");
  card["expirationDate"] = {{"month", stored.value("expirationMonth", "")},
                            {"year", stored.value("expirationYear", "")}};
  card["paymentType"] = {{"cardBrand", stored.value("brand", "")}, {"cardType", stored.value("type", "CREDIT")}};
  card["verificationStatus"] = stored.value("verificationStatus", "VERIFIED");
  card["accepted"] = true;
  const std::string billingId = stored.value("billingAddressId", "");
  for (const auto& address : addresses) {
    // Without the check for an empty billing id, a card with no billing address would match an
    // address that has no id.
    if (address.is_object() && !billingId.empty() && address.value("id", "") == billingId) {
      json wire = address;
      wire["accepted"] = true;
      wire["billingAccepted"] = true;
      card["billingAddress"] = wire;
    }
  }
  return card;
}

// Writes the flag on every entry, true for the matching id and false for the rest, so an id that
// is not in the list leaves no default at all.
void makeOnlyDefaultCard(json& list, const std::string& id, const char* flag) {
  for (auto& entry : list) entry[flag] = textOf(entry, "id") == id;
}

json billingAddressToStore(const json& sent, const std::string& id) {
  json address = sent.is_object() ? sent : json::object();
  // Set after the copy, so the sandbox's own id replaces one the client sent.
  address["id"] = id;
  address.erase("default");
  return address;
}

// Changes only the fields that were sent, so a new card and an update can share it. Fields are
// copied by name, which keeps the account number and security code in the same object out of the
// stored card.
void applyCard(json& stored, const json& sent) {
  for (const char* key : {"nickName", "nameOnCard"}) {
    if (sent.contains(key)) stored[key] = textOf(sent, key);
  }
  // A blank nickname clears it: the card has none.
  if (stored.contains("nickName") && isBlank(textOf(stored, "nickName"))) stored.erase("nickName");
  if (sent.contains("expirationDate")) {
    stored["expirationMonth"] = textOf(sent["expirationDate"], "month");
    stored["expirationYear"] = textOf(sent["expirationDate"], "year");
  }
  if (sent.contains("paymentType")) stored["brand"] = textOf(sent["paymentType"], "cardBrand");
  // A combination card's credit or debit choice: the wallet keeps the type and marks it chosen.
  if (textOf(sent, "comboProcessMethodChanged") == "true" && sent.contains("paymentType")) {
    // A card type sent without the flag is ignored, and an empty one leaves the stored type and
    // the chosen mark as they were.
    const std::string type = textOf(sent["paymentType"], "cardType");
    if (!type.empty()) {
      stored["type"] = type;
      stored["comboCardSet"] = true;
    }
  }
}

// A refusal the "card_failures" fixture scripts for this card number or security code, if any.
std::optional<SandboxReply> scriptedCardFailure(Sandbox::RouteContext& c, const std::string& number,
                                                const std::string& cvv) {
  // An absent fixture reads as null here; the object check in the loop then skips both lists.
  const json& fixture = c.state["card_failures"];
  // Numbers are looked up first, so when both the number and the code are scripted, the number's
  // refusal is the answer.
  for (const auto& [list, key] :
       {std::pair<const char*, const std::string*>{"numbers", &number}, {"securityCodes", &cvv}}) {
    if (key->empty() || !fixture.is_object() || !fixture.contains(list) || !fixture[list].is_object()) continue;
    const auto it = fixture[list].find(*key);
    if (it == fixture[list].end() || !it->is_object()) continue;
    return failure(it->value("status", 412), it->value("code", std::string("10200")));
  }
  return std::nullopt;
}

}  // namespace

void installCards(Sandbox& sandbox) {
  // One non-empty path segment. Routes that use it twice get the account as capture 1 and the card
  // id as capture 2.
  const std::string id = "([^/]+)";

  walletRoute(sandbox, "POST", "/wallet-services-web/pi/account/ARMGUID/paymentinstrument",
              [](Sandbox::RouteContext& c) {
                const json body = c.request.jsonBody();
                const json sent = body.is_object() ? body.value("paymentInstrument", json::object()) : json();
                if (!sent.is_object()) return failure(400, "10000");
                const std::string number = textOf(sent, "accountNumber");
                // Runs before the checksum and length checks, so a fixture can script its own
                // refusal even for a number or code they would reject.
                if (auto scripted = scriptedCardFailure(c, number, textOf(sent, "cvv"))) return *scripted;
                if (!luhnValid(number)) return failure(412, "10300");
                const std::string cvv = textOf(sent, "cvv");
                if (cvv.size() < 3 || cvv.size() > 4) return failure(412, "10150");
                // A new card needs its expiry (the library always sends one).
                const auto expiry = sent.find("expirationDate");
                if (expiry == sent.end() || !expiry->is_object()) return failure(400, "10000");
                json& cards = customerList(c, "cards");
                for (const auto& held : cards) {
                  if (held.is_object() && held.value("lastFour", "") == number.substr(number.size() - 4) &&
                      textOf(held, "expirationMonth") == textOf(*expiry, "month")) {
                    return failure(409, "10500");
                  }
                }
                // Every refusal has returned by this point, so a refused request adds neither card
                // nor address. The checksum test guarantees at least 12 digits, which the cut of
                // the last four relies on.
                json stored = {{"id", nextId(c, "card")}, {"lastFour", number.substr(number.size() - 4)}};
                applyCard(stored, sent);
                std::string billingId = textOf(body, "billingAddressId");
                json answer = json::object();
                if (body.contains("newBillingAddress")) {
                  // A new address wins over a "billingAddressId" sent in the same body.
                  billingId = nextId(c, "addr");
                  json address = billingAddressToStore(body["newBillingAddress"], billingId);
                  customerList(c, "addresses").push_back(address);
                  answer["billingAddress"] = address;
                }
                stored["billingAddressId"] = billingId;
                // Must be worked out before the card is added: the first card in an empty wallet
                // becomes the default even when the request did not ask for it.
                stored["isDefault"] = textOf(sent, "default") == "true" || cards.empty();
                cards.push_back(stored);
                // Runs after the card is in the list, so the same pass marks it and clears the
                // previous default.
                if (stored["isDefault"]) makeOnlyDefaultCard(cards, stored["id"], "isDefault");
                json card = cardAnswer(stored, customerList(c, "addresses"));
                if (answer.contains("billingAddress")) card["billingAddress"] = answer["billingAddress"];
                return ok({{"paymentInstrument", card}});
              });
  walletRoute(sandbox, "PUT", "/wallet-services-web/pi/account/" + id + "/paymentinstrument/" + id,
              [](Sandbox::RouteContext& c) {
                json& cards = customerList(c, "cards");
                // This iterator points into the card list and is used until the answer is built,
                // so no card may be added or removed in between. A new billing address goes into a
                // separate list.
                auto held = findById(cards, c.captures[2]);
                if (held == cards.end()) return failure(404, "10404");
                const json body = c.request.jsonBody();
                const json sent = body.is_object() ? body.value("paymentInstrument", json::object()) : json();
                if (!sent.is_object()) return failure(400, "10000");
                // The empty number skips the "numbers" list, so only the security code can trigger
                // a scripted refusal on an update.
                if (auto scripted = scriptedCardFailure(c, "", textOf(sent, "cvv"))) return *scripted;
                applyCard(*held, sent);
                json card;
                if (body.contains("newBillingAddress")) {
                  const std::string billingId = nextId(c, "addr");
                  json address = billingAddressToStore(body["newBillingAddress"], billingId);
                  customerList(c, "addresses").push_back(address);
                  (*held)["billingAddressId"] = billingId;
                  // Called without addresses because the new one is attached directly on the next
                  // line.
                  card = cardAnswer(*held);
                  card["billingAddress"] = address;
                } else {
                  // Stored before the answer is built, so the lookup finds the newly chosen
                  // address. When no id is sent, the card keeps its old link.
                  if (body.contains("billingAddressId")) (*held)["billingAddressId"] = textOf(body, "billingAddressId");
                  card = cardAnswer(*held, customerList(c, "addresses"));
                }
                if (textOf(sent, "default") == "true") {
                  makeOnlyDefaultCard(cards, c.captures[2], "isDefault");
                  // The answer was copied before the default moved, so it has to be corrected by
                  // hand. Only "true" moves the default; any other value leaves the flags alone.
                  card["default"] = true;
                }
                return ok({{"paymentInstrument", card}});
              });
  walletRoute(sandbox, "DELETE", "/wallet-services-web/pi/account/" + id + "/paymentinstrument/" + id,
              [](Sandbox::RouteContext& c) {
                json& cards = customerList(c, "cards");
                auto held = findById(cards, c.captures[2]);
                if (held == cards.end()) return failure(404, "10404");
                // Only the card goes; its billing address stays in the customer's list, where
                // another card may name it.
                cards.erase(held);
                return ok();
              });
  // A fixed answer that reads neither the request nor the state: one entry holding the list of two
  // numbers.
  walletRoute(sandbox, "GET", "/cardMetadataSvc/cardBins", [](auto&) {
    return ok({{"cardBins", json::array({{{"eloBins", json::array({438935, 457631})}}})}});
  });
}

}  // namespace quor::sandbox::routes
