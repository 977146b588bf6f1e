#pragma once
// The whole paper tape as one picture, as the customer would see the printed paper: each text line
// in the tape's monospaced font (a line wider than the paper goes on in the next row), each QR
// picture in place at 4 pixels a module with its light margin, all on white.
#include "PaperTape.h"
#include "TapeFont.h"

#include <cstdint>
#include <string>
#include <vector>

struct TTapeImage {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Pixels;  // 8-bit grey, rows top to bottom; 0 black, 255 white
  std::uint8_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// The tape's paper: characters a row, the margin around the print, and the pixels of one module
// of a QR picture (before `Scale`, which enlarges everything).
struct TTapeLayout {
  int Columns = 36;  // the widest line the register prints: the ЕГАИС heading
  int Margin = 8;
  int ModulePixels = 4;
  int QuietModules = 4;
  int Scale = 2;
};

TTapeImage RenderTape(const TPaperTape& tape, const TTapeLayout& layout = TTapeLayout(),
                      const TTapeFont& font = TTapeFont::Builtin());

// The tape's picture as PNG bytes.
std::string TapeToPng(const TPaperTape& tape, const TTapeLayout& layout = TTapeLayout());
