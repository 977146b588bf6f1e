/*
 * Exercises the public encoding entry points: mode choice from Windows-1251 text, refusal of
 * oversized text, bad segments and parameters, NUL bytes and a forced minimum version. The NUL
 * test also decodes the matrix with zbar, so it checks the whole path from text to a readable
 * symbol and not only the codewords.
 */
#include <gtest/gtest.h>

#include "testsupport/Zbar.h"
#include "platform/CodePage.h"
#include "qr/ModeChoice.h"
#include "qr/QrEncoder.h"

namespace {

using qr::Mode;

TEST(QrModeChoice, SingleModeForTheWholeText) {
  struct Case { std::string text; Mode mode; std::string data; int eci; };
  // The empty text counts as digits because every flag in ChooseSegment starts out true. A single
  // lower-case letter is enough to drop the text to byte mode.
  for (const Case& c : {
           Case{"0123456789", Mode::Numeric, "0123456789", 0},
           Case{"", Mode::Numeric, "", 0},
           Case{"AB12 $%*+-./:", Mode::Alphanumeric, "AB12 $%*+-./:", 0},
           Case{"AB12a", Mode::Byte, "AB12a", 0},                       // one lower-case letter
           Case{"https://check.egais.ru?id=1", Mode::Byte, "https://check.egais.ru?id=1", 0},
           Case{A("Чек №7"), Mode::Byte, "Чек №7", qr::kEciUtf8},       // written as UTF-8
           Case{A("12Я"), Mode::Byte, "12Я", qr::kEciUtf8},
       }) {
    SCOPED_TRACE(c.data);
    const qr::Segment s = qr::ChooseSegment(cp::Win1251ToUtf16(c.text));
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_EQ(s.data, c.data);
    EXPECT_EQ(s.eci, c.eci);
  }
}

TEST(QrEncoder, TextBeyondVersion40FailsWithItsSizeAndLeavesTheSymbolAlone) {
  qr::Symbol symbol;
  // 99 marks the symbol, so the test can see that a failed call leaves it untouched.
  symbol.version = 99;
  std::string error;
  EXPECT_FALSE(qr::EncodeText(std::string(10000, 'a'), symbol, error));
  // rfind at position 0 returns 0 only when the message starts with the expected prefix. The
  // message is converted to UTF-8 for the failure output.
  EXPECT_EQ(error.rfind(A("Текст слишком длинный для QR-кода: 10000 байт"), 0), 0u) << cp::Win1251ToUtf8(error);
  EXPECT_EQ(symbol.version, 99);
  EXPECT_TRUE(symbol.matrix.modules.empty());

  // The largest byte-mode symbol holds 2953 bytes; one more is refused.
  EXPECT_TRUE(qr::EncodeText(std::string(2953, 'a'), symbol, error));
  EXPECT_EQ(symbol.version, 40);
  EXPECT_FALSE(qr::EncodeText(std::string(2954, 'a'), symbol, error));
  // Each Cyrillic letter takes two bytes.
  EXPECT_FALSE(qr::EncodeText(std::string(1500, '\xC0'), symbol, error));
}

TEST(QrEncoder, BadSegmentsAndParametersAreRefused) {
  struct Case { qr::Segment segment; int mask; int minVersion; };
  // Each case breaks exactly one check: a letter in numeric data, lower case in alphanumeric data,
  // masks 8 and -2, and minimum versions 0 and 41.
  for (const Case& c : {
           Case{{Mode::Numeric, "12a", 0}, qr::kAutoMask, 1},
           Case{{Mode::Alphanumeric, "ab", 0}, qr::kAutoMask, 1},
           Case{{Mode::Byte, "ab", 0}, 8, 1},
           Case{{Mode::Byte, "ab", 0}, -2, 1},
           Case{{Mode::Byte, "ab", 0}, qr::kAutoMask, 0},
           Case{{Mode::Byte, "ab", 0}, qr::kAutoMask, 41},
       }) {
    SCOPED_TRACE(c.segment.data + " mask " + std::to_string(c.mask) + " from " + std::to_string(c.minVersion));
    qr::Symbol symbol;
    std::string error;
    EXPECT_FALSE(qr::EncodeSegment(c.segment, qr::EcLevel::L, symbol, error, c.mask, c.minVersion));
    EXPECT_FALSE(error.empty());
    // Version 0 is the default, so this confirms that EncodeSegment wrote nothing into the symbol.
    EXPECT_EQ(symbol.version, 0);
  }
}

// A NUL is an ordinary byte of byte mode: it is encoded, and a reader gets it back.
TEST(QrEncoder, NulBytesAreEncodedAsBytes) {
  // The length argument keeps the embedded NULs; building the string from the plain literal would
  // cut it at the first NUL.
  const std::string text("A\0B\0\0C", 6);
  const qr::Segment s = qr::ChooseSegment(cp::Win1251ToUtf16(text));
  EXPECT_EQ(s.mode, Mode::Byte);
  EXPECT_EQ(s.data, text);

  qr::Symbol symbol;
  std::string error;
  ASSERT_TRUE(qr::EncodeText(text, symbol, error)) << error;
  EXPECT_EQ(symbol.version, 1);
  const zbar::Decoded decoded = zbar::DecodeMatrix(symbol.matrix);
  ASSERT_TRUE(decoded.ok) << decoded.reason;
  EXPECT_EQ(decoded.text, text);
}

TEST(QrEncoder, MinimumVersionIsHonoured) {
  qr::Symbol symbol;
  std::string error;
  ASSERT_TRUE(qr::EncodeSegment({Mode::Numeric, "1", 0}, qr::EcLevel::L, symbol, error, qr::kAutoMask, 7));
  EXPECT_EQ(symbol.version, 7);
  // A one-digit text would fit version 1, but the search starts at 7, whose side is 17 + 4 x 7 =
  // 45 modules.
  EXPECT_EQ(symbol.matrix.size, 45);
}

}  // namespace
