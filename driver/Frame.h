#pragma once
// The frame of the register's serial line: a length byte N (command byte plus payload), the
// command byte, the payload, and a check byte equal to 255 minus the 8-bit sum of everything
// before it. The register's replies carry the same check over their length byte and data.
#include <cstddef>
#include <cstdint>
#include <vector>

// 255 minus the 8-bit sum of the bytes.
std::uint8_t FrameChecksum(const std::uint8_t* bytes, std::size_t count);
inline std::uint8_t FrameChecksum(const std::vector<std::uint8_t>& bytes) {
  return FrameChecksum(bytes.data(), bytes.size());
}

// N, Cmd, payload, Chk. Returns an empty vector when the payload is longer than 254 bytes (N
// travels as one byte).
std::vector<std::uint8_t> BuildFrame(std::uint8_t command, const std::vector<std::uint8_t>& payload);
