/*
 * Describes the register family: a fixed table of model profiles, lookup by key with a default,
 * the external-RAM addresses of each layout number, and the ROM identification block a profile
 * yields. TRegisterModel takes a profile, gets its addresses from LayoutOf and copies
 * IdentificationBlock into ROM at 0xFFE1.
 */
#include "RegisterProfile.h"

const std::vector<TRegisterProfile>& RegisterProfiles() {
  // The table is built once, on the first call. FindProfile's default depends on the order of its
  // entries.
  static const std::vector<TRegisterProfile> profiles = {
      {"100MK", true, 0x1000, {0x12, 0x34}, 4, true},
      {"100M", true, 0x1007, {0x12, 0x34}, 4, true},
      {"100M-01", true, 0x1017, {0x12, 0x34}, 5, true},
      {"100MK-01", true, 0x1100, {0x12, 0x34}, 5, true},
      {"MINI-100K", false, 0x1000, {0x12, 0x34}, 3, false},
      {"100K-1001", false, 0x1001, {0x54, 0x69}, 1, false},
      {"100K-1001-other", false, 0x1001, {0x41, 0x9B}, 1, false},
      {"100K-1002", false, 0x1002, {0x12, 0x34}, 2, false},
      {"100", false, 0x1005, {0x12, 0x34}, 2, false},
      {"MINI-100M", false, 0x1006, {0x12, 0x34}, 3, false},
      {"MINI-100K-01", false, 0x1010, {0x12, 0x34}, 3, false},
      {"MINI-100M-01", false, 0x1016, {0x12, 0x34}, 3, false},
      {"100K-1100", false, 0x1100, {0x41, 0x9A}, 1, false},
      {"100K-1101", false, 0x1101, {0x41, 0x9A}, 1, false},
      {"100K-ALKO", false, 0x1301, {0x12, 0x34}, 2, false},
      {"100F", false, 0x3000, {0x12, 0x34}, 1, false},
  };
  return profiles;
}

const TRegisterProfile& FindProfile(const std::string& key) {
  for (const TRegisterProfile& p : RegisterProfiles())
    if (p.Key == key) return p;
  // Index 5 is the "100K-1001" entry, so reordering the table changes the default.
  return RegisterProfiles()[5];
}

TRegisterLayout LayoutOf(int layout) {
  switch (layout) {
    case 2: return {0x5914, 0x5849, 0x5934, 0x484E, 0x4929, 0x47E5, 0x53E0, 0x4B22, 0x4B20, 0x4B3A};
    case 3: return {0x1914, 0x1849, 0x1934, 0x084E, 0x0929, 0x07E5, 0x13E0, 0x0B22, 0x0B20, 0x0B3A};
    case 4:
    // Layouts 4 and 5 share one set of addresses. The values follow TRegisterLayout's field order.
    case 5: return {0x1E31, 0x1D66, 0x1E52, 0x0935, 0x0A18, 0x0897, 0x17D6, 0x0C4E, 0x0C4C, 0x0C66};
    default: return {0x5930, 0x5865, 0x5950, 0x484E, 0x4929, 0x47E5, 0x53FC, 0x4B22, 0x4B20, 0x4B3A};
  }
}

std::array<std::uint8_t, 31> IdentificationBlock(const TRegisterProfile& p) {
  std::array<std::uint8_t, 31> b{};
  const char maker[] = "ZTV-FAMILY ROM";
  // The maker text fills bytes 0..13. Its terminator is not copied, so bytes 14 and 15 stay 0.
  for (std::size_t i = 0; i + 1 < sizeof maker && i < 16; ++i) b[i] = static_cast<std::uint8_t>(maker[i]);
  // Build date 15.03.11, packed BCD.
  const std::size_t date = p.FormatA ? 16 : 22;
  b[date] = 0x15;
  b[date + 1] = 0x03;
  b[date + 2] = 0x11;
  const std::size_t word = p.FormatA ? 21 : 27;
  b[word] = static_cast<std::uint8_t>(p.FirmwareId >> 8);
  b[word + 1] = static_cast<std::uint8_t>(p.FirmwareId & 0xFF);
  const std::size_t sum = p.FormatA ? 23 : 29;
  b[sum] = p.Checksum[0];
  b[sum + 1] = p.Checksum[1];
  if (p.FormatA) b[26] = 0xFF;
  return b;
}
