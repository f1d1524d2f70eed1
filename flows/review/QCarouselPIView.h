#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flows/review/QCarouselErrorView.h"
#include "flows/review/QCarouselPIViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace quor {

// The tile that shows one card in a card carousel: the card art inside the error banner's frame,
// a one-line title ("nickname or brand (x-last four)"), a two-line description (the expiry), and,
// for a combination card, a drop-down that reports a tap to the delegate. It knows nothing of
// cards: every setter rebuilds what depends on it. init()/initWithFrame() set it up at once; one
// made with make_shared sets itself up at its first use (the set-up needs the shared pointer).
class QCarouselPIView : public platform::View {
 public:
  static std::shared_ptr<QCarouselPIView> init() { return initWithFrame(platform::Rect(0, 0, 100, 100)); }
  static std::shared_ptr<QCarouselPIView> initWithFrame(platform::Rect frame);
  explicit QCarouselPIView(platform::Rect frame = {});

  std::shared_ptr<QCarouselPIViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QCarouselPIViewDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::string& cardLastFourDigits() const { return cardLastFourDigits_; }
  void setCardLastFourDigits(const std::string& digits);
  const std::optional<std::string>& cardNickName() const { return cardNickName_; }
  void setCardNickName(const std::optional<std::string>& nickName);
  bool isComboCard() const { return isComboCard_; }
  void setIsComboCard(bool combo);
  const std::string& comboCardType() const { return comboCardType_; }
  void setComboCardType(const std::string& type);
  const std::string& cardBrand() const { return cardBrand_; }
  void setCardBrand(const std::string& brand);
  const std::string& cardExpirationString() const { return cardExpirationString_; }
  void setCardExpirationString(const std::string& expiry);
  const std::string& errorMessage() const { return errorMessage_; }
  void setErrorMessage(const std::string& message);
  const std::string& shortErrorMessage() const { return shortErrorMessage_; }
  void setShortErrorMessage(const std::string& message);
  // Not stored: the card image view's picture.
  std::shared_ptr<platform::Image> cardArtImage() const { return cardImageView_->image(); }
  void setCardArtImage(std::shared_ptr<platform::Image> image);

  std::shared_ptr<platform::ImageView> cardImageView() const { return cardImageView_; }
  std::shared_ptr<QCarouselErrorView> errorView() const { return errorView_; }
  std::shared_ptr<platform::Label> cardTitleLabel() const { return cardTitleLabel_; }
  std::shared_ptr<platform::Label> cardDescriptionLabel() const { return cardDescriptionLabel_; }
  std::shared_ptr<platform::Button> comboDropDownButton() const { return comboDropDownButton_; }
  std::shared_ptr<platform::LayoutConstraint> comboDropDownButtonWidthConstraint() const {
    return comboDropDownButtonWidthConstraint_;
  }
  platform::Size preferredProportions() const { return preferredProportions_; }

  // The card-art address the formatter last put on this tile (a late picture is taken only while
  // the tile still shows that card); empty for none.
  const std::string& cardArtAddress() const { return cardArtAddress_; }
  void setCardArtAddress(std::string address) { cardArtAddress_ = std::move(address); }

  void updateTitleLabel();
  void updateDescriptionLabel();
  void updateForComboCard();

  void layoutSubviews() override;
  // One line: title, description, art, drop-down and banner.
  void describeAttributes(std::vector<std::string>& out) const override;
  bool dumpsSubviews() const override { return false; }

 private:
  void sharedInit();
  void ensureSetUp();
  void didMoveToSuperview() override;
  void didTouchComboCardDropDown();

  std::weak_ptr<QCarouselPIViewDelegate> delegate_;
  std::string cardLastFourDigits_ = "XXXX";
  std::optional<std::string> cardNickName_;
  bool isComboCard_ = false;
  std::string comboCardType_ = "Credit";
  std::string cardBrand_ = "QUOR";
  std::string cardExpirationString_ = "Expires 00/00";
  std::string errorMessage_;
  std::string shortErrorMessage_ = "Not Available";
  std::shared_ptr<platform::ImageView> cardImageView_;
  std::shared_ptr<QCarouselErrorView> errorView_;
  std::shared_ptr<platform::Label> cardTitleLabel_;
  std::shared_ptr<platform::Label> cardDescriptionLabel_;
  std::shared_ptr<platform::Button> comboDropDownButton_;
  std::shared_ptr<platform::LayoutConstraint> comboDropDownButtonWidthConstraint_;
  bool setUp_ = false;
  platform::Size preferredProportions_{5.0, 5.0};
  std::string cardArtAddress_;
};

}  // namespace quor
