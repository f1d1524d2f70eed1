#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "records/QPaymentInstrument.h"

namespace quor {

class QCarouselPIView;

// Fills a card tile from one card of the wallet (art, title parts, combination type, expiry line,
// and the banner message that says why the card cannot be used) and decides whether the merchant
// takes a card's brand.
//
// Card art: the tile shows the built-in placeholder at once; the first card-art address is fetched
// through the one picture path (QImageFetcher: https or the loopback stand-in, size limit, time-out,
// off the main thread). Fetched pictures are kept by address in a bounded cache (the least recently
// used goes first), so later tiles of the same art show it at once; an address is fetched once at a
// time however many tiles wait for it. A failed fetch leaves the placeholder, is not remembered and
// is tried again at the next filling. A picture that arrives late fills a tile only while that tile
// still shows the same card art. Main thread only.
class QPaymentCardFormatter {
 public:
  static constexpr std::size_t kCardArtCacheLimit = 32;

  static std::shared_ptr<QPaymentCardFormatter> sharedInstance();

  static void formatCarouselPaymentInstrumentView(const std::shared_ptr<QCarouselPIView>& view,
                                                  const QPaymentInstrument& card);
  // The same for a shared card record; a null card leaves the tile as it is.
  static void formatCarouselPaymentInstrumentView(const std::shared_ptr<QCarouselPIView>& view,
                                                  const std::shared_ptr<QPaymentInstrument>& card) {
    if (card) formatCarouselPaymentInstrumentView(view, *card);
  }
  // Whether the merchant takes the card's brand. An empty accepted list of the card manager is
  // filled, for the rest of the checkout, from the payment information's accepted brands.
  static bool isCardTypeAcceptedByMerchant(const QPaymentInstrument& card);
  // "QUOR" "qu", "MASTERCARD" "mc", "AMEX" "am", "DISCOVER" "di", "ORBELIN" "qe", "ELO" "el"; else "".
  static std::string brandCodeForBrand(const std::string& brand);

  // The cached picture of an address (null when none); counts as a use.
  std::shared_ptr<platform::Image> cachedCardArt(const std::string& address);
  std::size_t cachedCardArtCount() const { return cardArtDictionary_.size(); }
  // Card-art addresses being fetched now (a screen dump waits for them to settle).
  std::size_t fetchesUnderWay() const { return waiting_.size(); }

 private:
  void showCardArt(const std::shared_ptr<QCarouselPIView>& view, const std::string& address);
  void store(const std::string& address, const std::shared_ptr<platform::Image>& picture);
  void arrived(const std::string& address, const std::shared_ptr<platform::Image>& picture);

  // Address -> picture, and the addresses from least to most recently used.
  std::map<std::string, std::pair<std::shared_ptr<platform::Image>, std::list<std::string>::iterator>>
      cardArtDictionary_;
  std::list<std::string> recency_;
  // Tiles waiting for an address being fetched.
  std::map<std::string, std::vector<std::weak_ptr<QCarouselPIView>>> waiting_;
};

}  // namespace quor
