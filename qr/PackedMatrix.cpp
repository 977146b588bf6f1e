/*
 * Converts between the byte-per-module Matrix and the packed form, and keeps the packed form's two
 * copies in step. Set writes a bit into both the row line and the column line, Pack fills both
 * from a Matrix, and Invert flips both. Unpack reads only the rows, so it depends on the two
 * copies agreeing.
 */
#include "qr/PackedMatrix.h"

namespace qr {

PackedMatrix::PackedMatrix(int modulesPerSide) {
  // An out-of-range size leaves the object empty, with size 0 and no lines, rather than failing.
  if (modulesPerSide < 1 || modulesPerSide > kMaxPackedSize) return;
  size = modulesPerSide;
  rows.assign(static_cast<std::size_t>(size), BitLine{});
  columns.assign(static_cast<std::size_t>(size), BitLine{});
}

// There is no bounds check, so row and column must lie in 0 to size - 1.
void PackedMatrix::Set(int row, int column, bool dark) {
  const auto put = [dark](BitLine& line, int i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    std::uint64_t& word = line[static_cast<std::size_t>(i / 64)];
    word = dark ? (word | bit) : (word & ~bit);
  };
  put(rows[static_cast<std::size_t>(row)], column);
  put(columns[static_cast<std::size_t>(column)], row);
}

PackedMatrix Pack(const Matrix& m) {
  const std::size_t size = static_cast<std::size_t>(m.size);
  if (m.size < 1 || m.size > kMaxPackedSize || m.modules.size() != size * size) return PackedMatrix();
  PackedMatrix packed(m.size);
  const std::uint8_t* module = m.modules.data();
  for (std::size_t r = 0; r < size; ++r)
    for (std::size_t c = 0; c < size; ++c, ++module) {
      const std::uint64_t dark = *module != 0 ? 1 : 0;
      // Column c of row r goes to word c / 64, bit c % 64, so c = 130 lands in word 2, bit 2; the
      // column copy mirrors this with r.
      packed.rows[r][c / 64] |= dark << (c % 64);
      packed.columns[c][r / 64] |= dark << (r % 64);
    }
  return packed;
}

void Invert(PackedMatrix& packed) {
  // Only the modules of the line are flipped: the bits past its end stay 0.
  BitLine inside{};
  for (std::size_t i = 0; i < static_cast<std::size_t>(packed.size); ++i)
    inside[i / 64] |= std::uint64_t{1} << (i % 64);
  for (std::vector<BitLine>* lines : {&packed.rows, &packed.columns})
    for (BitLine& line : *lines)
      for (std::size_t w = 0; w < line.size(); ++w) line[w] = ~line[w] & inside[w];
}

Matrix Unpack(const PackedMatrix& packed) {
  Matrix m;
  m.size = packed.size;
  const std::size_t size = static_cast<std::size_t>(m.size);
  m.modules.resize(size * size);
  std::uint8_t* out = m.modules.data();
  for (const BitLine& row : packed.rows)
    for (std::size_t c = 0; c < size; ++c) *out++ = static_cast<std::uint8_t>((row[c / 64] >> (c % 64)) & 1U);
  return m;
}

}  // namespace qr
