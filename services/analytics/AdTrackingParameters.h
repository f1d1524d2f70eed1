#pragma once

#include <optional>
#include <string>

namespace quor {

// The campaign parameters a launch text carried; the campaign events send them.
struct AdTrackingParameters {
  std::optional<std::string> niflow, nicaller, niptf, nicmp, nichn, nicmpg, niseg, nisite, niplc;
  std::optional<std::string> country, locale, redirect;
  std::optional<std::string> url;
  std::optional<std::string> relationshipID;
  std::optional<std::string> campaignName;
};

}  // namespace quor
