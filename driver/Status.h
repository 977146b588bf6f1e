#pragma once
// The register's status reply: its state and the values the reply carries in that state.
#include <cstdint>
#include <string>
#include <vector>

struct TKKMStatus {
  std::uint8_t State = 0;
  // States 1, 2, 5, 6, 7, 9: bytes 1-2, little-endian, plus 1.
  std::uint32_t Number = 0;
  // States 1, 5, 9: bytes 3-4, little-endian.
  std::uint32_t Number2 = 0;
  // States 1, 5, 9: bytes 5..10; states 6, 7: bytes 3, 4, 5 in the first three.
  std::uint8_t Bytes[6] = {};
  // States 1, 5, 9: bytes 11-14 and 15-18 / 100; states 6, 7: bytes 6-9 / 100 in Amount1.
  double Amount1 = 0;
  double Amount2 = 0;
  // State 2: byte 3's low and high half-bytes, the code of bytes 4-15 without leading "0"s and
  // the quantity (1 unless the reply carries one).
  std::uint8_t Low = 0, High = 0;
  std::string Code;
  double Quantity = 0;
};

// Decodes the data bytes of a status reply (without its length and check bytes). A value whose
// bytes the reply does not carry stays at its default. False when there is not even the state.
bool DecodeStatus(const std::vector<std::uint8_t>& data, TKKMStatus& status);
