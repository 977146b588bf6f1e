#pragma once
// The register's QR bitmap: each row of modules in 6 bytes (48 bit positions), rows from top to
// bottom, the leftmost module in the most significant bit, 1 for dark, unused positions 0.
#include <cstdint>
#include <vector>

#include "qr/QrTypes.h"

namespace qr {

constexpr int kPrintBytesPerRow = 6;

// The largest symbol the register prints: version 6, 41 modules a side.
constexpr int kPrintMaxModules = 41;

// Whether the register can print a symbol of this many modules a side.
constexpr bool FitsPrinter(int modules) { return modules >= 1 && modules <= kPrintMaxModules; }

// The 6 x size bytes of the bitmap; empty when the matrix is larger than the register prints
// (FitsPrinter is false) or malformed.
std::vector<std::uint8_t> PackPrintBitmap(const Matrix& matrix);

}  // namespace qr
