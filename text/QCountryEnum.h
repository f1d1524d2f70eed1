#pragma once

#include <cstdint>

namespace quor {

// The countries the checkout knows. India (17) has field rules but no locale row.
enum QCountryEnum : std::int32_t {
  QCountryAU = 0,
  QCountryCA = 1,
  QCountryUS = 2,
  QCountryCN = 3,
  QCountryAR = 4,
  QCountryCL = 5,
  QCountryMX = 6,
  QCountryPE = 7,
  QCountryZA = 8,
  QCountryNZ = 9,
  QCountryHK = 10,
  QCountryCO = 11,
  QCountryAE = 12,
  QCountrySG = 13,
  QCountryMY = 14,
  QCountryBR = 15,
  QCountryFR = 16,
  QCountryIN = 17,
  QCountryPL = 18,
  QCountryIE = 19,
  QCountryES = 20,
  QCountryGB = 21,
};

}  // namespace quor
