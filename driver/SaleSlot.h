#pragma once
// One sale of a receipt. Price and quantity are fixed-point numbers counting ten-thousandths
// (1.5 is 15000), so that what the register receives is exactly what the caller handed in.
#include <cstdint>
#include <string>

struct TSaleSlot {
  std::string Name;            // Windows-1251; the register takes the first 18 characters
  std::int64_t Price = 0;      // ten-thousandths of a currency unit; kept to two decimals
  std::int64_t Quantity = 0;   // ten-thousandths; kept to three decimals
  std::int32_t Section = 0;    // department 1..8
};
