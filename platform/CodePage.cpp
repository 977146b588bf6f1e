/*
 * Converts texts among Windows-1251, DOS 866, UTF-8 and UTF-16. Decoding Windows-1251 looks each
 * high byte up in a 128-entry table. Encoding searches that same table in Win1251Byte, with a
 * replacement chosen by the caller. NextUtf8 reads UTF-8 one character at a time and turns
 * malformed, overlong and surrogate sequences into U+FFFD, and AppendUtf8 writes it. The DOS
 * conversions shift the letter ranges by fixed offsets, while AnsiToOem866 uses its own table.
 */
#include "CodePage.h"

#include <array>
#include <cstdint>

namespace cp {
namespace {

// Unicode of the Windows-1251 bytes 0x80-0xFF.
constexpr std::array<char16_t, 128> kWin1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// DOS (866) byte of the Windows-1251 bytes 0x80-0xFF; '?' where 866 has no such character.
constexpr std::array<std::uint8_t, 128> kAnsiToOemHigh = {
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0xFF, 0xF6, 0xF7, 0x3F, 0xFD, 0x3F, 0x3F, 0x3F, 0xF0, 0x3F, 0xF2, 0x3F, 0x3F, 0x3F, 0x3F, 0xF4,
    0xF8, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xFA, 0xF1, 0xFC, 0xF3, 0x3F, 0x3F, 0x3F, 0x3F, 0xF5,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF};

// Bytes below 0x80 are the same in both. Otherwise a linear search finds index i, which is byte
// 0x80+i. Anything not in the table, every character above U+FFFF included, gets the replacement.
char Win1251Byte(char32_t c, char replacement) {
  if (c < 0x80) return static_cast<char>(c);
  for (std::size_t i = 0; i < kWin1251High.size(); ++i)
    if (kWin1251High[i] == c) return static_cast<char>(0x80 + i);
  return replacement;
}

// Picks one to four bytes from the value's range. For example, U+0416 gives 0xC0|0x10 = 0xD0 and
// then 0x80|0x16 = 0x96.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 character at text[i], advancing i; U+FFFD for an invalid sequence.
char32_t NextUtf8(std::string_view text, std::size_t& i) {
  // The caller must keep i below text.size(); the loops below check that before each call.
  const auto b0 = static_cast<std::uint8_t>(text[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t c = 0;
  char32_t min = 0;
  // The lead byte gives the continuation count, its own payload bits and the smallest value that
  // length may encode. A stray continuation byte, or a lead of 0xF8 or above, yields U+FFFD after
  // consuming just that byte.
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    // A missing or wrong continuation byte is not consumed, so the next call starts again at it.
    if (i >= text.size() || (static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<std::uint8_t>(text[i++]) & 0x3F);
  }
  // Rejects overlong forms: C0 80 decodes to 0, below the minimum 0x80. It also rejects values
  // past U+10FFFF and UTF-16 surrogates.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
  return c;
}

}  // namespace

std::u16string Win1251ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto b = static_cast<std::uint8_t>(ch);
    // Every byte has a mapping, so the output has exactly one unit per input byte.
    out += b < 0x80 ? static_cast<char16_t>(b) : kWin1251High[b - 0x80];
  }
  return out;
}

std::string Utf16ToWin1251(std::u16string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A surrogate pair is one character outside 1251: one replacement, not two.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      ++i;
    // For a pair, i now points at the low half, but the high half's value is what gets looked up.
    // No surrogate is in the table, so the pair yields one replacement, as does a lone surrogate.
    out += Win1251Byte(c, replacement);
  }
  return out;
}

std::string Utf8ToWin1251(std::string_view utf8) {
  std::string out;
  // The exactness result is dropped; characters that do not fit come out as '?'.
  Utf8ToWin1251Exact(utf8, out);
  return out;
}

bool Utf8ToWin1251Exact(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  bool exact = true;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = NextUtf8(utf8, i);
    // '\0' serves as the replacement so that a miss can be told apart from a hit. A real U+0000 is
    // then counted as held through c == 0, and any miss, U+FFFD from bad input included, becomes
    // '?' and makes the result false.
    const char b = Win1251Byte(c, '\0');
    const bool held = c == 0 || b != '\0';
    exact = exact && held;
    out += held ? b : '?';
  }
  return exact;
}

std::string Win1251ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  // Each 1251 byte turns into one to three UTF-8 bytes, hence the doubled reservation.
  for (char16_t c : Win1251ToUtf16(text)) AppendUtf8(out, c);
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = NextUtf8(utf8, i);
    // Splits characters above the BMP into a surrogate pair. For U+1F600, 0xF600 >> 10 = 0x3D
    // gives D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins a valid pair into one code point. A surrogate without its partner becomes U+FFFD
      // below.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

char DosToWin(char ch) {
  const auto b = static_cast<std::uint8_t>(ch);
  // Moves the two letter ranges of 866 to their 1251 places, for example 0x80 to 0xC0 and 0xE0 to
  // 0xF0. Bytes outside these ranges and the two special cases pass through unchanged.
  if (b >= 0x80 && b <= 0xAF) return static_cast<char>(b + 0x40);
  if (b >= 0xE0 && b <= 0xEF) return static_cast<char>(b + 0x10);
  if (b == 0xF0) return static_cast<char>(0xA8);  // Ё
  if (b == 0xF1) return static_cast<char>(0xB8);  // ё
  return ch;
}

char WinToDos(char ch) {
  const auto b = static_cast<std::uint8_t>(ch);
  // The inverse shifts, for example 0xC0 to 0x80 and 0xF0 to 0xE0. These are tested before 0xA8
  // and 0xB8, which lie below both ranges.
  if (b >= 0xC0 && b <= 0xEF) return static_cast<char>(b - 0x40);
  if (b >= 0xF0) return static_cast<char>(b - 0x10);
  if (b == 0xA8) return static_cast<char>(0xF0);  // Ё
  if (b == 0xB8) return static_cast<char>(0xF1);  // ё
  return ch;
}

std::string DosToWin(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = DosToWin(c);
  return out;
}

std::string WinToDos(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = WinToDos(c);
  return out;
}

std::string AnsiToOem866(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto b = static_cast<std::uint8_t>(c);
    // Only bytes from 0x80 up go through the table; ASCII is copied unchanged and the length never
    // changes.
    if (b >= 0x80) c = static_cast<char>(kAnsiToOemHigh[b - 0x80]);
  }
  return out;
}

}  // namespace cp
