/*
 * Turns one segment into the codeword sequence a symbol carries. DataCodewordsOf checks the fit
 * with SegmentBits and the capacity tables, writes the ECI header, mode indicator, count and data
 * through a BitWriter, then fills up to capacity. InterleaveWithEc takes exactly those data
 * codewords, cuts them into blocks, adds each block's Reed-Solomon remainder and interleaves the
 * blocks in placement order.
 */
#include "qr/Codewords.h"

#include <algorithm>

#include "qr/Capacity.h"
#include "qr/ReedSolomon.h"

namespace qr {
namespace {

// Bits appended most significant first, packed into bytes as they come.
class BitWriter {
 public:
  void Put(unsigned value, int bits) {
    // Bit bits - 1 goes first; a new zero byte opens at each byte boundary. Example: Put(0x4, 4)
    // on an empty writer gives one byte 0x40 and Size() 4.
    for (int i = bits - 1; i >= 0; --i, ++size_) {
      if (size_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1U) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80U >> (size_ % 8)));
    }
  }
  std::size_t Size() const { return size_; }
  // The whole bytes written so far.
  std::vector<std::uint8_t> Bytes() const {
    // A trailing partial byte is dropped; DataCodewordsOf fills to a whole number of bytes first,
    // so nothing is lost there.
    return std::vector<std::uint8_t>(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size_ / 8));
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t size_ = 0;
};

// Indexed by the Mode enum's value, so its order must match Mode's, as kBits in CharCountBits also
// assumes.
constexpr unsigned kModeIndicator[3] = {0x1, 0x2, 0x4};
constexpr unsigned kEciIndicator = 0x7;

int AlphanumericValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  static constexpr char kSymbols[] = " $%*+-./:";
  for (int i = 0; kSymbols[i] != '\0'; ++i)
    if (kSymbols[i] == c) return 36 + i;
  return 0;  // the caller has checked the characters
}

// ECI designator: one, two or three bytes depending on the assignment number.
int EciBits(int eci) { return eci < 128 ? 8 : eci < 16384 ? 16 : 24; }

void PutEci(BitWriter& out, int eci) {
  const unsigned v = static_cast<unsigned>(eci);
  // The designator's leading bits give its length: 0 for one byte, 10 for two, 110 for three.
  // Example: eci 200 is written as 0x80C8 in 16 bits.
  if (eci < 128) out.Put(v, 8);
  else if (eci < 16384) out.Put(0x8000U | v, 16);
  else out.Put(0xC00000U | v, 24);
}

void PutData(BitWriter& out, const Segment& s) {
  const std::string& d = s.data;
  switch (s.mode) {
    case Mode::Numeric:
      for (std::size_t i = 0; i < d.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, d.size() - i);
        unsigned group = 0;
        for (std::size_t k = 0; k < n; ++k) group = group * 10 + static_cast<unsigned>(d[i + k] - '0');
        // Three digits take 10 bits; a tail of two takes 7, of one 4. Example: "12345" is 123 in
        // 10 bits, then 45 in 7.
        out.Put(group, n == 3 ? 10 : n == 2 ? 7 : 4);
      }
      break;
    case Mode::Alphanumeric:
      for (std::size_t i = 0; i < d.size(); i += 2) {
        if (i + 1 < d.size())
          out.Put(static_cast<unsigned>(AlphanumericValue(d[i]) * 45 + AlphanumericValue(d[i + 1])), 11);
        else
          out.Put(static_cast<unsigned>(AlphanumericValue(d[i])), 6);
      }
      break;
    case Mode::Byte:
      for (char c : d) out.Put(static_cast<unsigned char>(c), 8);
      break;
  }
}

}  // namespace

long long SegmentBits(const Segment& segment, int version) {
  const int countBits = CharCountBits(segment.mode, version);
  const long long count = static_cast<long long>(segment.data.size());
  // Example: numeric in version 1 has a 10-bit count, so 1024 digits or more give -1.
  if (count >= (1LL << countBits)) return -1;
  long long bits = 4 + countBits + DataBits(segment.mode, count);
  if (segment.eci != 0) bits += 4 + EciBits(segment.eci);
  return bits;
}

std::vector<std::uint8_t> DataCodewordsOf(const Segment& segment, int version, EcLevel level) {
  const long long used = SegmentBits(segment, version);
  const long long capacity = 8LL * DataCodewords(version, level);
  // -1 from SegmentBits and overflow both end here, so no bits are written.
  if (used < 0 || used > capacity) return {};

  BitWriter out;
  if (segment.eci != 0) {
    out.Put(kEciIndicator, 4);
    PutEci(out, segment.eci);
  }
  out.Put(kModeIndicator[static_cast<int>(segment.mode)], 4);
  out.Put(static_cast<unsigned>(segment.data.size()), CharCountBits(segment.mode, version));
  PutData(out, segment);

  // Terminator (shortened when the symbol is full), zero bits to the byte boundary, then the
  // alternating pad codewords.
  const std::size_t cap = static_cast<std::size_t>(capacity);
  // Capacity is whole bytes, so neither this step nor the next can pass it.
  out.Put(0, static_cast<int>(std::min<std::size_t>(4, cap - out.Size())));
  out.Put(0, static_cast<int>((8 - out.Size() % 8) % 8));
  // XOR with 0xEC ^ 0x11 swaps pad between 0xEC and 0x11.
  for (unsigned pad = 0xEC; out.Size() < cap; pad ^= 0xEC ^ 0x11) out.Put(pad, 8);
  return out.Bytes();
}

std::vector<std::uint8_t> InterleaveWithEc(const std::vector<std::uint8_t>& data, int version, EcLevel level) {
  const int dataCount = DataCodewords(version, level);
  if (static_cast<int>(data.size()) != dataCount) return {};
  const int blocks = EcBlockCount(version, level);
  const int ecLen = EcCodewordsPerBlock(version, level);
  // The first blocks are one codeword shorter when the data does not divide evenly.
  const int shortLen = dataCount / blocks;
  // Example: 62 codewords in 4 blocks give shortLen 15, two short and two long blocks: 15, 15, 16,
  // 16.
  const int longBlocks = dataCount % blocks;
  const int shortBlocks = blocks - longBlocks;

  std::vector<std::vector<std::uint8_t>> dataBlocks, ecBlocks;
  std::size_t at = 0;
  for (int b = 0; b < blocks; ++b) {
    const std::size_t len = static_cast<std::size_t>(shortLen + (b < shortBlocks ? 0 : 1));
    dataBlocks.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at),
                            data.begin() + static_cast<std::ptrdiff_t>(at + len));
    ecBlocks.push_back(ReedSolomonRemainder(dataBlocks.back(), ecLen));
    at += len;
  }

  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(dataCount + blocks * ecLen));
  // i reaches shortLen so the long blocks' last codewords come after all others; short blocks are
  // skipped at that step.
  for (int i = 0; i <= shortLen; ++i)
    for (const auto& block : dataBlocks)
      if (static_cast<std::size_t>(i) < block.size()) out.push_back(block[static_cast<std::size_t>(i)]);
  for (int i = 0; i < ecLen; ++i)
    for (const auto& block : ecBlocks) out.push_back(block[static_cast<std::size_t>(i)]);
  return out;
}

}  // namespace qr
