/*
 * Does exact decimal arithmetic on a sign, an integer coefficient below 10^38 and a scale, the
 * value being coefficient / 10^scale. Text is parsed into these parts and printed from them.
 * Addition and comparison first bring both operands to the larger scale, while multiplication adds
 * the scales. Arithmetic results outside the digit or scale range become NaN, which then passes
 * through later operations. Rounding is the one operation that discards nonzero digits.
 */
#include "platform/base/Decimal.h"

#include <algorithm>
#include <cctype>

namespace quor::platform {

namespace {

using U128 = unsigned __int128;
// 2 * 10^38 still fits in 128 bits, so adding two coefficients or doubling a remainder cannot
// wrap; a larger limit would break both.
constexpr int kMaxDigits = 38;
constexpr int kMaxScale = 128;

// 10^n for n in 0..38.
U128 pow10(int n) {
  U128 v = 1;
  for (int i = 0; i < n; ++i) v *= 10;
  return v;
}

const U128 kLimit = pow10(kMaxDigits);  // coefficients stay below this

// coefficient * 10^n when it stays below the limit.
std::optional<U128> scaleUp(U128 c, int n) {
  if (c == 0) return U128{0};
  // 10^39 does not fit in 128 bits, so pow10 must not be asked for it.
  if (n > kMaxDigits) return std::nullopt;
  U128 f = pow10(n);
  // Dividing the limit tests the product without computing it, as the multiplication itself could
  // wrap. For n = 37 the quotient is 9, so only one-digit coefficients pass.
  if (c > (kLimit - 1) / f) return std::nullopt;
  return c * f;
}

std::string digitsOf(U128 c) {
  // The loop below would give an empty string for zero.
  if (c == 0) return "0";
  std::string s;
  while (c > 0) {
    s += static_cast<char>('0' + static_cast<int>(c % 10));
    c /= 10;
  }
  std::reverse(s.begin(), s.end());
  return s;
}

}  // namespace

Decimal Decimal::make(bool negative, U128 coefficient, int scale) {
  if (coefficient >= kLimit || scale > kMaxScale || scale < -kMaxScale) return notANumber();
  // Zero drops its sign, so subtracting equal negative values gives plain zero.
  return Decimal(negative && coefficient != 0, coefficient, scale);
}

Decimal Decimal::fromInteger(long long value) {
  bool neg = value < 0;
  // Negating the most negative value overflows; go through unsigned.
  unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // The magnitude is at most 2^63, 19 digits, so the range checks in make() are not needed.
  return Decimal(neg, mag, 0);
}

Decimal Decimal::notANumber() {
  Decimal d;
  d.nan_ = true;
  return d;
}

// Reads sign, digits with an optional point, then an optional exponent, and refuses leftover text.
// "-12.50e1" gives coefficient 1250 with two fraction digits and exponent 1, hence scale 1:
// -125.0. Trailing zeros are kept in the scale.
std::optional<Decimal> Decimal::fromString(std::string_view text) {
  size_t i = 0;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  U128 coeff = 0;
  int significant = 0;
  int fraction = 0;
  int digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    ++digits;
    if (point) ++fraction;
    if (fraction > kMaxScale) return std::nullopt;
    // Such zeros still count as fraction digits: "0.05" becomes coefficient 5 with scale 2.
    if (coeff == 0 && c == '0') continue;  // leading zeros carry no digits
    if (++significant > kMaxDigits) return std::nullopt;
    coeff = coeff * 10 + static_cast<unsigned>(c - '0');
  }
  // Refuses "", "-" and ".", while "1." and ".5" pass.
  if (digits == 0) return std::nullopt;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) eneg = text[i++] == '-';
    size_t start = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      // Stops before the exponent can overflow. With at most 128 fraction digits, an exponent this
      // large would fail the scale check below anyway.
      if (exponent > 10 * kMaxScale) return std::nullopt;
    }
    if (i == start) return std::nullopt;
    if (eneg) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  long scale = fraction - exponent;
  if (scale > kMaxScale || scale < -kMaxScale) return std::nullopt;
  return Decimal(neg && coeff != 0, coeff, static_cast<int>(scale));
}

std::string Decimal::toString() const {
  if (nan_) return "NaN";
  std::string d = digitsOf(coefficient_);
  std::string out = negative_ && coefficient_ != 0 ? "-" : "";
  if (scale_ <= 0) {
    if (coefficient_ == 0) return "0";
    return out + d + std::string(static_cast<size_t>(-scale_), '0');
  }
  size_t s = static_cast<size_t>(scale_);
  // Pads so that a digit remains before the point: coefficient 5 with scale 3 becomes "0005", then
  // "0.005".
  if (d.size() <= s) d = std::string(s + 1 - d.size(), '0') + d;
  return out + d.substr(0, d.size() - s) + "." + d.substr(d.size() - s);
}

std::string Decimal::description() const {
  std::string s = toString();
  // Without a point the trailing zeros are part of the value; stripping them would turn 1200 into
  // 12.
  if (nan_ || s.find('.') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

Decimal Decimal::addSigned(const Decimal& a, bool bNegative, const Decimal& b) {
  if (a.nan_ || b.nan_) return notANumber();
  int scale = std::max(a.scale_, b.scale_);
  auto ca = scaleUp(a.coefficient_, scale - a.scale_);
  auto cb = scaleUp(b.coefficient_, scale - b.scale_);
  if (!ca || !cb) return notANumber();
  bool aNeg = a.negative_ && a.coefficient_ != 0;
  bool bNeg = bNegative && b.coefficient_ != 0;
  if (aNeg == bNeg) return make(aNeg, *ca + *cb, scale);
  // Opposite signs subtract the smaller magnitude from the larger, since the unsigned difference
  // would wrap otherwise; the larger one gives the sign.
  if (*ca >= *cb) return make(aNeg, *ca - *cb, scale);
  return make(bNeg, *cb - *ca, scale);
}

Decimal Decimal::operator+(const Decimal& other) const { return addSigned(*this, other.negative_, other); }
Decimal Decimal::operator-(const Decimal& other) const { return addSigned(*this, !other.negative_, other); }

Decimal Decimal::operator-() const {
  if (nan_) return *this;
  return Decimal(!negative_ && coefficient_ != 0, coefficient_, scale_);
}

Decimal Decimal::operator*(const Decimal& other) const {
  if (nan_ || other.nan_) return notANumber();
  U128 a = coefficient_, b = other.coefficient_;
  // Tested before multiplying, because a wrapped product could look valid to make().
  if (a != 0 && b > (kLimit - 1) / a) return notANumber();
  return make(negative_ != other.negative_, a * b, scale_ + other.scale_);
}

Decimal Decimal::rounded(int digits, Rounding mode) const {
  if (nan_) return *this;
  // Digits past the scale's range answer as the range's edge does; clamped, the differences
  // with the scale below cannot overflow.
  digits = std::clamp(digits, -kMaxScale - 1, kMaxScale + 1);
  // Nothing to drop: 1.5 to three digits becomes 1.500. If the added zeros do not fit, the value
  // returns with its own scale.
  if (digits >= scale_) {
    auto c = scaleUp(coefficient_, digits - scale_);
    if (!c || digits > kMaxScale) return *this;
    return Decimal(negative_, *c, digits);
  }
  // Negative digits round left of the point: 1250 to -2 drops two digits, leaving quotient 12 and
  // remainder 50, exactly half. Plain gives 1300, Bankers 1200.
  int drop = scale_ - digits;
  U128 quotient = 0, remainder = coefficient_;
  // Compare the remainder with half of 10^drop; beyond 38 digits the remainder is below half.
  int half = -1;  // -1 below half, 0 exactly half, 1 above
  if (drop <= kMaxDigits) {
    U128 divisor = pow10(drop);
    quotient = coefficient_ / divisor;
    remainder = coefficient_ % divisor;
    U128 twice = remainder * 2;  // remainder < 10^38, so no overflow
    half = twice < divisor ? -1 : (twice == divisor ? 0 : 1);
  }
  bool up = false;  // whether the magnitude goes up by one unit
  // A value that loses only zeros stays exact in every mode.
  if (remainder != 0) {
    switch (mode) {
      case Rounding::Plain:
        up = half >= 0;
        break;
      case Rounding::Bankers:
        up = half > 0 || (half == 0 && quotient % 2 == 1);
        break;
      case Rounding::Down:
        // Down goes towards minus infinity, so only negative magnitudes grow: -2.341 to two digits
        // becomes -2.35. Up is the mirror image.
        up = negative_;
        break;
      case Rounding::Up:
        up = !negative_;
        break;
    }
  }
  return make(negative_, quotient + (up ? 1 : 0), digits);
}

std::partial_ordering Decimal::operator<=>(const Decimal& other) const {
  // NaN is unordered even against itself, so sorting needs NaN values kept out.
  if (nan_ || other.nan_) return std::partial_ordering::unordered;
  bool aNeg = isNegative(), bNeg = other.isNegative();
  if (coefficient_ == 0 && other.coefficient_ == 0) return std::partial_ordering::equivalent;
  if (aNeg != bNeg) return aNeg ? std::partial_ordering::less : std::partial_ordering::greater;
  // Same sign: compare magnitudes, then flip for negatives.
  std::partial_ordering mag = std::partial_ordering::equivalent;
  int scale = std::max(scale_, other.scale_);
  auto ca = scaleUp(coefficient_, scale - scale_);
  auto cb = scaleUp(other.coefficient_, scale - other.scale_);
  // Only the operand with the smaller scale is multiplied, so at most one of the two can overflow.
  if (!ca) {
    mag = std::partial_ordering::greater;  // scaling overflowed: beyond any coefficient
  } else if (!cb) {
    mag = std::partial_ordering::less;
  } else {
    mag = *ca < *cb ? std::partial_ordering::less
                    : (*ca > *cb ? std::partial_ordering::greater : std::partial_ordering::equivalent);
  }
  if (!aNeg) return mag;
  // For -3 and -2 the magnitude compares greater, so the value is less.
  if (mag == std::partial_ordering::less) return std::partial_ordering::greater;
  if (mag == std::partial_ordering::greater) return std::partial_ordering::less;
  return mag;
}

}  // namespace quor::platform
