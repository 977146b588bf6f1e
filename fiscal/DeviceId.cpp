#include "DeviceId.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace fiscal {

std::string NewDeviceId() {
  // A version-4 GUID: 122 random bits, so two devices of one host never share an identifier.
  std::random_device source;
  std::uniform_int_distribution<std::uint32_t> word;
  std::uint32_t w[4];
  for (std::uint32_t& x : w) x = word(source);
  w[1] = (w[1] & 0xFFFF0FFFu) | 0x00004000u;
  w[2] = (w[2] & 0x3FFFFFFFu) | 0x80000000u;
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%04X%08X}", static_cast<unsigned>(w[0]),
                static_cast<unsigned>(w[1] >> 16), static_cast<unsigned>(w[1] & 0xFFFF),
                static_cast<unsigned>(w[2] >> 16), static_cast<unsigned>(w[2] & 0xFFFF), static_cast<unsigned>(w[3]));
  return text;
}

}  // namespace fiscal
