#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "text/QLocalizedString.h"

namespace quor::platform {
class Label;
class LayoutConstraint;
class View;
}  // namespace quor::platform

namespace quor {

// Small pieces the password-reset screens share: texts by their English key, label styles, the
// colours, and the vertical stacking that stands in for the layout solver.
namespace QResetScreenParts {

// Where a reset form's first row sits and the gap between its rows, in points.
inline constexpr double kFormTop = 20;
inline constexpr double kFormGap = 12;

inline platform::Color darkGrey() { return platform::Color::rgb255(51, 51, 51); }
inline platform::Color lightGrey() { return platform::Color::rgb255(119, 119, 119); }
inline platform::Color alertRed() { return platform::Color::rgb255(209, 19, 33); }

// The label shows `text` in the regular font of `size` and `color`; `lines` 0 for any number.
void styleLabel(const std::shared_ptr<platform::Label>& label, const std::string& text, double size,
                platform::Color color, int lines);

// A view whose height a constraint gives: the constraint and the frame both take `height`.
void setHeight(const std::shared_ptr<platform::View>& view,
               const std::shared_ptr<platform::LayoutConstraint>& constraint, double height);

// Places each view under the one before it, `gap` points apart, from `top`; the frames' heights
// are kept. A view of height 0 takes no gap. Answers the bottom of the last view.
double stack(const std::vector<std::shared_ptr<platform::View>>& views, double top, double gap);

// The "link_click" record of a screen.
void sendLinkClick(const std::string& step);

}  // namespace QResetScreenParts

}  // namespace quor
