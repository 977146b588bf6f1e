/*
 * Writes each byte as two upper-case hexadecimal digits, high nibble first: {0x0A, 0xFF} with " "
 * gives "0A FF", or "0A FF " with afterEach.
 */
#include "Hex.h"

std::string HexBytes(const std::uint8_t* bytes, std::size_t count, const char* separator, bool afterEach) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && !afterEach) out += separator;
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
    if (afterEach) out += separator;
  }
  return out;
}
