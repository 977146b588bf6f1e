#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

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

// The four rules straight from their description, module by module, for comparison with the
// word-wide scorer.
qr::PenaltyParts ReferencePenalty(const qr::Matrix& m) {
  const int n = m.size;
  qr::PenaltyParts points;
  for (int line = 0; line < n; ++line)
    for (bool byColumn : {false, true}) {
      const auto at = [&](int i) { return byColumn ? m.IsDark(i, line) : m.IsDark(line, i); };
      // A light module, or a position outside the symbol, where the quiet zone lies.
      const auto light = [&](int i) { return i < 0 || i >= n || !at(i); };
      for (int i = 0; i < n;) {
        int j = i;
        while (j < n && at(j) == at(i)) ++j;
        if (j - i >= 5) points.runs += 3 + (j - i - 5);
        i = j;
      }
      for (int unit = 1; 7 * unit <= n; ++unit)
        for (int p = 0; p + 7 * unit <= n; ++p) {
          bool match = light(p - 1) && light(p + 7 * unit);
          for (int k = 0; k < 7 * unit && match; ++k) match = at(p + k) == (k / unit != 1 && k / unit != 5);
          if (!match) continue;
          bool before = true, after = true;
          for (int k = 1; k <= 4 * unit; ++k) {
            before = before && light(p - k);
            after = after && light(p + 7 * unit - 1 + k);
          }
          if (before || after) points.finderLike += 40;
        }
    }
  long dark = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      dark += m.IsDark(r, c) ? 1 : 0;
      if (r + 1 < n && c + 1 < n && m.IsDark(r, c) == m.IsDark(r, c + 1) && m.IsDark(r, c) == m.IsDark(r + 1, c) &&
          m.IsDark(r, c) == m.IsDark(r + 1, c + 1))
        points.blocks += 3;
    }
  points.balance = 10 * (std::labs(dark * 20 - static_cast<long>(n) * n * 10) / (static_cast<long>(n) * n));
  return points;
}

// Random squares on both sides of every word boundary, at several dark shares, some drawn in
// cells of 2 or 3 modules so that finder-like patterns larger than one module a unit turn up.
TEST(QrPenalty, WordWideScorerMatchesTheRulesOnRandomSquares) {
  std::mt19937 random(12345);
  long finderPoints = 0;
  for (int size : {1, 5, 7, 11, 21, 25, 41, 45, 63, 64, 65, 66, 101, 127, 128, 129, 130, 177})
    for (int round = 0; round < 12; ++round) {
      const int cell = 1 + round % 3;
      const unsigned darkPercent = 25U + 25U * static_cast<unsigned>(round / 3 % 3);
      qr::Matrix m;
      m.size = size;
      m.modules.assign(static_cast<std::size_t>(size * size), 0);
      std::vector<std::uint8_t> cells(static_cast<std::size_t>(size * size));
      for (std::uint8_t& c : cells) c = random() % 100 < darkPercent ? 1 : 0;
      for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
          m.modules[static_cast<std::size_t>(r * size + c)] = cells[static_cast<std::size_t>(r / cell * size + c / cell)];
      // A finder-like row at a word boundary, at a scale the round picks.
      if (round >= 9 && 7 * cell <= size) {
        const int row = size / 2, start = std::max(0, std::min(size - 7 * cell, 64 - 3 * cell));
        for (int k = 0; k < 7 * cell; ++k)
          m.modules[static_cast<std::size_t>(row * size + start + k)] = (k / cell != 1 && k / cell != 5) ? 1 : 0;
      }
      SCOPED_TRACE("size " + std::to_string(size) + " round " + std::to_string(round));
      const qr::PenaltyParts fast = qr::Penalty(m), reference = ReferencePenalty(m);
      EXPECT_EQ(fast.runs, reference.runs);
      EXPECT_EQ(fast.blocks, reference.blocks);
      EXPECT_EQ(fast.finderLike, reference.finderLike);
      EXPECT_EQ(fast.balance, reference.balance);
      finderPoints += reference.finderLike;
    }
  EXPECT_GT(finderPoints, 0);  // the comparison did see finder-like patterns
}

}  // namespace
