#pragma once
// The trace line for register data that cannot be what it claims to be (a BCD nibble above 9,
// a count beyond what the register holds): where it was read and the bytes as they came.
#include <cstddef>
#include <cstdint>
#include <string>

struct TContext;

void TraceBadData(TContext& ctx, std::uint16_t address, const std::uint8_t* bytes, std::size_t count);
