#include <gtest/gtest.h>

#include "qr/MaskPenalty.h"

namespace {

// A square matrix whose first row is `row` ('1' dark) and whose other rows are light.
qr::Matrix FirstRow(const std::string& row) {
  qr::Matrix m;
  m.size = static_cast<int>(row.size());
  m.modules.assign(row.size() * row.size(), 0);
  for (std::size_t c = 0; c < row.size(); ++c) m.modules[c] = row[c] == '1' ? 1 : 0;
  return m;
}

qr::Matrix Filled(int size, int darkModules) {
  qr::Matrix m;
  m.size = size;
  m.modules.assign(static_cast<std::size_t>(size * size), 0);
  for (int i = 0; i < darkModules; ++i) m.modules[static_cast<std::size_t>(i)] = 1;
  return m;
}

TEST(QrPenalty, LightAndCheckeredSquares) {
  // All light, 21 x 21: 42 lines of one run of 21 (3 + 16 each), 20 x 20 blocks, no dark at all.
  const qr::PenaltyParts light = qr::Penalty(Filled(21, 0));
  EXPECT_EQ(light.runs, 42 * 19);
  EXPECT_EQ(light.blocks, 400 * 3);
  EXPECT_EQ(light.finderLike, 0);
  EXPECT_EQ(light.balance, 100);

  qr::Matrix checkered = Filled(21, 0);
  for (int i = 0; i < 21 * 21; ++i) checkered.modules[static_cast<std::size_t>(i)] = (i / 21 + i % 21) % 2 == 0;
  EXPECT_EQ(qr::Penalty(checkered).Total(), 0);
}

TEST(QrPenalty, RunsOfFiveOrMore) {
  // Row 0 has runs 5, 1, 6 (3 + 4 points); each light row is one run of 12 (10 points); column 5
  // is all light (10 points), every other column a light run of 11 (9 points).
  const qr::PenaltyParts p = qr::Penalty(FirstRow("111110111111"));
  EXPECT_EQ(p.runs, (3 + 4) + 11 * 10 + 10 + 11 * 9);
}

TEST(QrPenalty, FinderLikePatterns) {
  struct Case { const char* row; long points; };
  for (const Case& c : {
           Case{"000010111010000", 40},         // light on both sides counts once
           Case{"101110100000000", 40},         // the edge stands for the quiet zone
           Case{"1001011101001", 0},            // only two light modules on either side
           Case{"110111010000000", 0},          // 2:1:3:1:1 is not the ratio
           Case{"1100111111001100000000", 40},  // 2:2:6:2:2 with eight light modules
           Case{"1011101000010111010", 80},     // two patterns sharing the light run between
       }) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(qr::Penalty(FirstRow(c.row)).finderLike, c.points);
  }
}

TEST(QrPenalty, DarkShareInFullStepsOfFivePercent) {
  struct Case { int dark; long points; };
  for (const Case& c : {Case{50, 0}, Case{46, 0}, Case{54, 0}, Case{44, 10}, Case{56, 10}, Case{35, 30},
                        Case{100, 100}}) {
    SCOPED_TRACE(c.dark);
    EXPECT_EQ(qr::Penalty(Filled(10, c.dark)).balance, c.points);
  }
}

TEST(QrPenalty, MalformedMatrixScoresNothing) {
  qr::Matrix m = Filled(5, 0);
  m.modules.pop_back();
  EXPECT_EQ(qr::Penalty(m).Total(), 0);
}

}  // namespace
