#include "qr/MaskPenalty.h"

#include <cstdlib>
#include <vector>

namespace qr {
namespace {

constexpr long kRunPenalty = 3;
constexpr long kBlockPenalty = 3;
constexpr long kFinderPenalty = 40;
constexpr long kBalancePenalty = 10;

// Rules 1 and 3 along one line of modules (a row or a column), worked on its runs of one colour.
void LinePenalty(const std::uint8_t* line, int n, std::vector<int>& runs, PenaltyParts& points) {
  runs.clear();
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && line[j] == line[i]) ++j;
    runs.push_back(j - i);
    i = j;
  }
  for (int length : runs)
    if (length >= 5) points.runs += kRunPenalty + (length - 5);

  // The finder-like pattern is five runs in the ratio 1:1:3:1:1 starting with a dark one, with a
  // light run four times the unit beside it. A light run that reaches the edge counts as long
  // enough: outside the symbol lies the quiet zone.
  const int count = static_cast<int>(runs.size());
  const int firstDark = line[0] != 0 ? 0 : 1;
  for (int k = firstDark; k + 4 < count; k += 2) {
    const int* r = &runs[static_cast<std::size_t>(k)];
    const int unit = r[0];
    if (r[1] != unit || r[2] != 3 * unit || r[3] != unit || r[4] != unit) continue;
    const bool lightBefore = k <= 1 || r[-1] >= 4 * unit;
    const bool lightAfter = k + 6 >= count || r[5] >= 4 * unit;
    if (lightBefore || lightAfter) points.finderLike += kFinderPenalty;
  }
}

}  // namespace

bool MaskInverts(int mask, int row, int column) {
  const int i = row, j = column;
  switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    case 7: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    default: return false;
  }
}

PenaltyParts Penalty(const Matrix& m) {
  PenaltyParts points;
  const std::size_t size = static_cast<std::size_t>(m.size);
  if (size == 0 || m.modules.size() != size * size) return points;
  const std::uint8_t* rows = m.modules.data();
  // Columns are scanned as the rows of the transposed matrix, so both passes read memory in order.
  std::vector<std::uint8_t> transposed(size * size);
  for (std::size_t r = 0; r < size; ++r)
    for (std::size_t c = 0; c < size; ++c) transposed[c * size + r] = rows[r * size + c];

  std::vector<int> runs;
  runs.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    LinePenalty(rows + i * size, m.size, runs, points);
    LinePenalty(transposed.data() + i * size, m.size, runs, points);
  }

  for (std::size_t r = 0; r + 1 < size; ++r) {
    const std::uint8_t* top = rows + r * size;
    const std::uint8_t* bottom = top + size;
    for (std::size_t c = 0; c + 1 < size; ++c) {
      const unsigned sum = top[c] + top[c + 1] + bottom[c] + bottom[c + 1];
      if (sum == 0 || sum == 4) points.blocks += kBlockPenalty;
    }
  }

  long dark = 0;
  for (std::uint8_t module : m.modules) dark += module;
  const long total = static_cast<long>(m.modules.size());
  // Full 5 % steps away from half: |dark/total - 1/2| * 20, rounded down, in integers.
  const long steps = std::labs(dark * 20 - total * 10) / total;
  points.balance = kBalancePenalty * steps;
  return points;
}

}  // namespace qr
