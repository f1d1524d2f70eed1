#pragma once

#include <cstdint>

namespace quor {

// A card's brand as the card screens and tiles know it.
enum QCardType : std::uint64_t {
  QCardTypeQuor = 0,
  QCardTypeMasterCard = 1,
  QCardTypeDinersClub = 2,
  QCardTypeAmericanExpress = 3,
  QCardTypeDiscover = 4,
  QCardTypeQuorOrbelin = 5,
  QCardTypeELO = 6,
  QCardTypeUnknown = 7,
};

// Two-letter brand codes.
inline constexpr const char* QQuorCard = "qu";
inline constexpr const char* QMasterCard = "mc";
inline constexpr const char* QAmericanExpressCard = "am";
inline constexpr const char* QDiscoverCard = "di";
inline constexpr const char* QQuorOrbelinCard = "qe";
inline constexpr const char* QELOCard = "el";

// Brand values the service and the merchant use.
inline constexpr const char* QQuorCardTypeForMerchant = "QUOR";
inline constexpr const char* QMasterCardTypeForMerchant = "MASTERCARD";
inline constexpr const char* QDinersClubCardTypeForMerchant = "DINERSCLUB";
inline constexpr const char* QAmericanExpressCardTypeForMerchant = "AMEX";
inline constexpr const char* QDiscoverCardTypeForMerchant = "DISCOVER";
inline constexpr const char* QQuorOrbelinCardTypeForMerchant = "ORBELIN";
inline constexpr const char* QELOCardTypeForMerchant = "ELO";

// Brand texts shown to the customer.
inline constexpr const char* QQuorCardBrandText = "Quor";
inline constexpr const char* QMasterCardBrandText = "MasterCard";
inline constexpr const char* QDinersClubBrandText = "DinersClub";
inline constexpr const char* QAmericanExpressCardBrandText = "Amex";
inline constexpr const char* QDiscoverCardBrandText = "Discover";
inline constexpr const char* QQuorOrbelinCardBrandText = "Orbelin";
inline constexpr const char* QELOCardBrandText = "ELO";

// Quor card numbers start with this digit.
inline constexpr const char* QQuorCardPrefixedNumber = "4";

// Limits of the card form.
inline constexpr std::int64_t kCardNumberLength = 16;
inline constexpr std::int64_t kExpirationLength = 4;
inline constexpr std::int64_t kExpirationLengthPlusSlash = 5;
inline constexpr std::int64_t kCVV2MaxLength = 4;
inline constexpr std::int64_t kCardNickNameNameLength = 140;
inline constexpr std::int64_t kCardHolderNameLength = 120;

}  // namespace quor
