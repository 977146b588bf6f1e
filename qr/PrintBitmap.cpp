/*
 * Sets one bit for each dark module over a zero-filled buffer. Column c of row r goes to byte r *
 * 6 + c / 8 under mask 0x80 >> (c % 8), so column 10 is byte 1, bit 0x20.
 */
#include "qr/PrintBitmap.h"

namespace qr {

std::vector<std::uint8_t> PackPrintBitmap(const Matrix& m) {
  const std::size_t size = static_cast<std::size_t>(m.size);
  if (!FitsPrinter(m.size) || m.modules.size() != size * size) return {};
  std::vector<std::uint8_t> bitmap(size * kPrintBytesPerRow, 0);
  for (std::size_t r = 0; r < size; ++r)
    for (std::size_t c = 0; c < size; ++c)
      if (m.modules[r * size + c] != 0)
        bitmap[r * kPrintBytesPerRow + c / 8] |= static_cast<std::uint8_t>(0x80U >> (c % 8));
  return bitmap;
}

}  // namespace qr
