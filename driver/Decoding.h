#pragma once
// Decoding of the register's packed-BCD values and the driver's rounding of money amounts.
#include <cstddef>
#include <cstdint>
#include <string>

// Packed BCD to a text of `digits` characters: byte i gives characters 2i+1 and 2i+2, high
// nibble first, each as '0' plus its value (a nibble above 9 gives a character past '9'). Reads
// digits/2 bytes (rounded up); the caller provides them.
std::string BCDToStr(const std::uint8_t* bytes, int digits);

// The packed-BCD value of `digits` digits as an integer. False (and `value` untouched) when a
// nibble is above 9, which no real BCD holds.
bool BCDToInt(const std::uint8_t* bytes, int digits, std::int64_t& value);

// X rounded to `digits` decimals, half away from zero, decided on the decimal text of X so that
// the binary representation of, say, 1.005 does not round it down.
double RoundHalfUp(int digits, double x);

// "$" and four upper-case hexadecimal digits, as the memory-read failure lines name an address.
std::string HexAddress(std::uint16_t address);
