#include "qr/MaskPenalty.h"

#include <cstdlib>

namespace qr {
namespace {

constexpr long kBlockPenalty = 3;
constexpr long kFinderPenalty = 40;
constexpr long kBalancePenalty = 10;

// Every mask repeats after 12 rows and 12 columns (its periods are 2, 3, 4 or 6), so a mask is a
// dozen row patterns and a dozen column patterns, worked out once from MaskInverts.
struct MaskPatterns {
  static constexpr int kPeriod = 12;
  BitLine row[8][kPeriod]{};     // row[mask][r % 12]: bit c set when the mask inverts (r, c)
  BitLine column[8][kPeriod]{};  // column[mask][c % 12]: bit r set when the mask inverts (r, c)

  MaskPatterns() {
    for (int mask = 0; mask < 8; ++mask)
      for (int p = 0; p < kPeriod; ++p)
        for (int i = 0; i < kLineWords * 64; ++i) {
          const std::uint64_t bit = std::uint64_t{1} << (i % 64);
          if (MaskInverts(mask, p, i)) row[mask][p][static_cast<std::size_t>(i / 64)] |= bit;
          if (MaskInverts(mask, i, p)) column[mask][p][static_cast<std::size_t>(i / 64)] |= bit;
        }
  }
};

const MaskPatterns& Patterns() {
  static const MaskPatterns patterns;
  return patterns;
}

int LowestSetBit(std::uint64_t x) { return __builtin_ctzll(x); }  // x must not be 0

// Set bits of a word, without relying on a popcount instruction the target may lack.
long CountBits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555U;
  x = (x & 0x3333333333333333U) + ((x >> 2) & 0x3333333333333333U);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FU;
  return static_cast<long>((x * 0x0101010101010101U) >> 56);
}

// Bits 0 .. count - 1 set, count clamped to 0 .. 64.
std::uint64_t LowBits(int count) {
  if (count <= 0) return 0;
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

constexpr std::uint64_t kNone = 0;
constexpr std::uint64_t kAll = ~std::uint64_t{0};

// A line as W words, bit i for module i, so a test on one module and its neighbours runs on every
// module of the line at once. W is the fewest words the line fits in, so small symbols pay for one.
template <int W>
struct Bits {
  std::uint64_t w[W];

  static Bits Of(const BitLine& line) {
    Bits b;
    for (int i = 0; i < W; ++i) b.w[i] = line[static_cast<std::size_t>(i)];
    return b;
  }
  // Bits 0 .. count - 1.
  static Bits First(int count) {
    Bits b;
    for (int i = 0; i < W; ++i) b.w[i] = LowBits(count - 64 * i);
    return b;
  }
  // Bit i holds module i + k (k from 1 to 63); `fill` stands for the modules past the last word.
  Bits Ahead(int k, std::uint64_t fill) const {
    Bits b;
    for (int i = 0; i < W; ++i) b.w[i] = (w[i] >> k) | ((i + 1 < W ? w[i + 1] : fill) << (64 - k));
    return b;
  }
  // Bit i holds module i - k (k from 1 to 63); `fill` stands for the modules before the first.
  Bits Behind(int k, std::uint64_t fill) const {
    Bits b;
    for (int i = 0; i < W; ++i) b.w[i] = (w[i] << k) | ((i > 0 ? w[i - 1] : fill) >> (64 - k));
    return b;
  }
  Bits operator&(const Bits& o) const {
    Bits b;
    for (int i = 0; i < W; ++i) b.w[i] = w[i] & o.w[i];
    return b;
  }
  Bits operator|(const Bits& o) const {
    Bits b;
    for (int i = 0; i < W; ++i) b.w[i] = w[i] | o.w[i];
    return b;
  }
  Bits operator^(const Bits& o) const {
    Bits b;
    for (int i = 0; i < W; ++i) b.w[i] = w[i] ^ o.w[i];
    return b;
  }
  Bits operator~() const {
    Bits b;
    for (int i = 0; i < W; ++i) b.w[i] = ~w[i];
    return b;
  }
  long Count() const {
    long count = 0;
    for (int i = 0; i < W; ++i) count += CountBits(w[i]);
    return count;
  }
  bool Any() const {
    std::uint64_t any = 0;
    for (int i = 0; i < W; ++i) any |= w[i];
    return any != 0;
  }
};

// Rule 3 along one line of n modules, worked on its runs of one colour: the general form, for
// lines where a finder-like pattern larger than one module a unit may lie.
void FinderRunPenalty(const BitLine& line, int n, PenaltyParts& points) {
  // A run ends wherever a module differs from the one before it.
  int runs[kMaxPackedSize];
  int count = 0;
  int start = 0;
  for (int w = 0; w * 64 < n; ++w) {
    const std::size_t i = static_cast<std::size_t>(w);
    const std::uint64_t previous = (line[i] << 1) | (w == 0 ? line[0] & 1U : line[i - 1] >> 63);
    std::uint64_t changes = (line[i] ^ previous) & LowBits(n - w * 64);
    for (; changes != 0; changes &= changes - 1) {
      const int at = w * 64 + LowestSetBit(changes);
      runs[count++] = at - start;
      start = at;
    }
  }
  runs[count++] = n - start;

  // The finder-like pattern is five runs in the ratio 1:1:3:1:1 starting with a dark one, with a
  // light run four times the unit beside it. A light run that reaches the edge counts as long
  // enough: outside the symbol lies the quiet zone.
  const int firstDark = (line[0] & 1U) != 0 ? 0 : 1;
  for (int k = firstDark; k + 4 < count; k += 2) {
    const int* r = &runs[k];
    const int unit = r[0];
    if (r[1] != unit || r[2] != 3 * unit || r[3] != unit || r[4] != unit) continue;
    const bool lightBefore = k <= 1 || r[-1] >= 4 * unit;
    const bool lightAfter = k + 6 >= count || r[5] >= 4 * unit;
    if (lightBefore || lightAfter) points.finderLike += kFinderPenalty;
  }
}

// Rules 1 and 3 along one line of n modules (a row or a column) that fits in W words.
template <int W>
void LinePenalty(const BitLine& line, int n, PenaltyParts& points) {
  const Bits<W> dark = Bits<W>::Of(line);
  const Bits<W> light = ~dark;  // past the end too: there lies the quiet zone

  // Rule 1. A run of L >= 5 modules holds L - 4 windows of five modules of its colour and is worth
  // 3 + (L - 5) = L - 2 points: one per window plus two for its first window.
  const Bits<W> sameAsNext = ~(dark ^ dark.Ahead(1, kNone)) & Bits<W>::First(n - 1);
  const Bits<W> five =
      sameAsNext & sameAsNext.Ahead(1, kNone) & sameAsNext.Ahead(2, kNone) & sameAsNext.Ahead(3, kNone);
  points.runs += five.Count() + 2 * (five & ~five.Behind(1, kNone)).Count();

  // Rule 3. A finder-like pattern of two or more modules a unit has a dark run of six or more;
  // without one, only the unit size is possible, and dark-light-dark-dark-dark-light-dark with
  // light on both ends is looked for at every module at once.
  const Bits<W> twoDark = dark & dark.Ahead(1, kNone);
  const Bits<W> fourDark = twoDark & twoDark.Ahead(2, kNone);
  if ((fourDark & twoDark.Ahead(4, kNone)).Any()) {
    FinderRunPenalty(line, n, points);
    return;
  }
  const Bits<W> pattern = light.Behind(1, kAll) & dark & light.Ahead(1, kAll) & dark.Ahead(2, kNone) &
                          dark.Ahead(3, kNone) & dark.Ahead(4, kNone) & light.Ahead(5, kAll) &
                          dark.Ahead(6, kNone) & light.Ahead(7, kAll);
  const Bits<W> lightBefore = light.Behind(1, kAll) & light.Behind(2, kAll) & light.Behind(3, kAll) &
                              light.Behind(4, kAll);
  const Bits<W> lightAfter = light.Ahead(7, kAll) & light.Ahead(8, kAll) & light.Ahead(9, kAll) &
                             light.Ahead(10, kAll);
  points.finderLike += kFinderPenalty * (pattern & (lightBefore | lightAfter)).Count();
}

// Rule 2 for the blocks whose top modules lie in row `top`: a block at column c needs both rows
// to agree in c and c + 1 and the top row not to change colour between them.
template <int W>
long SameColourBlocks(const BitLine& topLine, const BitLine& bottomLine, int n) {
  const Bits<W> top = Bits<W>::Of(topLine), bottom = Bits<W>::Of(bottomLine);
  const Bits<W> agree = ~(top ^ bottom);
  const Bits<W> flat = ~(top ^ top.Ahead(1, kNone));
  return (agree & agree.Ahead(1, kNone) & flat & Bits<W>::First(n - 1)).Count();
}

template <int W>
void PackedPenalty(const PackedMatrix& m, PenaltyParts& points) {
  const int n = m.size;
  const std::size_t size = static_cast<std::size_t>(n);
  long dark = 0;
  for (std::size_t i = 0; i < size; ++i) {
    LinePenalty<W>(m.rows[i], n, points);
    LinePenalty<W>(m.columns[i], n, points);
    if (i + 1 < size) points.blocks += kBlockPenalty * SameColourBlocks<W>(m.rows[i], m.rows[i + 1], n);
    dark += Bits<W>::Of(m.rows[i]).Count();
  }
  const long total = static_cast<long>(n) * n;
  // Full 5 % steps away from half: |dark/total - 1/2| * 20, rounded down, in integers.
  const long steps = std::labs(dark * 20 - total * 10) / total;
  points.balance = kBalancePenalty * steps;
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

void ApplyMask(const PackedMatrix& modules, const PackedMatrix& dataModules, int mask, PackedMatrix& out) {
  const MaskPatterns& p = Patterns();
  const std::size_t size = modules.rows.size();
  out.size = modules.size;
  out.rows.resize(size);
  out.columns.resize(size);
  for (std::size_t i = 0; i < size; ++i) {
    const BitLine& rowPattern = p.row[mask][i % MaskPatterns::kPeriod];
    const BitLine& columnPattern = p.column[mask][i % MaskPatterns::kPeriod];
    for (std::size_t w = 0; w < kLineWords; ++w) {
      out.rows[i][w] = modules.rows[i][w] ^ (dataModules.rows[i][w] & rowPattern[w]);
      out.columns[i][w] = modules.columns[i][w] ^ (dataModules.columns[i][w] & columnPattern[w]);
    }
  }
}

PenaltyParts Penalty(const Matrix& m) { return Penalty(Pack(m)); }

PenaltyParts Penalty(const PackedMatrix& m) {
  PenaltyParts points;
  const std::size_t size = static_cast<std::size_t>(m.size);
  if (m.size < 1 || m.size > kMaxPackedSize || m.rows.size() != size || m.columns.size() != size) return points;
  switch (LineWords(m.size)) {
    case 1: PackedPenalty<1>(m, points); break;
    case 2: PackedPenalty<2>(m, points); break;
    default: PackedPenalty<3>(m, points); break;
  }
  return points;
}

}  // namespace qr
