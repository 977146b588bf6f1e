#pragma once
// The receipt's fixed-point numbers (four decimals in a signed 64-bit integer) and the
// receipt's own rounding, which sends ties to the even neighbour.
#include <cstdint>

constexpr std::int64_t FixedOne = 10000;

// Numerator / denominator (denominator > 0) rounded to the nearest integer, a tie going to the
// even one: DivRoundEven(25, 10) is 2, DivRoundEven(35, 10) is 4, DivRoundEven(-25, 10) is -2.
std::int64_t DivRoundEven(std::int64_t numerator, std::int64_t denominator);

// Value × 10000 rounded to the nearest integer, as the host's prices and quantities become
// fixed point. False (and `fixed` untouched) for NaN, an infinity, or a value whose
// ten-thousandths do not fit 64 bits.
bool FixedFromDouble(double value, std::int64_t& fixed);

// The fixed-point value in currency units, for totals and trace lines.
inline double FixedToDouble(std::int64_t fixed) { return static_cast<double>(fixed) / FixedOne; }
