#pragma once
// The models and firmware of the register family as the emulator plays them: how each one
// identifies itself in ROM and where its external RAM keeps settings and counters.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TRegisterLayout {
  std::uint16_t TapeState, TapeFlag1, TapeFlag2, Settings, Limit, Mode, Cash, Serial, Shift, CheckNo;
};

struct TRegisterProfile {
  std::string Key;              // short name for the command line, e.g. "100K-1001"
  bool FormatA;                 // identification block format (byte 26 = 0xFF)
  std::uint16_t FirmwareId;
  std::array<std::uint8_t, 2> Checksum;
  int Layout;                   // external-RAM layout 1..5
  bool FiveByteLimit;           // the MK models keep the purchase limit in five bytes
};

// One profile for every firmware word of the family, and the two model-2 checksum variants.
const std::vector<TRegisterProfile>& RegisterProfiles();

// The profile with this key; the "100K-1001" register when there is none.
const TRegisterProfile& FindProfile(const std::string& key);

// External-RAM addresses of layout 1..5 (layout 1 for any other number).
TRegisterLayout LayoutOf(int layout);

// The 31-byte identification block at ROM 0xFFE1.
std::array<std::uint8_t, 31> IdentificationBlock(const TRegisterProfile& profile);
