#include "TapeFont.h"

#include "platform/CodePage.h"

#include <map>
#include <string>

namespace {

constexpr unsigned char kPsf1Magic0 = 0x36, kPsf1Magic1 = 0x04;
constexpr unsigned char kMode512 = 0x01, kModeHasTable = 0x02, kModeTableSequences = 0x04;
constexpr std::uint16_t kTableSeparator = 0xFFFF, kTableSequence = 0xFFFE;

}  // namespace

TTapeFont::TTapeFont(const unsigned char* psf, std::size_t size) {
  // PSF 1: two magic bytes, the mode, the bytes per glyph (one byte a row, 8 pixels wide), the
  // glyphs, then per glyph the little-endian code points it draws, up to 0xFFFF.
  if (!psf || size < 4 || psf[0] != kPsf1Magic0 || psf[1] != kPsf1Magic1 || psf[3] == 0) return;
  const int count = psf[2] & kMode512 ? 512 : 256;
  const int height = psf[3];
  const std::size_t glyphBytes = static_cast<std::size_t>(count) * height;
  if (size < 4 + glyphBytes || !(psf[2] & (kModeHasTable | kModeTableSequences))) return;
  glyphs_.assign(psf + 4, psf + 4 + glyphBytes);

  std::map<std::uint16_t, int> byCodePoint;
  std::size_t at = 4 + glyphBytes;
  for (int glyph = 0; glyph < count && at + 1 < size; ++glyph) {
    bool sequence = false;  // combining sequences after 0xFFFE draw nothing on their own
    while (at + 1 < size) {
      const std::uint16_t cpt = static_cast<std::uint16_t>(psf[at] | psf[at + 1] << 8);
      at += 2;
      if (cpt == kTableSeparator) break;
      if (cpt == kTableSequence) sequence = true;
      else if (!sequence && !byCodePoint.count(cpt)) byCodePoint[cpt] = glyph;
    }
  }
  if (!byCodePoint.count(u'?')) return;
  const int fallback = byCodePoint[u'?'];
  for (int b = 0; b < 256; ++b) {
    const std::u16string u = cp::Win1251ToUtf16(std::string(1, static_cast<char>(b)));
    const auto it = byCodePoint.find(u.empty() ? u'?' : u[0]);
    // Control characters print as nothing on paper: a blank.
    byCharacter_[b] = b < 0x20 ? byCodePoint.count(u' ') ? byCodePoint[u' '] : fallback
                               : it != byCodePoint.end() ? it->second : fallback;
  }
  height_ = height;
}

const TTapeFont& TTapeFont::Builtin() {
  static const TTapeFont font(kTapeFontPsf, kTapeFontPsfSize);
  return font;
}

const std::uint8_t* TTapeFont::Glyph(unsigned char win1251) const {
  return glyphs_.data() + static_cast<std::size_t>(byCharacter_[win1251]) * static_cast<std::size_t>(height_);
}
