/*
 * Draws the paper tape into an 8-bit grey bitmap. Text lines become rows of glyphs, and lines
 * carrying a QR picture become square blocks. Rows are first measured into a list, then drawn top
 * to bottom inside a margin, each paper dot enlarged by the scale. TapeToPng hands the result to
 * the PNG writer as a two-level picture.
 */
#include "TapeImage.h"

#include "TapePng.h"

#include <algorithm>
#include <map>

namespace {

constexpr int kLineGap = 2;  // pixels between two text rows, as the printer advances the paper

struct TRow {
  const TTapePicture* picture = nullptr;
  std::string text;  // up to Columns characters, Windows-1251
  int height = 0;
};

}  // namespace

TTapeImage RenderTape(const TPaperTape& tape, const TTapeLayout& layout, const TTapeFont& font) {
  std::map<std::size_t, const TTapePicture*> pictures;
  // A picture takes the place of the text line with the same index.
  for (const TTapePicture& p : tape.Pictures()) pictures[p.Line] = &p;

  const int columns = std::max(1, layout.Columns);
  const int textRow = font.Height() + kLineGap;
  std::vector<TRow> rows;
  int width = columns * font.Width();
  for (std::size_t i = 0; i < tape.Lines().size(); ++i) {
    const auto p = pictures.find(i);
    if (p != pictures.end()) {
      // The side includes the light margin: 21 modules, 4 quiet modules a side and 4 pixels a
      // module give (21+8)*4 = 116.
      const int side = (p->second->Modules + 2 * layout.QuietModules) * layout.ModulePixels;
      rows.push_back({p->second, {}, side});
      width = std::max(width, side);
      continue;
    }
    const std::string& line = tape.Lines()[i];
    // A line wider than the paper goes on in the next row; an empty line is an empty row.
    std::size_t at = 0;
    // A do-while makes an empty line still yield one row. An 80-character line in 36 columns gives
    // rows of 36, 36 and 8 characters.
    do {
      rows.push_back({nullptr, line.substr(at, static_cast<std::size_t>(columns)), textRow});
      at += static_cast<std::size_t>(columns);
    } while (at < line.size());
  }

  int height = 0;
  for (const TRow& r : rows) height += r.height;
  const int scale = std::max(1, layout.Scale);
  TTapeImage image;
  // Text of 36 columns of 8 pixels is 288 wide, so with margin 8 and scale 2 the image is
  // (288+16)*2 = 608 pixels wide.
  image.Width = (width + 2 * layout.Margin) * scale;
  image.Height = (height + 2 * layout.Margin) * scale;
  image.Pixels.assign(static_cast<std::size_t>(image.Width) * image.Height, 0xFF);
  // One dot of the print at paper coordinates (x, y), `scale` pixels square.
  auto dot = [&](int x, int y) {
    for (int dy = 0; dy < scale; ++dy)
      std::fill_n(image.Pixels.begin() + static_cast<std::ptrdiff_t>(((layout.Margin + y) * scale + dy) * image.Width +
                                                                     (layout.Margin + x) * scale),
                  scale, std::uint8_t{0});
  };

  int y = 0;
  for (const TRow& r : rows) {
    if (r.picture) {
      const int m = layout.ModulePixels;
      // Pictures are centred across the paper width, with their modules drawn inside the quiet
      // zone.
      const int left = (width - r.height) / 2 + layout.QuietModules * m;
      const int top = y + layout.QuietModules * m;
      for (int row = 0; row < r.picture->Modules; ++row)
        for (int col = 0; col < r.picture->Modules; ++col)
          if (r.picture->IsDark(row, col))
            for (int py = 0; py < m; ++py)
              for (int px = 0; px < m; ++px) dot(left + col * m + px, top + row * m + py);
    } else {
      // Each glyph sits at the top of its row with the line gap below it, and the high bit of each
      // glyph byte is its leftmost pixel.
      for (std::size_t c = 0; c < r.text.size(); ++c) {
        const std::uint8_t* glyph = font.Glyph(static_cast<unsigned char>(r.text[c]));
        for (int gy = 0; gy < font.Height(); ++gy)
          for (int gx = 0; gx < font.Width(); ++gx)
            if (glyph[gy] & (0x80 >> gx)) dot(static_cast<int>(c) * font.Width() + gx, y + gy);
      }
    }
    y += r.height;
  }
  return image;
}

std::string TapeToPng(const TPaperTape& tape, const TTapeLayout& layout) {
  const TTapeImage image = RenderTape(tape, layout);
  return BilevelToPng(image.Width, image.Height, image.Pixels);
}
