#pragma once
// How much a symbol of each version and level holds, from the structure of the symbol and the
// standard's table of error-correction blocks.
#include <vector>

#include "qr/QrTypes.h"

namespace qr {

constexpr int kMinVersion = 1;
constexpr int kMaxVersion = 40;

// Modules per side of a version: 21 for version 1, four more per version.
constexpr int SymbolSize(int version) { return 17 + 4 * version; }

// Centre coordinates (row or column) of the alignment patterns; empty for version 1.
std::vector<int> AlignmentPositions(int version);

// Modules left for codewords and remainder bits once the function patterns, the format and the
// version information are in place.
int DataModules(int version);

// Error-correction codewords in each block, and the number of blocks.
int EcCodewordsPerBlock(int version, EcLevel level);
int EcBlockCount(int version, EcLevel level);

// Codewords that carry data (all codewords minus the error-correction ones).
int DataCodewords(int version, EcLevel level);

// Width of the character count indicator of a mode in a version.
int CharCountBits(Mode mode, int version);

// Bits of a segment's data part alone (no mode indicator, no count).
long long DataBits(Mode mode, long long charCount);

}  // namespace qr
