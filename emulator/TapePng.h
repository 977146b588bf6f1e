#pragma once
// A QR picture from the paper tape as a PNG file, so that a real decoder can read it back.
#include "PaperTape.h"

#include <cstdint>
#include <string>
#include <vector>

// PNG bytes of an 8-bit grey picture, `width` x `height` pixels row by row (0 black, 255 white).
std::string GreyToPng(int width, int height, const std::vector<std::uint8_t>& pixels);
// The same for a picture of black and white only, one bit a pixel: pixels below 128 are black.
std::string BilevelToPng(int width, int height, const std::vector<std::uint8_t>& pixels);

// PNG bytes (8-bit grey) of the picture: `scale` pixels a module and a light margin of `quiet`
// modules around it, as printed paper has.
std::string PictureToPng(const TTapePicture& picture, int scale = 4, int quiet = 4);
