#pragma once
// Reed-Solomon error-correction codewords over GF(256) with the QR Code field polynomial
// x^8 + x^4 + x^3 + x^2 + 1, generator roots alpha^0 .. alpha^(n-1).
#include <cstdint>
#include <vector>

namespace qr {

// The `ecCount` error-correction codewords of one block of data codewords. `ecCount` must be
// 1 to 68 (the tables use 7 to 30); outside that the result is empty.
std::vector<std::uint8_t> ReedSolomonRemainder(const std::vector<std::uint8_t>& data, int ecCount);

}  // namespace qr
