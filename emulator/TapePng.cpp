/*
 * Writes greyscale PNG files without a compression library. Each pixel row gets a filter byte, the
 * rows are wrapped in a zlib stream of stored blocks, and the stream goes into IHDR, IDAT and IEND
 * chunks with their CRCs. PictureToPng draws one QR picture at 8 bits; GreyToPng takes 8-bit
 * pixels as they are; BilevelToPng packs them to 1 bit a pixel.
 */
#include "TapePng.h"

#include <array>
#include <cstdint>

namespace {

std::uint32_t Crc32(const std::string& data, std::size_t from) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // This is the reflected CRC-32 table that PNG uses, built once.
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  // Starting at `from` keeps the chunk's length field out of its CRC.
  for (std::size_t i = from; i < data.size(); ++i) c = table[(c ^ static_cast<std::uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  // The length counts the data only, while the CRC covers both the type and the data.
  Put32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png += type;
  png += data;
  Put32(png, Crc32(png, start));
}

// A zlib stream of stored (uncompressed) blocks: no compressor needed, any decoder reads it.
std::string ZlibStored(const std::string& raw) {
  std::string out = "\x78\x01";
  // The stream ends with the Adler-32 of the uncompressed bytes, as zlib requires.
  std::uint32_t a = 1, b = 0;
  for (char ch : raw) {
    a = (a + static_cast<std::uint8_t>(ch)) % 65521;
    b = (b + a) % 65521;
  }
  std::size_t pos = 0;
  do {
    // A stored block holds at most 65535 bytes and starts with a last-block flag, its length in
    // little-endian order and the length's complement. The do-while writes one empty final block
    // for empty input.
    const std::size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
    const bool last = pos + n == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>((~n >> 8) & 0xFF);
    out.append(raw, pos, n);
    pos += n;
  } while (pos < raw.size());
  Put32(out, b << 16 | a);
  return out;
}

}  // namespace

std::string PictureToPng(const TTapePicture& picture, int scale, int quiet) {
  const int side = (picture.Modules + 2 * quiet) * scale;
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    // Pixel coordinates map to modules with the quiet zone subtracted, so with scale 4 and quiet 4
    // the first 16 pixel rows are quiet and white.
    const int row = y / scale - quiet;
    for (int x = 0; x < side; ++x) {
      const int column = x / scale - quiet;
      const bool inside = row >= 0 && row < picture.Modules && column >= 0 && column < picture.Modules;
      pixels.push_back(inside && picture.IsDark(row, column) ? 0x00 : 0xFF);
    }
  }
  return GreyToPng(side, side, pixels);
}

namespace {

// `rows` holds the filter byte and the packed samples of each row.
std::string Png(int width, int height, int bitDepth, const std::string& rows) {
  std::string png = "\x89PNG\r\n\x1A\n";
  std::string header;
  Put32(header, static_cast<std::uint32_t>(width));
  Put32(header, static_cast<std::uint32_t>(height));
  header += static_cast<char>(bitDepth);
  header += std::string("\x00\x00\x00\x00", 4);  // grey, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", ZlibStored(rows));
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace

std::string GreyToPng(int width, int height, const std::vector<std::uint8_t>& pixels) {
  std::string raw;
  raw.reserve(static_cast<std::size_t>(width + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    raw.append(reinterpret_cast<const char*>(pixels.data()) + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width));
  }
  return Png(width, height, 8, raw);
}

std::string BilevelToPng(int width, int height, const std::vector<std::uint8_t>& pixels) {
  // A width of 10 needs 2 bytes a row, with the last 6 bits as padding.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::string raw;
  raw.reserve((rowBytes + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t b = 0; b < rowBytes; ++b) {
      std::uint8_t bits = 0;
      // Pixels are packed most significant bit first, and a grey value of 128 or above counts as
      // white.
      for (int k = 0; k < 8; ++k) {
        const std::size_t x = b * 8 + static_cast<std::size_t>(k);
        // 1 is white in a grey picture; the padding after the last pixel stays white.
        if (x >= static_cast<std::size_t>(width) || row[x] >= 128) bits |= static_cast<std::uint8_t>(0x80 >> k);
      }
      raw += static_cast<char>(bits);
    }
  }
  return Png(width, height, 1, raw);
}
