#pragma once
// Bytes as text for the trace and for diagnostics: two upper-case hexadecimal digits a byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// `separator` goes between the bytes, or after every byte with `afterEach` (the trace's
// "%X%X " form, which ends with a blank).
std::string HexBytes(const std::uint8_t* bytes, std::size_t count, const char* separator = " ",
                     bool afterEach = false);
inline std::string HexBytes(const std::vector<std::uint8_t>& bytes, const char* separator = " ",
                            bool afterEach = false) {
  return HexBytes(bytes.data(), bytes.size(), separator, afterEach);
}
inline std::string HexBytes(const std::string& bytes, const char* separator = " ", bool afterEach = false) {
  return HexBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), separator, afterEach);
}
