#pragma once
// The register's electronic journal in EEPROM: 2000 slots of 11 bytes, one per operation.
#include <cstdint>

constexpr std::uint16_t JournalAddr = 0x2500;
constexpr int JournalSlotSize = 11;
constexpr int JournalSlots = 2000;
constexpr int JournalBlockSlots = 40;  // the free-slot search probes one slot per block
constexpr int JournalBlocks = 50;

struct TSlotEJ {
  int Oper = 0;     // 1..4 by the operation kind; left as the caller set it for other kinds
  int Section = 0;
  int Cashier = 0;
  int Disc = 0;
  int Hour = 0;
  int Minute = 0;
  int Credit = 0;
  double Sum = 0;
};

enum class TSlotDecode { Ok, Empty, BadChecksum, BadTime };

// Decodes the 11 bytes of a slot into `slot`, which keeps its values unless the result is Ok
// (Oper also keeps its value for an operation kind the register does not name).
TSlotDecode DecodeSlotEJ(const std::uint8_t* bytes, TSlotEJ& slot);

// EEPROM address of slot n (1-based), computed in 16 bits.
inline std::uint16_t SlotAddress(int n) {
  return static_cast<std::uint16_t>(JournalAddr + (n - 1) * JournalSlotSize);
}
