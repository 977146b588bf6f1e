#pragma once
// A matrix kept as bits, once row by row and once column by column, so that masking and the
// penalty rules work on whole 64-bit words along either direction instead of module by module.
#include <array>
#include <cstdint>
#include <vector>

#include "qr/QrTypes.h"

namespace qr {

// The largest symbol, version 40, is 177 modules a side: three words a line.
constexpr int kMaxPackedSize = 177;
constexpr int kLineWords = 3;

// Module i of a line in bit i % 64 of word i / 64; bits past the end of the line are 0.
using BitLine = std::array<std::uint64_t, kLineWords>;

struct PackedMatrix {
  int size = 0;
  std::vector<BitLine> rows;     // rows[r]: the modules of row r
  std::vector<BitLine> columns;  // columns[c]: the modules of column c, top to bottom

  // An all-light square; an empty one when the size is outside 1 to kMaxPackedSize.
  explicit PackedMatrix(int modulesPerSide = 0);

  bool IsDark(int row, int column) const {
    return ((rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column / 64)] >> (column % 64)) & 1U) != 0;
  }
  void Set(int row, int column, bool dark);
};

// Words a line of this many modules takes.
constexpr int LineWords(int modules) { return (modules + 63) / 64; }

// The same matrix in bits; an empty one when the matrix is malformed or larger than kMaxPackedSize.
PackedMatrix Pack(const Matrix& matrix);

// Every module of the square flipped.
void Invert(PackedMatrix& packed);

// Back to one byte a module.
Matrix Unpack(const PackedMatrix& packed);

}  // namespace qr
