/*
 * Checks the tables and the arithmetic under the encoder against fixed values. These cover the
 * zigzag's capacity for each version, the byte capacities at level L, the alignment centres, the
 * standard's worked data and error-correction codewords, and the BCH of the format and version
 * information. The capacity checks fill a version exactly and then add one byte, so an off-by-one
 * in either direction fails.
 */
#include <gtest/gtest.h>

#include "qr/Capacity.h"
#include "qr/Codewords.h"
#include "qr/ReedSolomon.h"
#include "qr/SymbolLayout.h"

namespace {

using qr::EcLevel;

TEST(QrCapacity, ZigzagVisitsExactlyTheModulesLeftByTheFunctionPatterns) {
  for (int v = qr::kMinVersion; v <= qr::kMaxVersion; ++v) {
    SCOPED_TRACE(v);
    qr::Layout layout = qr::FunctionPatterns(v);
    // An empty codeword list writes nothing, so PlaceCodewords only counts the modules its zigzag
    // reaches, across all 40 versions.
    EXPECT_EQ(qr::PlaceCodewords(layout, {}), qr::DataModules(v));
    // Remainder bits (0, 3, 4 or 7) are what is left after whole codewords.
    const int remainder = qr::DataModules(v) % 8;
    EXPECT_TRUE(remainder == 0 || remainder == 3 || remainder == 4 || remainder == 7);
  }
}

TEST(QrCapacity, PublishedByteCapacitiesAtLevelL) {
  // Bytes a byte-mode symbol holds at level L, from the standard's capacity table.
  struct Row { int version, bytes; };
  for (const Row& row : {Row{1, 17}, Row{2, 32}, Row{5, 106}, Row{6, 134}, Row{7, 154}, Row{10, 271},
                         Row{27, 1465}, Row{40, 2953}}) {
    SCOPED_TRACE(row.version);
    // Exactly `bytes` characters must give codewords. DataCodewordsOf reports an overflow by
    // returning an empty list, and the second check relies on that.
    qr::Segment fits{qr::Mode::Byte, std::string(static_cast<std::size_t>(row.bytes), 'a'), 0};
    EXPECT_FALSE(qr::DataCodewordsOf(fits, row.version, EcLevel::L).empty());
    fits.data += 'a';
    EXPECT_TRUE(qr::DataCodewordsOf(fits, row.version, EcLevel::L).empty());
  }
}

TEST(QrCapacity, AlignmentCentresOfSampleVersions) {
  EXPECT_TRUE(qr::AlignmentPositions(1).empty());
  EXPECT_EQ(qr::AlignmentPositions(2), (std::vector<int>{6, 18}));
  EXPECT_EQ(qr::AlignmentPositions(7), (std::vector<int>{6, 22, 38}));
  EXPECT_EQ(qr::AlignmentPositions(32), (std::vector<int>{6, 34, 60, 86, 112, 138}));
  EXPECT_EQ(qr::AlignmentPositions(40), (std::vector<int>{6, 30, 58, 86, 114, 142, 170}));
}

// The worked example of the standard: "01234567" as a version 1-M symbol.
TEST(QrCodewords, WorkedExampleDataAndErrorCorrection) {
  const qr::Segment digits{qr::Mode::Numeric, "01234567", 0};
  // Version 1-M carries 16 data codewords and 10 error-correction codewords, which is why the
  // remainder is asked for with 10.
  const std::vector<std::uint8_t> data = qr::DataCodewordsOf(digits, 1, EcLevel::M);
  EXPECT_EQ(data, (std::vector<std::uint8_t>{0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
                                             0x11, 0xEC, 0x11, 0xEC, 0x11}));
  EXPECT_EQ(qr::ReedSolomonRemainder(data, 10),
            (std::vector<std::uint8_t>{0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}));
}

TEST(QrCodewords, FormatAndVersionInformationBch) {
  // Level M (00), mask 5: 00101 -> 00101 0011011100, masked 100000011001110.
  EXPECT_EQ(qr::FormatBits(EcLevel::M, 5), 0x40CE);
  // Version 7: 000111 110010010100.
  EXPECT_EQ(qr::VersionBits(7), 0x07C94);
}

}  // namespace
