#include "text/QStringAddition.h"

#include "platform/base/Md5.h"
#include "text/UnicodeText.h"

namespace quor::QStringAddition {

std::string trimmedString(const std::string& text) { return UnicodeText::trimmed(text, false); }

std::string MD5(const std::string& text) { return platform::Md5::hex(text); }

}  // namespace quor::QStringAddition
