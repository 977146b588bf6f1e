/*
 * Decodes a status reply's data bytes into a TKKMStatus by switching on the state in byte 0. Each
 * state reads only its own fields, and each field only when the reply holds its last byte. The
 * record is built locally and then copied out, so fields a reply omits go back to defaults.
 */
#include "Status.h"

#include <cmath>

namespace {

std::uint32_t LE16(const std::vector<std::uint8_t>& d, std::size_t i) {
  // Low byte first: bytes 04 00 give 4.
  return static_cast<std::uint32_t>(d[i] | d[i + 1] << 8);
}

std::uint32_t BE32(const std::vector<std::uint8_t>& d, std::size_t i) {
  return static_cast<std::uint32_t>(d[i]) << 24 | static_cast<std::uint32_t>(d[i + 1]) << 16 |
         static_cast<std::uint32_t>(d[i + 2]) << 8 | d[i + 3];
}

}  // namespace

bool DecodeStatus(const std::vector<std::uint8_t>& d, TKKMStatus& status) {
  if (d.empty()) return false;
  TKKMStatus s;
  s.State = d[0];
  // has(2) needs at least three bytes.
  const auto has = [&](std::size_t last) { return d.size() > last; };
  switch (s.State) {
    case 1: case 5: case 9:
      if (has(2)) s.Number = LE16(d, 1) + 1;
      if (has(4)) s.Number2 = LE16(d, 3);
      for (std::size_t i = 0; i < 6; ++i)
        if (has(5 + i)) s.Bytes[i] = d[5 + i];
      if (has(14)) s.Amount1 = BE32(d, 11) / 100.0;
      if (has(18)) s.Amount2 = BE32(d, 15) / 100.0;
      break;
    case 2:
      if (has(2)) s.Number = LE16(d, 1) + 1;
      if (has(3)) {
        s.Low = d[3] & 0x0F;
        s.High = d[3] >> 4;
      }
      if (has(15)) {
        s.Code.assign(d.begin() + 4, d.begin() + 16);
        // Strips leading '0's; twelve zeros leave an empty code.
        s.Code.erase(0, s.Code.find_first_not_of('0') == std::string::npos ? s.Code.size() : s.Code.find_first_not_of('0'));
      }
      s.Quantity = 1;
      // Only a reply of exactly 21 bytes carries a quantity, with byte 20 as its decimal count: 00
      // 00 05 DC with 3 gives 1500 / 1000 = 1.5.
      if (d.size() == 21) s.Quantity = BE32(d, 16) / std::pow(10.0, d[20]);
      break;
    case 6: case 7:
      if (has(2)) s.Number = LE16(d, 1) + 1;
      for (std::size_t i = 0; i < 3; ++i)
        if (has(3 + i)) s.Bytes[i] = d[3 + i];
      if (has(9)) s.Amount1 = BE32(d, 6) / 100.0;
      break;
    default:
      break;
  }
  status = s;
  return true;
}
