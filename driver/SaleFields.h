#pragma once
// How a sale travels in the purchase answers: the name field, the price digits and the
// quantity digits with their count of decimals.
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t SaleNameWidth = 18;

// The name cut to 18 characters or padded with blanks, byte for byte as given except that a
// byte below 0x20 becomes a blank.
std::vector<std::uint8_t> SaleNameField(const std::string& name);

// The price (ten-thousandths) in hundredths, rounded half away from zero: 45.90 gives 4590.
std::int64_t PriceDigits(std::int64_t price);

struct TQuantityDigits {
  std::int64_t Digits = 0;
  std::uint8_t Decimals = 2;
};
// The quantity (ten-thousandths) as digits with 3 decimals, or 2 when the third is 0:
// 1.5 gives 150 and 2, 0.125 gives 125 and 3.
TQuantityDigits QuantityDigits(std::int64_t quantity);

// The low `bytes` bytes of a value, most significant first.
void AppendBigEndian(std::vector<std::uint8_t>& out, std::int64_t value, int bytes);

// A text line of the header or end: padded with blanks to `width`, then one more blank; bytes
// below 0x20 become blanks.
std::vector<std::uint8_t> TextLineField(const std::string& line, std::size_t width);
