#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Export.h"

namespace quor::platform {

// An exact decimal number for money amounts: a coefficient of up to 38 digits and a scale
// (digits after the point). No binary floating point is involved, so 0.1 + 0.2 == 0.3 and
// 1.005 rounds to 1.01. A result that does not fit (more than 38 digits) is not-a-number,
// which prints "NaN" and compares unordered with everything, as the platform's decimal does.
class QUOR_EXPORT Decimal {
 public:
  enum class Rounding {
    Plain,    // half away from zero (the platform's plain rounding)
    Bankers,  // half to even
    Down,     // toward negative infinity
    Up,       // toward positive infinity
  };

  Decimal() = default;  // zero
  static Decimal fromInteger(long long value);
  static Decimal notANumber();

  // Parses the texts a merchant gives: an optional sign, digits with an optional point
  // ("10.00", "0.1", "-3.5", ".5", "5."), an optional exponent ("1e2", "2.5E-3"). Absent for
  // anything else (blanks, group separators, "NaN", empty text) and for values beyond 38
  // significant digits or an exponent beyond +-128.
  static std::optional<Decimal> fromString(std::string_view text);

  // Plain text keeping the scale given: "10.00" stays "10.00", "1e2" gives "100", "-0.0" gives "0.0".
  std::string toString() const;
  // The platform's text form: trailing zeros after the point dropped ("10.00" gives "10").
  std::string description() const;

  bool isNaN() const { return nan_; }
  bool isZero() const { return !nan_ && coefficient_ == 0; }
  bool isNegative() const { return !nan_ && negative_ && coefficient_ != 0; }
  // Digits after the point (negative for a value given with a positive exponent).
  int scale() const { return scale_; }

  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const;
  Decimal operator*(const Decimal& other) const;
  Decimal operator-() const;

  // Rounded to `digits` after the point. Rounding to more digits than present pads with zeros.
  // Any int is accepted: beyond the scale's range (+-128) the value comes back unchanged (more
  // digits) or not-a-number (fewer), as at the range's edge.
  Decimal rounded(int digits, Rounding mode = Rounding::Plain) const;

  // Numeric comparison: 1.50 == 1.5. Not-a-number is unordered.
  std::partial_ordering operator<=>(const Decimal& other) const;
  bool operator==(const Decimal& other) const { return (*this <=> other) == std::partial_ordering::equivalent; }

 private:
  // The coefficient is one unsigned 128-bit number, a GNU extension that g++ and clang share;
  // __extension__ keeps a merchant's -Wpedantic build quiet about it.
  __extension__ using U128 = unsigned __int128;
  Decimal(bool negative, U128 coefficient, int scale) : negative_(negative), coefficient_(coefficient), scale_(scale) {}
  static Decimal make(bool negative, U128 coefficient, int scale);
  static Decimal addSigned(const Decimal& a, bool bNegative, const Decimal& b);

  bool nan_ = false;
  bool negative_ = false;
  U128 coefficient_ = 0;
  int scale_ = 0;
};

}  // namespace quor::platform
