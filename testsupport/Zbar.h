#pragma once
// Reading a symbol back the way a scanner would: a picture given to zbarimg (Debian zbar-tools).
#include <string>

#include "qr/QrTypes.h"

namespace zbar {

struct Decoded {
  bool ok = false;
  std::string text;    // what zbarimg printed, without its final line break
  std::string reason;  // when !ok: what is missing or what went wrong
};

// A PNG file's bytes (for example a picture from the emulator's tape).
Decoded DecodePng(const std::string& png);

// The matrix drawn at 4 pixels a module with a light margin of 4 modules (the quiet zone the
// symbol itself leaves out). Needs libpng at build time (ZTV_HAVE_PNG).
Decoded DecodeMatrix(const qr::Matrix& matrix);

}  // namespace zbar
