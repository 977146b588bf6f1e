#pragma once
// Reading a symbol back the way a scanner would: the matrix drawn as a PNG and given to zbarimg.
#include <string>

#include "qr/QrTypes.h"

namespace qrtest {

struct Decoded {
  bool ok = false;
  std::string text;    // what zbarimg printed, without its final line break
  std::string reason;  // when !ok
};

// Draws the matrix at 4 pixels a module with a light margin of 4 modules (the quiet zone the
// symbol itself leaves out), writes it to a temporary PNG and returns `zbarimg --raw -q`'s output.
Decoded DecodeWithZbar(const qr::Matrix& matrix);

}  // namespace qrtest
