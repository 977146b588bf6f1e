/*
 * Decodes packed-BCD bytes from the register into text or integers, rounds money on the decimal
 * text of a double, and formats addresses for failure lines.
 */
#include "Decoding.h"

#include <cmath>
#include <cstdio>

std::string BCDToStr(const std::uint8_t* bytes, int digits) {
  std::string text;
  for (int i = 0; i < digits; ++i) {
    // Digit i comes from byte i/2, with the high nibble for even i and the low nibble for odd i,
    // so 0x12 0x34 with 3 digits gives "123".
    const std::uint8_t b = bytes[i / 2];
    text += static_cast<char>('0' + ((i % 2 == 0) ? (b >> 4) : (b & 0x0F)));
  }
  return text;
}

bool BCDToInt(const std::uint8_t* bytes, int digits, std::int64_t& value) {
  std::int64_t v = 0;
  for (int i = 0; i < digits; ++i) {
    const std::uint8_t b = bytes[i / 2];
    const int nibble = (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
    if (nibble > 9) return false;
    v = v * 10 + nibble;
  }
  value = v;
  return true;
}

double RoundHalfUp(int digits, double x) {
  if (digits < 0) digits = 0;
  if (digits > 9) digits = 9;
  // Beyond 1e15 a double has no decimals left to round.
  if (!std::isfinite(x) || std::fabs(x) >= 1e15) return x;
  char text[64];
  // Two extra decimals make the digit after the last kept one exact. With digits 2 and x 1.005 the
  // text is "1.0050", kept reaches 100, next is 5, kept becomes 101 and the result is 1.01.
  std::snprintf(text, sizeof text, "%.*f", digits + 2, std::fabs(x));
  // The integer digits and the decimals as one integer, whatever separator the C locale uses.
  std::int64_t kept = 0;
  int decimals = -1;
  int next = 0;
  for (const char* p = text; *p; ++p) {
    // The sign is gone after fabs, so the only non-digit is the separator, which starts the
    // decimals.
    if (*p < '0' || *p > '9') {
      decimals = 0;
      continue;
    }
    if (decimals < 0 || decimals < digits) {
      kept = kept * 10 + (*p - '0');
      if (decimals >= 0) ++decimals;
    } else if (decimals == digits) {
      next = *p - '0';
      ++decimals;
    }
  }
  if (next >= 5) ++kept;
  double scale = 1;
  for (int i = 0; i < digits; ++i) scale *= 10;
  const double magnitude = static_cast<double>(kept) / scale;
  return x < 0 ? -magnitude : magnitude;
}

std::string HexAddress(std::uint16_t address) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", static_cast<unsigned>(address));
  return text;
}
