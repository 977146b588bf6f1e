// The tape as one picture: every text line in the tape's font where the paper has it, long lines
// going on in the next row, and the QR codes in place, readable by a scanner from the picture.
#include "emulator/TapeImage.h"

#include "driver/ZTV100KClass.h"
#include "emulator/TapePng.h"
#include "platform/CodePage.h"
#include "testsupport/Zbar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TTapeLayout Plain() {
  TTapeLayout l;
  l.Scale = 1;
  return l;
}

// True when the character cell at text row `row`, column `col` of the picture holds exactly the
// font's glyph of `c` (the tape's font is 8 pixels wide, the rows are its height plus 2 apart).
bool CellShows(const TTapeImage& img, const TTapeLayout& l, int rowTop, int col, unsigned char c) {
  const TTapeFont& font = TTapeFont::Builtin();
  const std::uint8_t* glyph = font.Glyph(c);
  for (int y = 0; y < font.Height(); ++y)
    for (int x = 0; x < font.Width(); ++x) {
      const bool ink = glyph[y] & (0x80 >> x);
      if ((img.At(l.Margin + col * font.Width() + x, l.Margin + rowTop + y) == 0) != ink) return false;
    }
  return true;
}

TEST(TapeFont, TheBuiltinFontDrawsEveryCyrillicLetterWithItsOwnGlyph) {
  const TTapeFont& font = TTapeFont::Builtin();
  ASSERT_TRUE(font.Valid());
  EXPECT_EQ(font.Height(), 16);
  const std::uint8_t* question = font.Glyph('?');
  auto same = [&](const std::uint8_t* a, const std::uint8_t* b) { return std::equal(a, a + font.Height(), b); };
  // А..я, Ё, ё, № must not fall back to the question mark; Latin A and Cyrillic А may look alike.
  for (int b = 0xC0; b <= 0xFF; ++b) EXPECT_FALSE(same(font.Glyph(static_cast<unsigned char>(b)), question)) << b;
  for (unsigned char b : {0xA8, 0xB8, 0xB9}) EXPECT_FALSE(same(font.Glyph(b), question)) << int(b);
  EXPECT_FALSE(same(font.Glyph(0xC8), font.Glyph(0xCD)));  // И is not Н
  // A byte Windows-1251 leaves without a letter gets the question mark, never a crash.
  EXPECT_TRUE(same(font.Glyph(0x98), question));
}

TEST(TapeFont, BytesThatAreNoFontMakeNoFont) {
  const unsigned char junk[] = {0x36, 0x04, 0x02, 0x10, 0x00};
  EXPECT_FALSE(TTapeFont(junk, sizeof junk).Valid());
  EXPECT_FALSE(TTapeFont(nullptr, 0).Valid());
  const unsigned char notPsf[] = "\x89PNG\r\n";
  EXPECT_FALSE(TTapeFont(notPsf, sizeof notPsf).Valid());
}

TEST(TapeImage, DrawsEachCharacterWhereThePaperHasIt) {
  TPaperTape tape;
  tape.Print(A("ИТОГ              245.63"));
  tape.Print("");
  tape.Print(std::string(40, 'x') + "END");  // 43 characters: 36 and 7 in two rows
  const TTapeLayout l = Plain();
  const TTapeImage img = RenderTape(tape, l);
  const int row = TTapeFont::Builtin().Height() + 2;
  EXPECT_EQ(img.Width, 2 * l.Margin + l.Columns * 8);
  EXPECT_EQ(img.Height, 2 * l.Margin + 4 * row);
  const std::string first = A("ИТОГ              245.63");
  for (std::size_t c = 0; c < first.size(); ++c)
    EXPECT_TRUE(CellShows(img, l, 0, static_cast<int>(c), static_cast<unsigned char>(first[c]))) << c;
  for (int c = 0; c < l.Columns; ++c) EXPECT_TRUE(CellShows(img, l, row, c, ' ')) << "the empty line, column " << c;
  EXPECT_TRUE(CellShows(img, l, 2 * row, 35, 'x'));
  EXPECT_TRUE(CellShows(img, l, 3 * row, 3, 'x'));
  EXPECT_TRUE(CellShows(img, l, 3 * row, 4, 'E'));
  EXPECT_TRUE(CellShows(img, l, 3 * row, 6, 'D'));
  EXPECT_TRUE(CellShows(img, l, 3 * row, 7, ' '));

  // Scale 2 draws every dot as 2 x 2 pixels.
  TTapeLayout big = l;
  big.Scale = 2;
  const TTapeImage twice = RenderTape(tape, big);
  ASSERT_EQ(twice.Width, 2 * img.Width);
  for (int y = 0; y < img.Height; ++y)
    for (int x = 0; x < img.Width; ++x)
      ASSERT_EQ(twice.At(2 * x + 1, 2 * y + 1), img.At(x, y)) << x << "," << y;
}

TEST(TapeImage, AScannerReadsTheQrCodeFromTheWholeTape) {
  const std::string link = "https://check.egais.ru?id=0d2a3c4e-5f60-4718-9a2b-3c4d5e6f7081&dt=1503111230&cn=030000290346";
  std::uint8_t modules = 0;
  std::string error;
  std::vector<std::uint8_t> bitmap;
  ASSERT_TRUE(TZTV100K::BuildQR(link, modules, error, bitmap)) << error;
  TPaperTape tape;
  tape.Print(A("  КПП  770101001  КЛ 0001   ЧЕК 0002"));
  tape.PrintPicture(modules, bitmap);
  tape.Print(link);
  const std::string png = TapeToPng(tape);
  ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1A\n"), 0);
  const zbar::Decoded d = zbar::DecodePng(png);
  ASSERT_TRUE(d.ok) << d.reason;
  EXPECT_EQ(d.text, link);

  // The picture stands between the lines it was printed between.
  const TTapeLayout l = Plain();
  const TTapeImage img = RenderTape(tape, l);
  const int row = TTapeFont::Builtin().Height() + 2;
  const int side = (modules + 2 * l.QuietModules) * l.ModulePixels;
  EXPECT_EQ(img.Height, 2 * l.Margin + side + row * (1 + 3));  // the link takes three rows of 36
  EXPECT_TRUE(CellShows(img, l, row + side, 0, 'h'));
}

}  // namespace
