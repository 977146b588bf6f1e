/*
 * Turns one 11-byte journal slot into its fields. The slot's check byte and BCD time are checked
 * first, and the caller's slot is written only when both pass.
 */
#include "Journal.h"

#include "Decoding.h"
#include "Frame.h"

TSlotDecode DecodeSlotEJ(const std::uint8_t* b, TSlotEJ& slot) {
  if (b[0] == 0xFF) return TSlotDecode::Empty;
  if (FrameChecksum(b, 10) != b[10]) return TSlotDecode::BadChecksum;
  std::int64_t hour = 0, minute = 0;
  if (!BCDToInt(&b[7], 2, hour) || !BCDToInt(&b[8], 2, minute)) return TSlotDecode::BadTime;
  TSlotEJ s = slot;
  switch (b[0] & 0x0F) {
    case 0: s.Oper = 1; break;
    case 2: s.Oper = 2; break;
    case 8: s.Oper = 3; break;
    case 10: s.Oper = 4; break;
    default: break;
  }
  s.Credit = (b[0] & 0x40) ? 1 : 0;
  s.Cashier = (b[1] >> 4) + 1;
  s.Section = b[1] & 0x0F;
  // Bit 7 of byte 2 is the discount's sign and bits 0-6 its size, so 0x85 gives -5.
  s.Disc = (b[2] & 0x80) ? -(b[2] & 0x7F) : (b[2] & 0x7F);
  // Bytes 3-6 hold the sum in hundredths, high byte first.
  const std::uint32_t cents = static_cast<std::uint32_t>(b[3]) << 24 | static_cast<std::uint32_t>(b[4]) << 16 |
                              static_cast<std::uint32_t>(b[5]) << 8 | b[6];
  s.Sum = cents / 100.0;
  s.Hour = static_cast<int>(hour);
  s.Minute = static_cast<int>(minute);
  slot = s;
  return TSlotDecode::Ok;
}
