/*
 * Turns a card record into the texts, art and banner of one tile, and tells whether the merchant
 * takes a brand. Filling is one pass on the main thread: placeholder art, title, funding type,
 * expiry line, then the banner for the first obstacle found. Art not yet cached takes a second
 * path: the tile waits under its address, and the fetch answer stores the picture and hands it to
 * tiles still showing that address. Cache and waiting list live in one lazily made shared object,
 * and a generation counter, raised on reset, tells which answers still count.
 */
#include "flows/review/QPaymentCardFormatter.h"

#include <cassert>
#include <mutex>

#include "flows/review/QCarouselPIView.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormatter.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Utf16.h"
#include "records/QDataModel.h"
#include "records/QuorPaymentInfo.h"
#include "services/QImageFetcher.h"
#include "services/QPaymentInstrumentManager.h"
#include "text/QLocalizedString.h"
#include "text/SDKImage.h"

namespace quor {

namespace {

// Thirty days: an expiry month that begins sooner shows its four-digit year.
constexpr double kExpirySoonSeconds = 2592000;

// Fills each "%@" of the format with the next argument.
std::string fillFormat(const std::string& format, const std::vector<std::string>& args) {
  // Slots are filled strictly in order, so "%@/%@/01" with "2027" and "03" gives "2027/03/01". A
  // slot without an argument becomes empty, surplus arguments are ignored, and a "%@" inside an
  // argument is not filled again.
  std::string out;
  std::size_t next = 0, at = 0;
  while (true) {
    auto slot = format.find("%@", at);
    if (slot == std::string::npos) break;
    out += format.substr(at, slot - at);
    out += next < args.size() ? args[next] : std::string();
    ++next;
    at = slot + 2;
  }
  return out + format.substr(at);
}

bool isBlankCharacter(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x1680 ||
         c == 0x202F || c == 0x205F;
}

// Trims spaces of any kind and tabs (not line breaks) from both ends.
std::string trimBlanks(const std::string& text) {
  // The text is decoded to code points first, because a wide space takes several bytes in UTF-8
  // and cannot be recognised byte by byte.
  std::u32string wide;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the number of continuation bytes. For E3 80 80 it is 2: the lead leaves
    // 3, and two shifts by six bits make 0x3000, the ideographic space.
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    // The bound on i + k keeps a sequence cut off at the end of the text from being read past it.
    for (int k = 1; k <= extra && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    wide.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  std::size_t begin = 0, end = wide.size();
  while (begin < end && isBlankCharacter(wide[begin])) ++begin;
  while (end > begin && isBlankCharacter(wide[end - 1])) --end;
  // Cut the UTF-8 text at the same code points.
  std::size_t byteBegin = 0, byteEnd = 0, cp = 0;
  // The loop may reach i == text.size(), since end equals the code point count when nothing is
  // trimmed at the back. For a no-break space followed by "ab", begin is 1 and end is 3, which
  // become bytes 2 and 4. Blank text gives two equal positions and so an empty result.
  for (std::size_t i = 0; i <= text.size(); ++cp) {
    if (cp == begin) byteBegin = i;
    if (cp == end) {
      byteEnd = i;
      break;
    }
    if (i == text.size()) break;
    unsigned char c = static_cast<unsigned char>(text[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  return text.substr(byteBegin, byteEnd - byteBegin);
}

struct FormatterState {
  std::shared_ptr<QPaymentCardFormatter> instance;
  // Bumped by the test reset, so answers from before it are dropped.
  std::uint64_t generation = 0;
};

FormatterState& formatterState() {
  static FormatterState s;
  static std::once_flag registered;
  // The hook is registered once, on first use of the state. Its lambda needs no capture because s
  // has static storage.
  std::call_once(registered, [] {
    platform::registerResetHook("QPaymentCardFormatter", [] {
      s.instance.reset();
      ++s.generation;
    });
  });
  return s;
}

// Whether the expiry month begins within thirty days of today (or cannot be read).
bool expiresWithinThirtyDays(const std::string& year, const std::string& month) {
  // Today goes through text and back to lose its time of day, so both dates are read by the same
  // pattern and compared as whole days. On 10 March 2027, April 2027 starts in 22 days and counts
  // as soon; May 2027 starts in 52 days and does not. A month already begun gives a negative
  // difference and also counts.
  const char* pattern = "yyyy/MM/dd";
  auto todayText = platform::DateFormatter::format(platform::Clock::current().wallTime(), pattern, "en_US_POSIX");
  auto today = todayText ? platform::DateFormatter::parse(*todayText, pattern, "en_US_POSIX") : std::nullopt;
  auto expiry = platform::DateFormatter::parse(fillFormat("%@/%@/01", {year, month}), pattern, "en_US_POSIX");
  if (!today || !expiry) return true;
  return *expiry - *today < kExpirySoonSeconds;
}

}  // namespace

std::shared_ptr<QPaymentCardFormatter> QPaymentCardFormatter::sharedInstance() {
  auto& s = formatterState();
  if (!s.instance) s.instance = std::make_shared<QPaymentCardFormatter>();
  return s.instance;
}

std::string QPaymentCardFormatter::brandCodeForBrand(const std::string& brand) {
  // The lookup is exact and in capitals, so callers with free text must trim and raise it first,
  // as the merchant's list is below.
  static const std::map<std::string, std::string> codes = {{"QUOR", "qu"},     {"MASTERCARD", "mc"}, {"AMEX", "am"},
                                                           {"DISCOVER", "di"}, {"ORBELIN", "qe"},    {"ELO", "el"}};
  auto it = codes.find(brand);
  return it == codes.end() ? std::string() : it->second;
}

bool QPaymentCardFormatter::isCardTypeAcceptedByMerchant(const QPaymentInstrument& card) {
  std::string code = brandCodeForBrand(card.cardBrand.value_or(""));
  auto manager = QPaymentInstrumentManager::sharedInstance();
  // The list is built before the card's own code is tested, so a card of unknown brand fills it
  // too. If no merchant brand maps to a code, the stored list is empty and the next call builds it
  // again.
  if (manager->acceptedCardTypesByMerchant().empty()) {
    std::vector<std::string> accepted;
    auto info = QDataModel::sharedInstance()->paymentInfo();
    if (info && info->acceptedPaymentTypesAndBrands()) {
      for (const auto& brand : *info->acceptedPaymentTypesAndBrands()) {
        std::string upper;
        for (char c : trimBlanks(brand)) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Unknown brands are dropped, which keeps empty codes out of the list.
        if (auto mapped = brandCodeForBrand(upper); !mapped.empty()) accepted.push_back(mapped);
      }
    }
    manager->setAcceptedCardTypesByMerchant(std::move(accepted));
  }
  if (code.empty()) return false;
  const auto& list = manager->acceptedCardTypesByMerchant();
  return std::find(list.begin(), list.end(), code) != list.end();
}

std::shared_ptr<platform::Image> QPaymentCardFormatter::cachedCardArt(const std::string& address) {
  auto it = cardArtDictionary_.find(address);
  if (it == cardArtDictionary_.end()) return nullptr;
  // splice moves the list node without invalidating iterators, so the one kept in the map entry
  // still points at this address.
  recency_.splice(recency_.end(), recency_, it->second.second);
  return it->second.first;
}

void QPaymentCardFormatter::store(const std::string& address, const std::shared_ptr<platform::Image>& picture) {
  // Replacing a picture leaves the count as it was, so nothing needs to be evicted.
  if (auto it = cardArtDictionary_.find(address); it != cardArtDictionary_.end()) {
    it->second.first = picture;
    recency_.splice(recency_.end(), recency_, it->second.second);
    return;
  }
  // Eviction stops below the limit, leaving room for the new entry: at 32 entries one goes, and
  // the insertion brings the count back to 32.
  while (cardArtDictionary_.size() >= kCardArtCacheLimit && !recency_.empty()) {
    cardArtDictionary_.erase(recency_.front());
    recency_.pop_front();
  }
  // The address joins the list first because the map entry stores the iterator to that new last
  // node. Map and list must keep the same addresses.
  recency_.push_back(address);
  cardArtDictionary_[address] = {picture, std::prev(recency_.end())};
}

void QPaymentCardFormatter::showCardArt(const std::shared_ptr<QCarouselPIView>& view, const std::string& address) {
  if (auto picture = cachedCardArt(address)) {
    view->setCardArtImage(picture);
    return;
  }
  // An entry under the address marks a fetch under way. It must exist before the fetch starts,
  // since arrived() takes its tiles from there.
  auto& tiles = waiting_[address];
  // Held weakly, so a slow fetch does not keep a discarded tile alive.
  tiles.push_back(view);
  if (tiles.size() > 1) return;  // already on its way
  std::uint64_t generation = formatterState().generation;
  QImageFetcher::fetchCardArt(address, [address, generation](std::shared_ptr<platform::Image> picture, std::string,
                                                             std::optional<platform::Error>) {
    // After a reset sharedInstance() would make a new object, and an old answer must not fill its
    // cache.
    if (generation != formatterState().generation) return;
    sharedInstance()->arrived(address, picture);
  });
}

void QPaymentCardFormatter::arrived(const std::string& address, const std::shared_ptr<platform::Image>& picture) {
  // The entry is removed before the result is looked at, so after a failure the next filling finds
  // no fetch under way and starts one.
  auto tiles = std::move(waiting_[address]);
  waiting_.erase(address);
  if (!picture) return;  // the placeholder stays; the next filling tries again
  store(address, picture);
  for (auto& weak : tiles) {
    // A tile refilled with another card meanwhile keeps that card's art.
    if (auto tile = weak.lock(); tile && tile->cardArtAddress() == address) tile->setCardArtImage(picture);
  }
}

// Later steps overwrite earlier ones: the combination branch replaces title parts, and the last
// block may replace the expiry line. Both messages are reset at the start so that a reused tile
// does not keep those of its former card.
void QPaymentCardFormatter::formatCarouselPaymentInstrumentView(const std::shared_ptr<QCarouselPIView>& view,
                                                                const QPaymentInstrument& card) {
  assert(platform::RunLoop::main().isCurrentThread() && "tiles are filled on the main thread");
  if (!view) return;
  view->setErrorMessage("");
  view->setShortErrorMessage(localized("Not Available"));

  const std::string brand = card.cardBrand.value_or("");
  view->setCardArtImage(SDKImage::sdkImageNamed(brand == "QUOR" ? "card_quor-infocus" : "card_generic_infocus"));
  std::string artAddress;
  if (!card.cardArts.empty() && card.cardArts.front().url) artAddress = *card.cardArts.front().url;
  // Set before the art is asked for, because arrived() compares it. An empty address is set too,
  // so that a late picture for the tile's former card is turned away.
  view->setCardArtAddress(artAddress);
  if (!artAddress.empty()) sharedInstance()->showCardArt(view, artAddress);

  std::optional<std::string> nickName;
  if (card.nickName) {
    // Lengths count UTF-16 units after trimming. A name of 21 units stays whole; one of 22 is cut
    // to 18 units plus three dots, 21 in all.
    nickName = trimBlanks(*card.nickName);
    if (platform::Utf16::length(*nickName) >= 22)
      nickName = fillFormat("%@...", {platform::Utf16::substring(*nickName, 0, 18)});
  }
  const std::string displayBrand = QPaymentInstrumentManager::cardBrandDisplayTextFromBrandString(brand).value_or("");
  view->setCardNickName(nickName);
  view->setCardLastFourDigits(card.lastFourDigits.value_or(""));
  view->setCardBrand(displayBrand);

  if (card.isCombinationCard) {
    view->setIsComboCard(true);
    // Once a funding choice is made, the tile shows its type, otherwise the title line asks for
    // one. "DEBIT" is shown as "Orbelin", and types other than the two named pass unchanged.
    if (card.isComboCardSet) {
      std::string type = card.cardType.value_or("");
      if (type == "CREDIT")
        type = "Credit";
      else if (type == "DEBIT")
        type = "Orbelin";
      view->setComboCardType(type);
      view->setCardNickName(nickName);
      view->setCardBrand(displayBrand);
    } else {
      view->setCardNickName(localized("Select Funding Option"));
      view->setComboCardType("");
    }
  }

  const std::string month = card.expirationMonth.value_or("");
  const std::string year = card.expirationYear.value_or("");
  // Drops the century: "2027" becomes "27", so the line reads "Expires 03/27" in the English
  // format.
  const std::string shortYear = platform::Utf16::substringFrom(year, 2);
  const std::string expiryFormat = localized("%@ %@/%@");
  const std::string expiry =
      fillFormat(expiryFormat, {localized(card.expired ? "Expired" : "Expires"), month, shortYear});
  view->setCardExpirationString(expiry);

  if (card.accepted) {
    // The order ranks the obstacles, and only the first one is shown. The thirty-day test comes
    // last and sets no error; it only rewrites the line with the full year, as in "Expires
    // 03/2027".
    if (card.expired) {
      view->setErrorMessage(expiry);
    } else if (card.verificationStatus.value_or("") != CARD_VERIFIED) {
      view->setErrorMessage(localized("Additional card information required before continuing."));
    } else if (card.disabledFor3DS) {
      view->setErrorMessage(localized("Not available to use."));
    } else if (expiresWithinThirtyDays(year, month)) {
      view->setCardExpirationString(fillFormat(expiryFormat, {localized("Expires"), month, year}));
    }
  } else if (!isCardTypeAcceptedByMerchant(card)) {
    // The brand is joined on as the record spells it, not as its display name.
    view->setErrorMessage(brand.empty() ? localized("This merchant does not accept this card")
                                        : localized("This merchant does not accept ") + brand);
  } else if (card.billingAddress && card.billingAddress->billingAccepted) {
    // Brand and billing address are both fine here, so neither can be named as the reason and the
    // general message is used.
    view->setErrorMessage(localized("This merchant does not accept this card"));
  } else {
    // Reached with a billing address that is not accepted, and also when the card has none.
    view->setErrorMessage(localized("Billing address not supported by the merchant."));
  }
}

}  // namespace quor
