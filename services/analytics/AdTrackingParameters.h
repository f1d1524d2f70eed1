#pragma once

#include <map>
#include <optional>
#include <string>

namespace quor {

// The campaign parameters a launch text carried; the campaign events send them.
struct AdTrackingParameters {
  // The campaign name of a launch without a campaign.
  static constexpr const char* OrganicFlow = "ORGANIC";

  std::optional<std::string> niflow, nicaller, niptf, nicmp, nichn, nicmpg, niseg, nisite, niplc;
  std::optional<std::string> country, locale, redirect;
  std::optional<std::string> url;
  std::optional<std::string> relationshipID;
  std::optional<std::string> campaignName;

  // Organic: campaign name "ORGANIC", a fresh relationship id, nothing else.
  AdTrackingParameters();
  // Every field absent.
  static AdTrackingParameters blank();
  // An organic record, then (for a non-empty text) every field from the stored form's member
  // of the same name; an absent member leaves the field absent. Text that is not a JSON object
  // leaves the organic record.
  static AdTrackingParameters initFromJSONString(const std::string& text);

  // Reads the campaign out of a launch text ("...&QURL=<campaign>&..."); a text without a
  // campaign part changes nothing. The relationship id stays.
  void updateWithString(const std::optional<std::string>& launchText);
  // The values of every "ni" name, joined without separator in name order; "" for none.
  static std::string constructCompaignName(const std::map<std::string, std::string>& pairs);
  // "+" as a blank, then percent escapes undone; none when the result is not UTF-8 or an
  // escape is malformed.
  static std::optional<std::string> decodeURLEncoding(const std::string& text);
  // Padded standard base64 is decoded (none when the bytes are not UTF-8); any other text is
  // returned unchanged.
  static std::optional<std::string> decodeBase64Encoding(const std::string& text);
  // The stored form: pretty-printed JSON, absent fields left out.
  std::string getJSONString() const;
  // Yes unless the campaign name is exactly "ORGANIC".
  bool isCampaignFlow() const;

 private:
  struct Blank {};
  explicit AdTrackingParameters(Blank) {}
};

}  // namespace quor
