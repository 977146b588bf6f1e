/*
 * Tests the Windows-1251 conversions to and from UTF-16 and UTF-8, the '?' that stands for a
 * character the code page lacks, the exact UTF-8 variant that reports such loss, and the DOS and
 * code page 866 byte mappings.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, Win1251RoundTripsThroughUtf16ForEveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  // Byte 0 is left out; every other byte must reach a UTF-16 character and come back unchanged.
  EXPECT_EQ(cp::Utf16ToWin1251(cp::Win1251ToUtf16(all)), all);
}

TEST(CodePage, KnownLetters) {
  EXPECT_EQ(cp::Win1251ToUtf16("\xCF\xE5\xF7\xE0\xF2\xFC"), u"Печать");
  EXPECT_EQ(cp::Win1251ToUtf16("\xA8\xB8\xB9"), u"Ёё№");
  // A turns the UTF-8 source literal into Windows-1251 bytes, one byte per letter.
  EXPECT_EQ(A("ПечатьЧека"), "\xCF\xE5\xF7\xE0\xF2\xFC\xD7\xE5\xEA\xE0");
  EXPECT_EQ(cp::Win1251ToUtf8(A("Ёлка №5")), "Ёлка №5");
}

TEST(CodePage, UnmappableCharactersBecomeReplacement) {
  EXPECT_EQ(cp::Utf16ToWin1251(u"a\u4E2Db"), "a?b");
  // U+1F600 takes a surrogate pair in UTF-16 yet yields a single '?'.
  EXPECT_EQ(cp::Utf16ToWin1251(u"x\U0001F600y"), "x?y");  // one character, one replacement
  EXPECT_EQ(cp::Utf8ToWin1251("a\xFF" "b"), "a?b");        // invalid UTF-8
  EXPECT_EQ(cp::Utf8ToWin1251("\xD0"), "?");              // truncated sequence
}

TEST(CodePage, ExactUtf8ConversionTellsWhatWasLost) {
  struct Case {
    const char* utf8;
    std::string win1251;
    bool exact;
  } cases[] = {
      {"/home/кассир/Чеки Ёё №1", A("/home/кассир/Чеки Ёё №1"), true},
      {"", "", true},
      {"/home/日本", "/home/??", false},
      {"/tmp/\xFF" "x", "/tmp/?x", false},  // bytes that are no UTF-8
      {"a\xEF\xBF\xBD" "b", "a?b", false},  // U+FFFD itself has no Windows-1251 byte
      {"/tmp/😀", "/tmp/?", false},
  };
  for (const auto& c : cases) {
    // out starts as junk so each case shows the call replaces it, and leaves it empty for empty
    // input; a false result still fills out, with '?' for each lost character.
    std::string out = "junk";
    EXPECT_EQ(cp::Utf8ToWin1251Exact(c.utf8, out), c.exact) << c.utf8;
    EXPECT_EQ(out, c.win1251) << c.utf8;
  }
  // A NUL inside a text is a character like any other.
  std::string out;
  EXPECT_TRUE(cp::Utf8ToWin1251Exact(std::string("a\0b", 3), out));
  EXPECT_EQ(out, std::string("a\0b", 3));
  EXPECT_EQ(cp::Utf8ToWin1251(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(CodePage, Utf8Utf16RoundTrip) {
  const std::string s = "Молоко 3.2% \U0001F600";
  // The emoji takes a surrogate pair in UTF-16 and four bytes in UTF-8, so the round trip covers
  // both multi-unit forms.
  EXPECT_EQ(cp::Utf16ToUtf8(cp::Utf8ToUtf16(s)), s);
}

struct DosCase {
  unsigned dos, win;
};

TEST(CodePage, DosConversionTable) {
  const DosCase cases[] = {
      {0x80, 0xC0},  // А
      {0xAF, 0xEF},  // п
      {0xE0, 0xF0},  // р
      {0xEF, 0xFF},  // я
      {0xF0, 0xA8},  // Ё
      {0xF1, 0xB8},  // ё
      {0x41, 0x41},  // Latin passes
      {0xB0, 0xB0},  // box drawing passes unchanged
      {0xF2, 0xF2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<unsigned char>(cp::DosToWin(static_cast<char>(c.dos))), c.win) << c.dos;
    // 0xB0 and 0xF2 are checked one way only: DosToWin passes them, but WinToDos is not asked to
    // give them back.
    if (c.dos != 0xB0 && c.dos != 0xF2) {
      EXPECT_EQ(static_cast<unsigned char>(cp::WinToDos(static_cast<char>(c.win))), c.dos) << c.win;
    }
  }
  // Every Windows-1251 Cyrillic letter survives a write and a read.
  std::string letters = "\xA8\xB8";
  for (int b = 0xC0; b <= 0xFF; ++b) letters += static_cast<char>(b);
  // Covers 0xA8, 0xB8 and every byte from 0xC0 to 0xFF, going to DOS and back.
  EXPECT_EQ(cp::DosToWin(cp::WinToDos(letters)), letters);
  EXPECT_EQ(cp::DosToWin("\x8C\x8E\x8B\x8E\x8A\x8E"), A("МОЛОКО"));
}

TEST(CodePage, AnsiToOemMatchesCp866) {
  EXPECT_EQ(cp::AnsiToOem866("NAME1"), "NAME1");
  EXPECT_EQ(cp::AnsiToOem866(A("ЦенаЁё")), "\x96\xA5\xAD\xA0\xF0\xF1");
  // A byte with no code page 866 counterpart becomes '?'.
  EXPECT_EQ(cp::AnsiToOem866("\x80"), "?");
}

}  // namespace
