#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flows/review/QCarouselErrorView.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace quor {

// The tile that shows one postal address in at most four centred lines (the first at most 18
// characters, the others 20, longer ones cut with "..."), with the error banner for an address the
// merchant does not take. An empty or absent line collapses with the gap above it; an absent line
// keeps the text its label had. init()/initWithFrame() set it up at once; one made with
// make_shared sets itself up at its first use (the set-up needs the shared pointer).
class QCarouselAddressView : public platform::View {
 public:
  static std::shared_ptr<QCarouselAddressView> init() { return initWithFrame(platform::Rect(0, 0, 100, 100)); }
  static std::shared_ptr<QCarouselAddressView> initWithFrame(platform::Rect frame);
  explicit QCarouselAddressView(platform::Rect frame = {});

  const std::string& errorMessage() const { return errorMessage_; }
  void setErrorMessage(const std::string& message);
  const std::string& shortErrorMessage() const { return shortErrorMessage_; }
  void setShortErrorMessage(const std::string& message);
  const std::optional<std::string>& line1() const { return line1_; }
  void setLine1(std::optional<std::string> line);
  const std::optional<std::string>& line2() const { return line2_; }
  void setLine2(std::optional<std::string> line);
  const std::optional<std::string>& line3() const { return line3_; }
  void setLine3(std::optional<std::string> line);
  const std::optional<std::string>& line4() const { return line4_; }
  void setLine4(std::optional<std::string> line);

  std::shared_ptr<QCarouselErrorView> errorView() const { return errorView_; }
  std::shared_ptr<platform::View> addressView() const { return addressView_; }
  // Labels 1 to 4 (index 0 to 3).
  std::shared_ptr<platform::Label> addressLine(int index) const { return labels_.at(static_cast<std::size_t>(index)); }
  // Height and gap above of line 1 to 4 (the gap of line 1 is always 0).
  double lineHeight(int index) const;
  double lineGap(int index) const;
  platform::Size preferredProportions() const { return preferredProportions_; }

  void updateAddress();
  // The text a label shows for a line: cut at 19 characters (first line) or 21 (the others).
  static platform::AttributedString formatTextWith(const std::string& text, bool showFirstLabel);

  static unsigned intFromHexString(const std::string& hex) { return QCarouselErrorView::intFromHexString(hex); }
  static platform::Color colorWithHexString(const std::string& hex, double alpha) {
    return QCarouselErrorView::colorWithHexString(hex, alpha);
  }

  void layoutSubviews() override;
  // One line: the shown lines and the banner.
  void describeAttributes(std::vector<std::string>& out) const override;
  bool dumpsSubviews() const override { return false; }

 private:
  void sharedInit();
  void ensureSetUp();
  void didMoveToSuperview() override;

  std::string errorMessage_;
  std::string shortErrorMessage_;
  std::optional<std::string> line1_, line2_, line3_, line4_;
  std::shared_ptr<QCarouselErrorView> errorView_;
  std::shared_ptr<platform::View> addressView_;
  std::vector<std::shared_ptr<platform::Label>> labels_;
  double addressLineInset_ = 5;
  double addressLineHeight_ = 14;
  double fontSize_ = 11;
  // Heights of lines 1 to 4, gaps above lines 2 to 4 (index 1 to 3; index 0 unused).
  std::vector<std::shared_ptr<platform::LayoutConstraint>> heightConstraints_, topConstraints_;
  bool setUp_ = false;
  platform::Size preferredProportions_{1.0, 0.7628205128205128};
};

}  // namespace quor
