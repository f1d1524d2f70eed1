#pragma once

#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace quor::QFormFieldDump {

// The one-line dump of a form field: its value as shown (dots when secure) or its placeholder,
// the label above it as a title or an error, and its input's state.
inline void describe(std::vector<std::string>& out, const platform::TextField& input, bool showsPlaceholder,
                     const std::string& placeholder, const platform::Label* label, bool labelShowsError) {
  if (showsPlaceholder)
    out.push_back("placeholder=\"" + placeholder + "\"");
  else
    out.push_back("\"" + input.displayedText() + "\"");
  if (label && !label->isHidden() && label->textColor().alpha > 0 && !label->text().empty())
    out.push_back((labelShowsError ? "error=\"" : "title=\"") + label->text() + "\"");
  input.describeInputState(out);
}

// A control shown beside the input, by name.
inline void describeControl(std::vector<std::string>& out, const platform::View* control, const char* name) {
  if (control && !control->isHidden()) out.push_back(name);
}

}  // namespace quor::QFormFieldDump
