#pragma once
// The monospaced font of the tape picture: a PSF (version 1) console font with its Unicode table,
// compiled in from Debian's console fonts (emulator/TapeFont.cmake).
#include <cstddef>
#include <cstdint>
#include <vector>

extern const unsigned char kTapeFontPsf[];
extern const std::size_t kTapeFontPsfSize;

class TTapeFont {
 public:
  // Reads a PSF font; Valid() is false for bytes that are not one.
  TTapeFont(const unsigned char* psf, std::size_t size);
  // The compiled-in font.
  static const TTapeFont& Builtin();

  bool Valid() const { return height_ > 0; }
  int Width() const { return 8; }
  int Height() const { return height_; }
  // The glyph of a Windows-1251 character (a question mark's when the font has none): Height()
  // rows of one byte, the leftmost pixel in the high bit.
  const std::uint8_t* Glyph(unsigned char win1251) const;

 private:
  int height_ = 0;
  std::vector<std::uint8_t> glyphs_;  // every glyph of the font, Height() bytes each
  int byCharacter_[256] = {};         // glyph number of each Windows-1251 byte
};
