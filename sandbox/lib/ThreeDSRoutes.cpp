// The card issuer's 3-D Secure access-control server, as far as the checkout meets it: the
// authentication request posted to "/acs", one challenge page, and the post of the result to the
// term address the request named.
#include <cstdio>
#include <string>

#include "sandbox/lib/RouteHelpers.h"
#include "sandbox/lib/Sandbox.h"
#include "sandbox/lib/SandboxRoutes.h"

namespace quor::sandbox::routes {

using nlohmann::json;

namespace {

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string hidden(const std::string& name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + escaped(name) + "\" value=\"" + escaped(value) + "\">\n";
}

SandboxReply acsPage(int status, const std::string& title, const std::string& body) {
  return SandboxReply::text(
      status, "<!DOCTYPE html>\n<html><head><title>" + escaped(title) + "</title></head>" + body + "</html>\n",
      "text/html; charset=utf-8");
}

json& threeDS(json& state) {
  json& all = state[kThreeDSStateKey];
  if (!all.is_object()) all = json::object();
  if (!all["transactions"].is_object()) all["transactions"] = json::object();
  return all;
}

// The request: "TermUrl", "PaReq" and "MD". Kept under a transaction number; the customer gets
// the issuer's challenge page, whose form carries only that number back.
SandboxReply authenticationRequest(Sandbox::RouteContext& c) {
  const auto form = c.request.formBody();
  auto term = form.find("TermUrl");
  auto pareq = form.find("PaReq");
  if (term == form.end() || term->second.empty() || pareq == form.end() || pareq->second.empty())
    return acsPage(400, "Authentication not possible", "<body><p>The request is incomplete.</p></body>");
  json& all = threeDS(c.state);
  json& transactions = all["transactions"];
  const std::string id = "acs-" + std::to_string(transactions.size() + 1);
  auto md = form.find("MD");
  transactions[id] = {{"termUrl", term->second}, {"paReq", pareq->second}, {"md", md == form.end() ? "" : md->second}};
  // The code the page asks for; the issuer takes any code but the two that script a refusal and
  // no result, which the texted code never is.
  char code[8];
  for (std::size_t n = transactions.size() * 7919 + 314159;; ++n) {
    std::snprintf(code, sizeof code, "%06zu", n % 1000000);
    if (std::string(code) != kThreeDSRefusingCode && std::string(code) != kThreeDSNoResultCode) break;
  }
  sendMessage(c.state, "text message", "the card holder's phone",
              std::string("Your code to confirm the purchase is ") + code + ".");
  return acsPage(200, "Verify your purchase",
                 "<body><h1>Verify your purchase</h1>\n<p>Enter the code we sent to your phone.</p>\n"
                 "<form method=\"post\" action=\"/acs/answer\">\n" +
                     hidden("transaction", id) +
                     "<input type=\"text\" name=\"code\">\n<button type=\"submit\">Submit</button>\n</form></body>");
}

// The customer's answer decides what goes to the term address: the refusing code a refused result
// ("fail"), the no-result code none at all; any other code the scripted outcome: "pass" posts a
// result, "fail" a refused one, "deny" a denied one, "abandon" none (the customer gave up).
SandboxReply authenticationAnswer(Sandbox::RouteContext& c) {
  const auto form = c.request.formBody();
  json& all = threeDS(c.state);
  auto number = form.find("transaction");
  if (number == form.end() || !all["transactions"].contains(number->second))
    return acsPage(404, "Unknown transaction", "<body><p>This authentication has expired.</p></body>");
  json& transaction = all["transactions"][number->second];
  if (transaction.value("answered", false))
    return acsPage(409, "Already answered", "<body><p>This authentication is over.</p></body>");
  transaction["answered"] = true;

  auto typed = form.find("code");
  const std::string code = typed == form.end() ? "" : typed->second;
  std::string outcome = all.value("outcome", std::string(kThreeDSOutcomePass));
  if (code == kThreeDSRefusingCode) outcome = kThreeDSOutcomeFail;
  if (code == kThreeDSNoResultCode) outcome = kThreeDSOutcomeAbandon;
  transaction["outcome"] = outcome;
  std::string fields;
  if (outcome == kThreeDSOutcomePass) {
    fields += hidden("PaRes", threeDSPassResult(transaction.value("paReq", "")));
  } else if (outcome != kThreeDSOutcomeAbandon) {
    fields += hidden("PaRes", outcome == kThreeDSOutcomeDeny ? "deny" : "fail");
  }
  fields += hidden("MD", transaction.value("md", ""));
  return acsPage(200, "Returning to the merchant",
                 "<body onload=\"document.forms[0].submit()\">\n<form method=\"post\" action=\"" +
                     escaped(transaction.value("termUrl", "")) + "\">\n" + fields + "</form></body>");
}

}  // namespace

std::string threeDSPassResult(const std::string& paReq) { return "Y+" + paReq + "/="; }

void installThreeDS(Sandbox& sandbox) {
  sandbox.route("POST", "/acs", authenticationRequest);
  sandbox.route("POST", "/acs/answer", authenticationAnswer);
}

}  // namespace quor::sandbox::routes
