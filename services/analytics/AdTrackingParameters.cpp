/*
 * Extracts campaign parameters from a launch text and converts them to and from a stored JSON
 * form. updateWithString finds the campaign part, undoes its URL escapes, then its base64 if it
 * has any, and splits the result into name and value pairs that fill the fields. getJSONString and
 * initFromJSONString must use the same member names, or a field is lost between saving and
 * loading; campaignName goes under "cmpid".
 */
#include "services/analytics/AdTrackingParameters.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/AsciiText.h"
#include "platform/base/Base64.h"
#include "platform/base/Uuid.h"

namespace quor {

using nlohmann::json;

namespace {

// Empty pieces are kept: "a&&b" gives "a", "" and "b", and an empty text gives one empty piece.
// The separator must not be empty, since the search position would then never advance.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (auto pos = text.find(separator); pos != std::string::npos; pos = text.find(separator, from)) {
    pieces.push_back(text.substr(from, pos - from));
    from = pos + separator.size();
  }
  pieces.push_back(text.substr(from));
  return pieces;
}

bool isValidUTF8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    unsigned min;
    unsigned code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so that index must lie inside the text.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      code = (code << 6) | (cc & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past the Unicode range. The bytes C3 A9 give
    // 0xE9, which is at least 0x80 and passes; C0 80 gives 0 and fails.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool isBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// ^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$ on a length that is a
// multiple of four.
bool looksLikeBase64(const std::string& text) {
  if (text.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool lastGroup = i + 4 >= text.size();
    const std::size_t pos = i % 4;
    if (isBase64Character(text[i])) continue;
    if (!lastGroup || text[i] != '=') return false;
    // Padding: "xx==" or "xxx=".
    if (pos == 3) continue;
    // Reading i + 1 stays in bounds because the length is a multiple of four and this is the third
    // place of a group.
    if (pos == 2 && text[i + 1] == '=') continue;
    return false;
  }
  return true;
}

std::optional<std::string> member(const json& object, const char* name) {
  auto it = object.find(name);
  // A number or null counts as absent; get<std::string> would throw on it.
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

AdTrackingParameters::AdTrackingParameters()
    : relationshipID(platform::Uuid::uuidString()), campaignName(std::string(OrganicFlow)) {}

AdTrackingParameters AdTrackingParameters::blank() { return AdTrackingParameters(Blank{}); }

AdTrackingParameters AdTrackingParameters::initFromJSONString(const std::string& text) {
  AdTrackingParameters p;
  if (text.empty()) return p;
  // With exceptions off, broken text parses to a discarded value, which the object check below
  // turns away.
  const json stored = json::parse(text, nullptr, false);
  // A damaged stored value is no campaign.
  if (!stored.is_object()) return p;
  p.niflow = member(stored, "niflow");
  p.nicaller = member(stored, "nicaller");
  p.niptf = member(stored, "niptf");
  p.nicmp = member(stored, "nicmp");
  p.nichn = member(stored, "nichn");
  p.nicmpg = member(stored, "nicmpg");
  p.niseg = member(stored, "niseg");
  p.nisite = member(stored, "nisite");
  p.niplc = member(stored, "niplc");
  p.country = member(stored, "country");
  p.locale = member(stored, "locale");
  p.redirect = member(stored, "redirect");
  // Without a "cmpid" member the name becomes absent, no longer "ORGANIC", and isCampaignFlow then
  // answers yes.
  p.campaignName = member(stored, "cmpid");
  p.relationshipID = member(stored, "relationshipID");
  p.url = member(stored, "url");
  return p;
}

std::optional<std::string> AdTrackingParameters::decodeURLEncoding(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // This runs before the base64 step, so a "+" that belongs to base64 must arrive as "%2B".
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = platform::hexDigitValue(text[i + 1]), lo = platform::hexDigitValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // "%3D" gives 3 * 16 + 13 = 61, the "=" sign.
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  // Checked on the whole result, because one character may be spread over several escapes.
  if (!isValidUTF8(out)) return std::nullopt;
  return out;
}

std::optional<std::string> AdTrackingParameters::decodeBase64Encoding(const std::string& text) {
  // "niflow=x" has a length of eight, but its "=" is followed by "x", so it passes through as
  // plain text.
  if (!looksLikeBase64(text)) return text;
  auto bytes = platform::Base64::decode(text);
  if (!bytes || !isValidUTF8(*bytes)) return std::nullopt;
  return bytes;
}

std::string AdTrackingParameters::constructCompaignName(const std::map<std::string, std::string>& pairs) {
  std::string name;
  for (const auto& [key, value] : pairs) {
    // Takes every name that starts with "ni", not just the known fields. With nicmp "spring" and
    // nichn "mail" the result is "mailspring", as the map sorts nichn first.
    if (key.size() >= 2 && key.compare(0, 2, "ni") == 0) name += value;
  }
  return name;
}

void AdTrackingParameters::updateWithString(const std::optional<std::string>& launchText) {
  if (!launchText || launchText->empty()) return;
  std::optional<std::string> campaign;
  for (const auto& piece : split(*launchText, "&")) {
    auto at = piece.find("QURL=");
    if (at == std::string::npos) continue;
    campaign = piece.substr(at + 5);
    break;
  }
  if (!campaign || campaign->empty()) return;

  std::optional<std::string> decoded = decodeURLEncoding(*campaign);
  if (decoded) decoded = decodeBase64Encoding(*decoded);
  // From here on the old campaign is replaced even when decoding failed: url and the parameters
  // become absent and the name becomes "".
  url = decoded;

  std::map<std::string, std::string> pairs;
  if (decoded) {
    for (const auto& piece : split(*decoded, "&")) {
      auto parts = split(piece, "=");
      // Pieces without exactly one "=" are dropped, "a=" gives an empty value, and the last of two
      // equal names wins.
      if (parts.size() == 2) pairs[parts[0]] = parts[1];
    }
  }
  auto value = [&pairs](const char* name) -> std::optional<std::string> {
    auto it = pairs.find(name);
    return it == pairs.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  niflow = value("niflow");
  nicaller = value("nicaller");
  niptf = value("niptf");
  nicmp = value("nicmp");
  nichn = value("nichn");
  nicmpg = value("nicmpg");
  niseg = value("niseg");
  nisite = value("nisite");
  niplc = value("niplc");
  country = value("country");
  locale = value("locale");
  redirect = value("redirect");
  auto cmpid = value("cmpid");
  campaignName = cmpid && !cmpid->empty() ? *cmpid : constructCompaignName(pairs);
}

std::string AdTrackingParameters::getJSONString() const {
  json out = json::object();
  auto put = [&out](const char* name, const std::optional<std::string>& v) {
    if (v) out[name] = *v;
  };
  put("niflow", niflow);
  put("nicaller", nicaller);
  put("niptf", niptf);
  put("nicmp", nicmp);
  put("nichn", nichn);
  put("nicmpg", nicmpg);
  put("niseg", niseg);
  put("nisite", nisite);
  put("niplc", niplc);
  put("country", country);
  put("locale", locale);
  put("redirect", redirect);
  put("cmpid", campaignName);
  put("relationshipID", relationshipID);
  put("url", url);
  // The replace handler substitutes invalid UTF-8, where the default one would throw.
  return out.dump(2, ' ', false, json::error_handler_t::replace);
}

bool AdTrackingParameters::isCampaignFlow() const { return !campaignName || *campaignName != OrganicFlow; }

}  // namespace quor
