/*
 * Draws the fixed parts of a symbol and places the data in the rest. FunctionPatterns builds a
 * Layout whose reserved map marks every module drawn through Set. PlaceCodewords skips those
 * modules along its zigzag, and the encoder turns the same map into the set of maskable modules.
 * DrawFormatBits later writes the format information into the reserved format slots of a packed
 * matrix that is already masked. Both use FormatPositions, so the slots that are reserved and the
 * slots that are written agree.
 */
#include "qr/SymbolLayout.h"

#include <algorithm>
#include <cstdlib>

#include "qr/Capacity.h"

namespace qr {
namespace {

void Set(Layout& l, int row, int column, bool dark) {
  const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(l.matrix.size) +
                        static_cast<std::size_t>(column);
  l.matrix.modules[i] = dark ? 1 : 0;
  l.reserved[i] = 1;
}

// Writes a module without reserving it, for data bits that the mask may change later.
void SetModule(Matrix& m, int row, int column, bool dark) {
  m.modules[static_cast<std::size_t>(row) * static_cast<std::size_t>(m.size) + static_cast<std::size_t>(column)] =
      dark ? 1 : 0;
}

// Remainder of value * x^(degree of generator) divided by the generator, appended to value.
int Bch(int value, int generator, int generatorDegree) {
  // Polynomial long division over GF(2): for each set bit from the top down, the generator shifted
  // under that bit is XORed out, which leaves a remainder narrower than generatorDegree bits.
  int r = value << generatorDegree;
  for (int bit = 31; bit >= generatorDegree; --bit)
    if (r & (1 << bit)) r ^= generator << (bit - generatorDegree);
  return (value << generatorDegree) | r;
}

bool Bit(int value, int i) { return ((value >> i) & 1) != 0; }

void DrawFinder(Layout& l, int centerRow, int centerColumn) {
  for (int dr = -4; dr <= 4; ++dr)
    for (int dc = -4; dc <= 4; ++dc) {
      const int r = centerRow + dr, c = centerColumn + dc;
      if (r < 0 || c < 0 || r >= l.matrix.size || c >= l.matrix.size) continue;
      // The ring is the larger of the two distances from the centre. Rings 0 and 1 form the dark
      // 3x3 core, ring 2 is light, ring 3 is the dark border and ring 4 is the separator. At the
      // symbol edge the clip cuts off the outer side of the separator.
      const int ring = std::max(std::abs(dr), std::abs(dc));
      Set(l, r, c, ring != 2 && ring != 4);  // ring 4 is the light separator
    }
}

void DrawAlignment(Layout& l, int centerRow, int centerColumn) {
  for (int dr = -2; dr <= 2; ++dr)
    for (int dc = -2; dc <= 2; ++dc)
      Set(l, centerRow + dr, centerColumn + dc, std::max(std::abs(dr), std::abs(dc)) != 1);
}

// Positions of format bit i (0 = least significant) in the copy around the top-left finder and in
// the copy split between the other two finders.
void FormatPositions(int size, int i, int& r1, int& c1, int& r2, int& c2) {
  // Row 6 and column 6 hold timing, so the first copy jumps from row 5 to row 7 at i = 6 and from
  // column 7 to column 5 at i = 9.
  if (i < 6) { r1 = i; c1 = 8; }
  else if (i < 8) { r1 = i + 1; c1 = 8; }
  else if (i == 8) { r1 = 8; c1 = 7; }
  else { r1 = 8; c1 = 14 - i; }
  if (i < 8) { r2 = 8; c2 = size - 1 - i; }
  else { r2 = size - 15 + i; c2 = 8; }
}

}  // namespace

int FormatBits(EcLevel level, int mask) {
  // The 5-bit value puts the level in its top two bits and the mask in its low three: L with mask
  // 0 gives 1 << 3 | 0 = 8.
  static constexpr int kLevelBits[4] = {1, 0, 3, 2};  // L, M, Q, H
  return Bch(kLevelBits[static_cast<int>(level)] << 3 | mask, 0x537, 10) ^ 0x5412;
}

int VersionBits(int version) { return Bch(version, 0x1F25, 12); }

Layout FunctionPatterns(int version) {
  const int size = SymbolSize(version);
  Layout l;
  l.matrix.size = size;
  l.matrix.modules.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
  l.reserved.assign(l.matrix.modules.size(), 0);

  // Timing is drawn across the whole row and the whole column first, so the finders drawn next
  // overwrite its ends.
  for (int i = 0; i < size; ++i) {
    Set(l, 6, i, i % 2 == 0);
    Set(l, i, 6, i % 2 == 0);
  }
  DrawFinder(l, 3, 3);
  DrawFinder(l, 3, size - 4);
  DrawFinder(l, size - 4, 3);

  const std::vector<int> centres = AlignmentPositions(version);
  const std::size_t n = centres.size();
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = 0; b < n; ++b) {
      // The finders sit at three corner combinations of the centre list, so no alignment pattern
      // is drawn there.
      const bool onFinder = (a == 0 && b == 0) || (a == 0 && b == n - 1) || (a == n - 1 && b == 0);
      if (!onFinder) DrawAlignment(l, centres[a], centres[b]);
    }

  for (int i = 0; i < 15; ++i) {
    int r1, c1, r2, c2;
    FormatPositions(size, i, r1, c1, r2, c2);
    Set(l, r1, c1, false);
    Set(l, r2, c2, false);
  }
  Set(l, size - 8, 8, true);

  if (version >= 7) {
    const int bits = VersionBits(version);
    for (int i = 0; i < 18; ++i) {
      // For i = 4, a is size - 10 and b is 1: row size - 10, column 1 in the bottom-left block,
      // and the transposed position in the top-right block.
      const int a = size - 11 + i % 3, b = i / 3;
      Set(l, a, b, Bit(bits, i));  // bottom-left block
      Set(l, b, a, Bit(bits, i));  // top-right block
    }
  }
  return l;
}

int PlaceCodewords(Layout& l, const std::vector<std::uint8_t>& codewords) {
  const int size = l.matrix.size;
  const std::size_t totalBits = codewords.size() * 8;
  std::size_t bit = 0;
  int visited = 0;
  for (int right = size - 1; right >= 1; right -= 2) {
    // With right moved to 5, the remaining column pairs become 5-4, 3-2 and 1-0.
    if (right == 6) right = 5;  // the vertical timing pattern is stepped over as a whole column
    // Testing right + 1 keeps the direction alternating across the jump. For size 21, column 20
    // goes up, 18 goes down, 8 goes up and 5 goes down.
    const bool upward = ((right + 1) & 2) == 0;
    for (int step = 0; step < size; ++step) {
      const int row = upward ? size - 1 - step : step;
      for (int c = right; c >= right - 1; --c) {
        if (l.IsReserved(row, c)) continue;
        // Every unreserved module is counted, even after the codewords run out, so an empty
        // codeword list measures the data capacity.
        ++visited;
        if (bit < totalBits) {
          SetModule(l.matrix, row, c, ((codewords[bit / 8] >> (7 - bit % 8)) & 1) != 0);
          ++bit;
        }
      }
    }
  }
  return visited;
}

void DrawFormatBits(PackedMatrix& m, EcLevel level, int mask) {
  const int bits = FormatBits(level, mask);
  for (int i = 0; i < 15; ++i) {
    int r1, c1, r2, c2;
    FormatPositions(m.size, i, r1, c1, r2, c2);
    m.Set(r1, c1, Bit(bits, i));
    m.Set(r2, c2, Bit(bits, i));
  }
}

}  // namespace qr
