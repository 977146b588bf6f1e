#pragma once
// The vocabulary shared by the QR Code encoder's parts.
#include <cstdint>
#include <string>
#include <vector>

namespace qr {

// Error-correction level; the print-out always uses L, the others are here because the tables
// and the format information are defined for all four.
enum class EcLevel { L, M, Q, H };

// The three data modes a single-mode symbol is written in.
enum class Mode { Numeric, Alphanumeric, Byte };

// The whole text as one run of one mode. `data` holds digits, alphanumeric characters or raw
// bytes; `eci` is the ECI assignment number announced before the data, 0 for none.
struct Segment {
  Mode mode = Mode::Byte;
  std::string data;
  int eci = 0;
};

// A square of modules without a quiet zone, row by row; 1 is dark.
struct Matrix {
  int size = 0;
  std::vector<std::uint8_t> modules;

  bool IsDark(int row, int column) const {
    return modules[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) +
                   static_cast<std::size_t>(column)] != 0;
  }
};

// An encoded symbol: its version (1 to 40), the mask pattern chosen (0 to 7) and the modules.
struct Symbol {
  int version = 0;
  int mask = 0;
  Matrix matrix;
};

}  // namespace qr
