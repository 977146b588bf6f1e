/*
 * Encodes and decodes the journal's frames. Each record is preceded by eight bytes: its length,
 * then a CRC-32 over those four length bytes and the record, both little-endian. FramedRecord
 * builds one frame. WholeRecords walks the frames from the start and stops at the first one that
 * is short, too long or fails its checksum.
 */
#include "JournalFrames.h"

#include "Journal.h"

#include <array>
#include <cstdint>

namespace svc {
namespace {

constexpr std::size_t kFrame = 8;  // length and checksum, little-endian

// Builds the 256-entry lookup table for a byte-at-a-time CRC: each entry is its index after eight
// rounds of shift and conditional xor.
std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

void Put32(unsigned char* p, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(v >> (8 * k));
}
// p[3] is widened before the 24-bit shift so that its top bit does not land in a signed int.
std::uint32_t Get32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

// The checksum covers the length too: a tail of zeros (a file extended but never written) would
// otherwise read as empty records.
std::uint32_t FrameCrc(const unsigned char* length, std::string_view record) {
  return Crc32(std::string(reinterpret_cast<const char*>(length), 4) + std::string(record));
}

std::uint32_t Crc32(std::string_view bytes) {
  // The table is built once, on the first call.
  static const std::array<std::uint32_t, 256> table = MakeTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::size_t WholeRecords(const std::string& bytes, std::vector<std::string>& records) {
  std::size_t at = 0;
  // The check is written as a difference so that nothing can overflow. Fewer than 8 bytes left
  // means a frame header that was torn.
  while (bytes.size() - at >= kFrame) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const std::uint32_t size = Get32(p);
    // A length above the limit, or above what remains, ends the scan. For example, a header
    // announcing 20 bytes with only 10 after it.
    if (size > kMaxJournalRecord || bytes.size() - at - kFrame < size) break;
    const std::string_view record(bytes.data() + at + kFrame, size);
    if (FrameCrc(p, record) != Get32(p + 4)) break;
    records.emplace_back(record);
    at += kFrame + size;
  }
  return at;
}

std::string FramedRecord(std::string_view record) {
  std::string frame(kFrame, '\0');
  auto* p = reinterpret_cast<unsigned char*>(frame.data());
  Put32(p, static_cast<std::uint32_t>(record.size()));
  // The checksum reads the four length bytes that Put32 has just written at p.
  Put32(p + 4, FrameCrc(p, record));
  frame.append(record);
  return frame;
}

}  // namespace svc
