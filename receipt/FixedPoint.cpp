#include "FixedPoint.h"

#include <cmath>

std::int64_t DivRoundEven(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t q = numerator / denominator;  // truncated towards zero
  const std::int64_t r = numerator % denominator;
  // Twice the remainder against the denominator, without overflowing: |r| < denominator.
  const std::int64_t twice = (r < 0 ? -r : r);
  const std::int64_t rest = denominator - twice;
  const int sign = r < 0 ? -1 : 1;
  if (twice > rest || (twice == rest && (q % 2 != 0))) q += sign;
  return q;
}

bool FixedFromDouble(double value, std::int64_t& fixed) {
  if (!std::isfinite(value)) return false;
  const double scaled = std::round(value * static_cast<double>(FixedOne));
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  if (!(scaled < kLimit && scaled > -kLimit)) return false;
  fixed = static_cast<std::int64_t>(scaled);
  return true;
}
