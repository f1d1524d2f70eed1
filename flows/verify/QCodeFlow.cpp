/*
 * Holds the small stateless helpers the code screens share: picking the reset flow by name,
 * building subtitle text and titling a button. A screen usually fills the localized template
 * through withEmail and hands the result to styled, with the same name as the bold part.
 */
#include "flows/verify/QCodeFlow.h"

#include "platform/base/Utf16.h"
#include "records/QLocaleManager.h"
#include "services/analytics/ZNTLogger.h"
#include "text/QLocalizedString.h"
#include "ui/QFontManager.h"
#include "ui/QGlobalCTAButton.h"

namespace quor::QCodeFlow {

bool isResetFlow(const std::string& flowName) { return flowName == Forgot_Password_Flow; }

platform::AttributedString styled(const std::string& text, double size, platform::Color color,
                                  const std::optional<std::string>& boldPart) {
  platform::TextAttributes regular;
  regular.font = QFontManager::SDKFont(size);
  regular.foregroundColor = color;
  platform::AttributedString result(text, regular);
  if (boldPart) {
    const auto range = platform::rangeOf(text, *boldPart);
    if (range.length > 0) {
      platform::TextAttributes bold;
      bold.font = QFontManager::SDKBoldFont(size);
      result.addAttributes(bold, range);
    }
  }
  return result;
}

// After each replacement the search resumes behind the inserted text, so a replacement that itself
// contains the marker can't loop forever. For "to <EMAIL>." and "Ann" the marker is found at 3,
// the text becomes "to Ann." and the search goes on from 6.
std::string withEmail(std::string templateText, const std::string& replacement) {
  static const std::string kMarker = "<EMAIL>";
  for (auto at = templateText.find(kMarker); at != std::string::npos;
       at = templateText.find(kMarker, at + replacement.size())) {
    templateText.replace(at, kMarker.size(), replacement);
  }
  return templateText;
}

void setButtonTitle(const std::shared_ptr<QGlobalCTAButton>& button, const std::string& key) {
  if (!button) return;
  button->setLocale(QLocaleManager::sharedInstance()->sdkLocale());
  button->setTitleContent(key);
}

void sendLinkClick(const std::string& step) {
  ZNTLogger::sendZNTInfo({{ZNT_EVENT_KEY, ZNT_EVENT_NAME_LINK_CLICK_VALUE},
                          {ZNT_EVENT_ACTION_KEY, ZNT_ACTION_NAME_CLICK_VALUE},
                          {ZNT_EVENT_STEP_KEY, step},
                          {ZNT_EVENT_TYPE_KEY, ZNT_SCREEN_VALUE}});
}

}  // namespace quor::QCodeFlow
