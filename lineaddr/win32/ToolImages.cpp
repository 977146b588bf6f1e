/*
 * Draws the tool bar pictures and the window icon in software, each into a 32 x 32 pixel array. A
 * TCanvas starts fully transparent, and its shape routines (rectangle, frame, disc, polygon,
 * seven-segment digit) write single pixels through Set, which clips to the image. Each image
 * function makes a fresh canvas, paints shapes in order so that later ones cover earlier ones, and
 * returns the finished pixels. ToolImage picks the picture by index.
 */
#include "ToolImages.h"

#include <algorithm>
#include <cmath>

namespace lineaddr {

namespace {

constexpr std::uint32_t kBlack = 0x202020, kGrey = 0x808080, kLight = 0xC8C8C8, kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlue = 0x1E5AC8, kRed = 0xC83228, kGreen = 0x2E9E3E, kDisplay = 0x103010;
constexpr std::uint32_t kDigit = 0x60F060, kBody = 0xE0D8B0, kWood = 0x8A5A2B, kGold = 0xE0B020;

class TCanvas {
 public:
  // Every pixel starts as kTransparent, so whatever no shape paints becomes the background.
  TCanvas() { px_.fill(kTransparent); }
  void Set(int x, int y, std::uint32_t c) {
    // Coordinates outside 0..31 are dropped, so shapes may run past the edges. Pixels are stored
    // row by row: (3, 2) lands at 2 * 32 + 3 = 67.
    if (x >= 0 && y >= 0 && x < kImageSize && y < kImageSize) px_[static_cast<std::size_t>(y * kImageSize + x)] = c;
  }
  void Rect(int x0, int y0, int x1, int y1, std::uint32_t c) {  // inclusive corners
    // If x1 < x0 or y1 < y0, nothing is drawn.
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, c);
  }
  void Frame(int x0, int y0, int x1, int y1, std::uint32_t c) {
    // Four one-pixel lines along the edges; the corner pixels are painted twice.
    Rect(x0, y0, x1, y0, c);
    Rect(x0, y1, x1, y1, c);
    Rect(x0, y0, x0, y1, c);
    Rect(x1, y0, x1, y1, c);
  }
  void Disc(double cx, double cy, double r, std::uint32_t c) {
    // Lights every pixel whose centre lies within r. For Disc(12, 18, 1.2), pixel (11, 17) has its
    // centre at distance² 0.5 ≤ 1.44 and is lit, while (10, 17) at 2.5 is not, so exactly the 2 x
    // 2 block from (11, 17) to (12, 18) is lit.
    for (int y = 0; y < kImageSize; ++y)
      for (int x = 0; x < kImageSize; ++x)
        if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) Set(x, y, c);
  }
  // A filled polygon by the even-odd rule, sampled at pixel centres.
  template <std::size_t N>
  void Polygon(const std::array<std::array<double, 2>, N>& p, std::uint32_t c) {
    for (int y = 0; y < kImageSize; ++y) {
      for (int x = 0; x < kImageSize; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        bool inside = false;
        // Casts a ray to the right from the pixel centre and flips on each edge it crosses. The
        // strict > puts each vertex on one side only, and a horizontal edge never passes the test,
        // so the division never meets a zero denominator.
        for (std::size_t i = 0, j = N - 1; i < N; j = i++) {
          if ((p[i][1] > py) != (p[j][1] > py) &&
              px < (p[j][0] - p[i][0]) * (py - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0])
            inside = !inside;
        }
        if (inside) Set(x, y, c);
      }
    }
  }
  // A seven-segment digit 5 x 9 pixels at (x, y).
  void Digit(int x, int y, int d, std::uint32_t c) {
    static const unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // d % 10 keeps any non-negative d inside the ten-entry table.
    const unsigned s = kSegments[d % 10];
    // Each of the seven low bits lights one bar. Bit 0x01 is the top row, 0x02 and 0x04 are the
    // right column above and below the middle, 0x08 is the bottom row, 0x10 and 0x20 are the left
    // column below and above, and 0x40 is the middle row y + 4.
    if (s & 0x01) Rect(x + 1, y, x + 3, y, c);
    if (s & 0x02) Rect(x + 4, y + 1, x + 4, y + 3, c);
    if (s & 0x04) Rect(x + 4, y + 5, x + 4, y + 7, c);
    if (s & 0x08) Rect(x + 1, y + 8, x + 3, y + 8, c);
    if (s & 0x10) Rect(x, y + 5, x, y + 7, c);
    if (s & 0x20) Rect(x, y + 1, x, y + 3, c);
    if (s & 0x40) Rect(x + 1, y + 4, x + 3, y + 4, c);
  }
  const TImage& Pixels() const { return px_; }

 private:
  TImage px_;
};

// The register: a body with its display showing the network number.
void Register(TCanvas& c, int top) {
  // The body spans 24 x 15 pixels from row top to top + 14. The display is inset 3 pixels at the
  // sides and 2 rows at top and bottom, and the two digits fill columns 10..14 and 17..21, rows
  // top + 3..top + 11.
  c.Rect(4, top, 27, top + 14, kBody);
  c.Frame(4, top, 27, top + 14, kGrey);
  c.Rect(7, top + 2, 24, top + 12, kDisplay);
  c.Digit(10, top + 3, 0, kDigit);
  c.Digit(17, top + 3, 5, kDigit);
}

// A vertical arrow from y0 to y1 (pointing at y1), 10 pixels wide.
void Arrow(TCanvas& c, double y0, double y1, std::uint32_t colour) {
  // The head's base lies 6 pixels back from the tip toward y0. Read (17 to 31) gives head 25: the
  // shaft spans rows 17..25 and the triangle runs to the tip at 31. Write (31 to 17) gives head
  // 23, with the shaft on rows 23..31 and the tip at 17.
  const double head = y1 > y0 ? y1 - 6 : y1 + 6;
  // min and max order the shaft's rows for either direction.
  c.Rect(14, static_cast<int>(std::min(y0, head)), 17, static_cast<int>(std::max(y0, head)), colour);
  c.Polygon<3>({{{9.0, head}, {23.0, head}, {16.0, y1}}}, colour);
}

TImage Connect() {
  TCanvas c;
  // A nine-pin connector seen from the front, and its cable.
  c.Polygon<4>({{{3.0, 6.0}, {29.0, 6.0}, {25.0, 20.0}, {7.0, 20.0}}}, kGrey);
  c.Polygon<4>({{{5.0, 8.0}, {27.0, 8.0}, {24.0, 18.0}, {8.0, 18.0}}}, kLight);
  // The upper row has five pins from x 8.5 to 23.5, 3.75 apart. The lower row has four pins
  // shifted 2 pixels right.
  for (int i = 0; i < 5; ++i) c.Disc(8.5 + i * 3.75, 11.0, 1.3, kBlack);
  for (int i = 0; i < 4; ++i) c.Disc(10.5 + i * 3.75, 15.0, 1.3, kBlack);
  c.Rect(14, 20, 17, 30, kBlue);
  return c.Pixels();
}

TImage Read() {
  TCanvas c;
  Register(c, 2);
  Arrow(c, 17, 31, kBlue);  // from the register to the computer
  return c.Pixels();
}

TImage Write() {
  TCanvas c;
  Register(c, 2);
  Arrow(c, 31, 17, kRed);  // from the computer into the register
  return c.Pixels();
}

TImage Exit() {
  TCanvas c;
  // An open door and the way out.
  c.Rect(4, 3, 19, 29, kGrey);
  c.Rect(6, 5, 17, 29, kBlack);
  // The leaf's lower corners at rows 30 and 31 reach below the doorway's last row 29.
  c.Polygon<4>({{{6.0, 5.0}, {14.0, 8.0}, {14.0, 31.0}, {6.0, 30.0}}}, kWood);
  c.Disc(12.0, 18.0, 1.2, kGold);
  c.Rect(19, 15, 25, 18, kGreen);
  c.Polygon<3>({{{24.0, 10.0}, {31.0, 16.5}, {24.0, 23.0}}}, kGreen);
  return c.Pixels();
}

}  // namespace

TImage ToolImage(int index) {
  switch (index) {
    case 0: return Connect();
    case 1: return Read();
    case 2: return Write();
    // Any index other than 0, 1 or 2, negative ones included, gives the exit picture.
    default: return Exit();
  }
}

TImage IconImage() {
  TCanvas c;
  Register(c, 4);
  // Register(c, 4) ends at row 18, so this lower body starts after a one-row gap. It holds six
  // white 2 x 4 blocks at x 5, 9, …, 25.
  c.Rect(2, 20, 29, 27, kBody);
  c.Frame(2, 20, 29, 27, kGrey);
  for (int i = 0; i < 6; ++i) c.Rect(5 + i * 4, 22, 6 + i * 4, 25, kWhite);
  return c.Pixels();
}

}  // namespace lineaddr
