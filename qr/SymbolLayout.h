#pragma once
// Where everything sits in the matrix: function patterns, the data zigzag, the format and the
// version information.
#include <cstdint>
#include <vector>

#include "qr/PackedMatrix.h"
#include "qr/QrTypes.h"

namespace qr {

// A matrix under construction: the modules and which of them belong to function patterns (or
// are reserved for format and version information) and so are never masked.
struct Layout {
  Matrix matrix;
  std::vector<std::uint8_t> reserved;

  bool IsReserved(int row, int column) const {
    return reserved[static_cast<std::size_t>(row) * static_cast<std::size_t>(matrix.size) +
                    static_cast<std::size_t>(column)] != 0;
  }
};

// Finder, separator, timing and alignment patterns, the dark module and the version information
// drawn; the format areas reserved but left light.
Layout FunctionPatterns(int version);

// Codewords placed MSB first along the two-column zigzag from the bottom-right corner, skipping
// reserved modules; modules left over (remainder bits) stay light. Returns the number of modules
// the zigzag visited, which is DataModules(version) for a well-formed layout.
int PlaceCodewords(Layout& layout, const std::vector<std::uint8_t>& codewords);

// Format information of a level and mask, with its BCH bits and the fixed XOR pattern applied.
int FormatBits(EcLevel level, int mask);

// Version information (version 7 and up) with its BCH bits.
int VersionBits(int version);

// Both copies of the format information written into their reserved modules.
void DrawFormatBits(PackedMatrix& matrix, EcLevel level, int mask);

}  // namespace qr
