#pragma once
// From a segment to the final codeword sequence of a symbol: the data bit stream with its
// terminator and padding, cut into blocks, each block followed by its error correction, and the
// blocks interleaved.
#include <cstdint>
#include <vector>

#include "qr/QrTypes.h"

namespace qr {

// Bits the segment takes in a version: ECI header if any, mode indicator, count and data. -1 when
// the character count does not fit the count indicator of that version.
long long SegmentBits(const Segment& segment, int version);

// The data codewords of a segment in a version and level, padded to the symbol's capacity. Empty
// when the segment does not fit.
std::vector<std::uint8_t> DataCodewordsOf(const Segment& segment, int version, EcLevel level);

// Data and error-correction codewords interleaved in the order they are placed in the matrix.
// `data` must hold exactly DataCodewords(version, level) codewords; otherwise the result is empty.
std::vector<std::uint8_t> InterleaveWithEc(const std::vector<std::uint8_t>& data, int version, EcLevel level);

}  // namespace qr
