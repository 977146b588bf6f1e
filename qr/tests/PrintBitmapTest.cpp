/*
 * Checks the printer bitmap that PackPrintBitmap makes from a symbol's modules. It uses 6 bytes
 * per row for every size, and Unpack reads the bitmap back so it can be compared with the modules.
 * The tests cover versions 1 to 6, the exact bytes of version 1, and an empty result for a matrix
 * that is too large or malformed.
 */
#include <gtest/gtest.h>

#include "qr/Capacity.h"
#include "qr/PrintBitmap.h"
#include "qr/QrEncoder.h"

namespace {

// Reverses the packing under test: row r starts at byte r × 6, and column c is bit 7 − c % 8 of
// byte c / 8, most significant bit first. For example, row 2, column 10 is bit 5 of byte 13.
qr::Matrix Unpack(const std::vector<std::uint8_t>& bitmap, int size) {
  qr::Matrix m;
  m.size = size;
  m.modules.resize(static_cast<std::size_t>(size * size));
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c)
      m.modules[static_cast<std::size_t>(r * size + c)] =
          (bitmap[static_cast<std::size_t>(r * 6 + c / 8)] >> (7 - c % 8)) & 1;
  return m;
}

TEST(QrPrintBitmap, RowsOfSixBytesForEveryPrintableVersion) {
  for (int version = 1; version <= 6; ++version) {
    SCOPED_TRACE(version);
    qr::Symbol symbol;
    std::string error;
    // Each version is forced with a three-byte payload, so a version larger than the data needs is
    // still drawn and packed.
    ASSERT_TRUE(qr::EncodeSegment({qr::Mode::Byte, "ZTV", 0}, qr::EcLevel::L, symbol, error, qr::kAutoMask, version));
    const int size = symbol.matrix.size;
    EXPECT_TRUE(qr::FitsPrinter(size));

    const std::vector<std::uint8_t> bitmap = qr::PackPrintBitmap(symbol.matrix);
    ASSERT_EQ(bitmap.size(), static_cast<std::size_t>(6 * size));
    EXPECT_TRUE(Unpack(bitmap, size).modules == symbol.matrix.modules);
    // Seven dark modules of the finder pattern, then its light separator.
    EXPECT_EQ(bitmap[0], 0xFE);
    // Bits from column `size` up to 47 lie past the symbol's right edge, since 48 = 6 bytes × 8.
    // At version 6 (41 modules) seven padding bits remain in each row, and all must be light.
    for (int r = 0; r < size; ++r)
      for (int bit = size; bit < 48; ++bit)
        EXPECT_EQ((bitmap[static_cast<std::size_t>(r * 6 + bit / 8)] >> (7 - bit % 8)) & 1, 0)
            << "row " << r << " position " << bit;
  }
}

TEST(QrPrintBitmap, Version1UsesTwentyOneBitsOfEachRow) {
  qr::Symbol symbol;
  std::string error;
  ASSERT_TRUE(qr::EncodeText("AB", symbol, error)) << error;
  ASSERT_EQ(symbol.matrix.size, 21);
  const std::vector<std::uint8_t> bitmap = qr::PackPrintBitmap(symbol.matrix);
  ASSERT_EQ(bitmap.size(), 126u);
  // Row 0: finder (7 dark), separator, 5 modules of format/timing area, separator, finder.
  EXPECT_EQ(bitmap[0], 0xFE);
  // Columns 21 to 23 are padding beyond the 21-module row, so the low three bits of byte 2 must be
  // clear.
  EXPECT_EQ(bitmap[2] & 0x07, 0);
  EXPECT_EQ(bitmap[2] >> 3, 0x1F);  // columns 16 to 20: the right-hand end of the top-right finder
  for (int r = 0; r < 21; ++r) {
    EXPECT_EQ(bitmap[static_cast<std::size_t>(r * 6 + 3)], 0);
    EXPECT_EQ(bitmap[static_cast<std::size_t>(r * 6 + 4)], 0);
    EXPECT_EQ(bitmap[static_cast<std::size_t>(r * 6 + 5)], 0);
  }
}

TEST(QrPrintBitmap, SymbolsBeyondFortyOneModulesAreNotPacked) {
  qr::Symbol symbol;
  std::string error;
  // 135 byte-mode characters are one more than version 6 holds at level L, so the symbol grows to
  // 45 modules.
  ASSERT_TRUE(qr::EncodeText(std::string(135, 'a'), symbol, error)) << error;  // version 7
  EXPECT_EQ(symbol.matrix.size, 45);
  EXPECT_FALSE(qr::FitsPrinter(symbol.matrix.size));
  EXPECT_TRUE(qr::PackPrintBitmap(symbol.matrix).empty());

  // The bounds of FitsPrinter: a size of 0 is refused, and kPrintMaxModules itself fits.
  EXPECT_FALSE(qr::FitsPrinter(0));
  EXPECT_TRUE(qr::FitsPrinter(qr::kPrintMaxModules));
  // The module vector is shorter than size × size (20 against 441), so the packer must return an
  // empty bitmap.
  qr::Matrix malformed;
  malformed.size = 21;
  malformed.modules.resize(20);
  EXPECT_TRUE(qr::PackPrintBitmap(malformed).empty());
}

}  // namespace
