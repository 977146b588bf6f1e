#pragma once
// A QR picture from the paper tape as a PNG file, so that a real decoder can read it back.
#include "PaperTape.h"

#include <string>

// PNG bytes (8-bit grey) of the picture: `scale` pixels a module and a light margin of `quiet`
// modules around it, as printed paper has.
std::string PictureToPng(const TTapePicture& picture, int scale = 4, int quiet = 4);
