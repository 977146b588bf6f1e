/*
 * Decodes one 30-byte record of the purchase buffer into a price and a quantity in
 * ten-thousandths, reading only its first nine bytes: two big-endian four-byte values with a scale
 * byte between them.
 */
#include "PurchaseBuffer.h"

namespace {

std::int64_t BE32(const std::uint8_t* p) {
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                                   static_cast<std::uint32_t>(p[2]) << 8 | p[3]);
}

// A in ten-thousandths: scale 2 means two decimals, 3 three, anything else a whole number.
std::int64_t Scaled(std::int64_t a, std::uint8_t scale) {
  if (scale == 2) return a * 100;
  if (scale == 3) return a * 10;
  return a * 10000;
}

}  // namespace

// A nonzero second value makes the first a quantity, scaled by byte 4, and the second a whole
// price; a zero one makes the first the price, for a quantity of one (10000). For example, a=1500
// with scale 3 gives 15000.
TPurchaseRecord DecodePurchaseRecord(const std::uint8_t* r) {
  const std::int64_t a = BE32(r);
  const std::int64_t c = BE32(r + 5);
  TPurchaseRecord p;
  if (c != 0) {
    p.Quantity = Scaled(a, r[4]);
    p.Price = c * 100;
  } else {
    p.Quantity = 10000;
    p.Price = Scaled(a, r[4]);
  }
  return p;
}
