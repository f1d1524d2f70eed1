/*
 * Styles labels, sizes and stacks views and logs link clicks for the reset screens; heights have
 * to be set before stacking, because stacking reads them from the frames.
 */
#include "flows/reset/QResetScreenParts.h"

#include <optional>

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "services/analytics/ZNTLogger.h"
#include "text/QLocalizedString.h"
#include "ui/QFontManager.h"

namespace quor::QResetScreenParts {

void styleLabel(const std::shared_ptr<platform::Label>& label, const std::string& text, double size,
                platform::Color color, int lines) {
  if (!label) return;
  label->setFont(QFontManager::SDKFont(size));
  label->setTextColor(color);
  label->setNumberOfLines(lines);
  label->setText(text);
}

void setHeight(const std::shared_ptr<platform::View>& view,
               const std::shared_ptr<platform::LayoutConstraint>& constraint, double height) {
  // Either pointer may be null: a constraint alone still takes the height, and a view alone still
  // gets its frame.
  if (constraint) constraint->setConstant(height);
  if (!view) return;
  const platform::Rect f = view->frame();
  view->setFrame({f.x(), f.y(), f.width(), height});
}

double stack(const std::vector<std::shared_ptr<platform::View>>& views, double top, double gap) {
  double y = top;
  bool first = true;
  for (const auto& view : views) {
    if (!view) continue;
    const platform::Rect f = view->frame();
    // A collapsed view moves to the current bottom but adds no gap. From top 20 with gap 12,
    // heights 30, 0 and 40 land at 20, 50 and 62, and the answer is 102.
    if (f.height() <= 0) {
      view->setFrame({f.x(), y, f.width(), 0});
      continue;
    }
    if (!first) y += gap;
    view->setFrame({f.x(), y, f.width(), f.height()});
    y += f.height();
    first = false;
  }
  return y;
}

void sendLinkClick(const std::string& step) {
  ZNTLogger::sendZNTInfo({{ZNT_EVENT_KEY, ZNT_EVENT_NAME_LINK_CLICK_VALUE},
                          {ZNT_EVENT_ACTION_KEY, ZNT_ACTION_NAME_CLICK_VALUE},
                          {ZNT_EVENT_STEP_KEY, step},
                          {ZNT_EVENT_TYPE_KEY, ZNT_SCREEN_VALUE}});
}

}  // namespace quor::QResetScreenParts
