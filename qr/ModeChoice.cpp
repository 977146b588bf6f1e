/*
 * Classifies text by character set. ChooseSegment scans the UTF-16 text once and keeps three
 * flags, each true only while every character fits, then picks numeric, alphanumeric or byte mode.
 * FitsMode runs the same character tests over the bytes of a segment that is already built, so the
 * encoder can refuse data that does not belong to its mode.
 */
#include "qr/ModeChoice.h"

#include "platform/CodePage.h"

namespace qr {
namespace {

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

bool IsAlphanumeric(char32_t c) {
  if (IsDigit(c) || (c >= 'A' && c <= 'Z')) return true;
  for (char s : std::string_view(" $%*+-./:"))
    if (c == static_cast<char32_t>(s)) return true;
  return false;
}

}  // namespace

bool FitsMode(Mode mode, std::string_view data) {
  for (char c : data) {
    // Bytes are widened as unsigned, so 0x80 and above fail both tests instead of turning
    // negative; byte mode has no test and accepts every byte.
    const char32_t u = static_cast<unsigned char>(c);
    if (mode == Mode::Numeric && !IsDigit(u)) return false;
    if (mode == Mode::Alphanumeric && !IsAlphanumeric(u)) return false;
  }
  return true;
}

Segment ChooseSegment(std::u16string_view text) {
  bool digits = true, alphanumeric = true, ascii = true;
  for (char16_t c : text) {
    digits = digits && IsDigit(c);
    alphanumeric = alphanumeric && IsAlphanumeric(c);
    ascii = ascii && c < 0x80;
  }
  Segment s;
  if (digits || alphanumeric) {
    s.mode = digits ? Mode::Numeric : Mode::Alphanumeric;
    for (char16_t c : text) s.data += static_cast<char>(c);  // all ASCII here
    return s;
  }
  s.mode = Mode::Byte;
  s.data = cp::Utf16ToUtf8(text);
  if (!ascii) s.eci = kEciUtf8;
  return s;
}

}  // namespace qr
