#pragma once

#include <cstdint>

namespace quor {

// Both written forms of Chinese share one value; the country tells them apart.
enum QLanguageEnum : std::int32_t {
  QLanguageEnglish = 0,
  QLanguageFrench = 1,
  QLanguagePortuguese = 2,
  QLanguageSpanish = 3,
  QLanguageChinese = 4,
  QLanguagePolish = 5,
};

}  // namespace quor
