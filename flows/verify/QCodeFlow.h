#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/TextRange.h"
#include "text/QLocalizedString.h"

namespace quor {

class QGlobalCTAButton;
class QViewController;

// Flow names of the one-time-code screens. Every code screen carries the flow name it was made
// with and passes it on; where a reset and a step-up class exist, the reset one is chosen when the
// name equals Forgot_Password_Flow, the step-up one otherwise.
inline constexpr const char* Forgot_Password_Flow = "Forgot your Password";
inline constexpr const char* Login_Challenge_Flow = "Login Challenge";

// Small pieces the identity screens share: texts by their English key, ranges of a part of a
// text (UTF-16), the styled subtitles and the event-log records they post.
namespace QCodeFlow {

bool isResetFlow(const std::string& flowName);

// `text` in the regular font of `size` and `color`, with the first occurrence of `boldPart` (when
// given, non-empty and present) in the bold font of the same size.
platform::AttributedString styled(const std::string& text, double size, platform::Color color,
                                  const std::optional<std::string>& boldPart = std::nullopt);

// The template with "<EMAIL>" replaced by `replacement` (every occurrence).
std::string withEmail(std::string templateText, const std::string& replacement);

// Titles a call-to-action button with an English key in the checkout's language.
void setButtonTitle(const std::shared_ptr<QGlobalCTAButton>& button, const std::string& key);

// The "link_click" record of a screen.
void sendLinkClick(const std::string& step);

// The colours of these screens.
inline platform::Color darkText() { return platform::Color::rgb255(51, 51, 51); }
inline platform::Color greyText() { return platform::Color::rgb255(119, 119, 119); }
inline platform::Color errorText() { return platform::Color::rgb255(209, 19, 33); }

}  // namespace QCodeFlow

}  // namespace quor
