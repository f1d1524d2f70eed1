/*
 * Declares two carousel tiles and the formatters that fill them. A formatter is a stateless set of
 * static functions: it gets a shared tile and a shared record and writes through the tile's
 * setters, while the tile holds its own texts and labels. The records are only named here, so code
 * that reads their fields needs the record headers as well.
 */
#pragma once

// Stand-ins for the carousel's card and address tiles and their formatters: as much as the
// review screen needs to fill and show a tile (title, expiry and error lines, address lines).

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace quor {

// Forward declarations are enough because the formatters take the records by shared pointer and
// read no field here.
struct QAddress;
struct QPaymentInstrument;

class QCarouselPIView : public platform::View {
 public:
  explicit QCarouselPIView(platform::Rect frame);

  void setCardNickName(const std::string& v);
  void setCardBrand(const std::string& v);
  void setCardLastFourDigits(const std::string& v);
  void setCardExpirationString(const std::string& v);
  void setIsComboCard(bool v);
  void setComboCardType(const std::string& v);
  void setErrorMessage(const std::string& v);
  // Only stores the text; unlike the error label, no label member is set aside for it.
  void setShortErrorMessage(const std::string& v) { shortErrorMessage_ = v; }
  const std::string& errorMessage() const { return errorMessage_; }
  const std::string& cardNickName() const { return nickName_; }

 private:
  void rebuildTitle();
  // The short message starts as an untranslated "Not Available" and stays so until a formatter
  // sets a localized one.
  std::string nickName_, brand_, lastFour_, comboType_, errorMessage_, shortErrorMessage_ = "Not Available";
  bool isComboCard_ = false;
  std::shared_ptr<platform::Label> title_, expiry_, error_;
};

class QCarouselAddressView : public platform::View {
 public:
  explicit QCarouselAddressView(platform::Rect frame);
  void setLines(const std::string& text);
  void setErrorMessage(const std::string& message);

 private:
  std::shared_ptr<platform::Label> lines_, error_;
};

class QPaymentCardFormatter {
 public:
  static void formatCarouselPaymentInstrumentView(const std::shared_ptr<QCarouselPIView>& view,
                                                  const std::shared_ptr<QPaymentInstrument>& card);
};

class QAddressCardFormatter {
 public:
  static void formatCarouselAddressView(const std::shared_ptr<QCarouselAddressView>& view,
                                        const std::shared_ptr<QAddress>& address, bool asShipping);
};

}  // namespace quor
