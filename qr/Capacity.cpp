#include "qr/Capacity.h"

#include <array>

namespace qr {
namespace {

// Error-correction codewords per block, by level (L, M, Q, H) and version (index 0 unused).
constexpr std::array<std::array<signed char, 41>, 4> kEcPerBlock = {{
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
}};

// Number of error-correction blocks, same layout.
constexpr std::array<std::array<signed char, 41>, 4> kBlocks = {{
    {-1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
}};

int LevelIndex(EcLevel level) { return static_cast<int>(level); }

}  // namespace

std::vector<int> AlignmentPositions(int version) {
  if (version < 2) return {};
  // The patterns sit on a grid from 6 to size - 7 with an even step; version 32 is the one place
  // where the published step (26) is wider than the narrowest even step that reaches.
  const int count = version / 7 + 2;
  const int last = SymbolSize(version) - 7;
  int step = 26;
  if (version != 32) {
    const int span = last - 6;
    step = (span + 2 * (count - 1) - 1) / (2 * (count - 1)) * 2;
  }
  std::vector<int> positions(static_cast<std::size_t>(count));
  positions[0] = 6;
  for (int i = count - 1, p = last; i >= 1; --i, p -= step) positions[static_cast<std::size_t>(i)] = p;
  return positions;
}

int DataModules(int version) {
  const int size = SymbolSize(version);
  int modules = size * size;
  modules -= 3 * 64;            // finder patterns with their separators
  modules -= 2 * 15 + 1;        // both copies of the format information and the dark module
  modules -= 2 * (size - 16);   // timing patterns between the separators
  if (version >= 2) {
    const int perAxis = version / 7 + 2;
    // Each pattern is 25 modules; the ones on row or column 6 share 5 of them with timing.
    modules -= 25 * (perAxis * perAxis - 3) - 2 * 5 * (perAxis - 2);
  }
  if (version >= 7) modules -= 2 * 18;  // both copies of the version information
  return modules;
}

int EcCodewordsPerBlock(int version, EcLevel level) {
  return kEcPerBlock[static_cast<std::size_t>(LevelIndex(level))][static_cast<std::size_t>(version)];
}

int EcBlockCount(int version, EcLevel level) {
  return kBlocks[static_cast<std::size_t>(LevelIndex(level))][static_cast<std::size_t>(version)];
}

int DataCodewords(int version, EcLevel level) {
  return DataModules(version) / 8 - EcCodewordsPerBlock(version, level) * EcBlockCount(version, level);
}

int CharCountBits(Mode mode, int version) {
  const int range = version <= 9 ? 0 : version <= 26 ? 1 : 2;
  static constexpr int kBits[3][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}};
  return kBits[static_cast<int>(mode)][range];
}

long long DataBits(Mode mode, long long charCount) {
  switch (mode) {
    case Mode::Numeric: {
      static constexpr int kTail[3] = {0, 4, 7};
      return 10 * (charCount / 3) + kTail[charCount % 3];
    }
    case Mode::Alphanumeric:
      return 11 * (charCount / 2) + 6 * (charCount % 2);
    case Mode::Byte:
      break;
  }
  return 8 * charCount;
}

}  // namespace qr
