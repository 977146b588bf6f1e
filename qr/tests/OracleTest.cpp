// Every symbol checked against two outsiders: libqrencode must pick the same version and, with the
// same mask, draw the same modules; zbarimg must read the text back from a picture of it.
#include <gtest/gtest.h>

#include "QrOracle.h"
#include "testsupport/Zbar.h"
#include "platform/CodePage.h"
#include "qr/Capacity.h"
#include "qr/ModeChoice.h"
#include "qr/QrEncoder.h"

namespace {

using qr::EcLevel;
using qr::Mode;

// A deterministic mix of upper and lower case letters and punctuation, so the text is byte mode.
std::string LatinText(std::size_t length) {
  static const char kChars[] = "Receipt of goods: milk, bread; total=123.45 RUB!";
  std::string s;
  for (std::size_t i = 0; i < length; ++i) s += kChars[i % (sizeof kChars - 1)];
  return s;
}

// Compares one encoding with libqrencode's for the same segment and level.
void ExpectSameAsReference(const qr::Segment& segment, EcLevel level, const qr::Symbol& ours) {
  const qrtest::Reference ref = qrtest::ReferenceSymbol(segment, level);
  ASSERT_TRUE(ref.ok) << ref.reason;
  EXPECT_EQ(ours.version, ref.symbol.version);
  ASSERT_GE(ref.symbol.mask, 0) << "cannot read the mask from libqrencode's format information";
  EXPECT_EQ(ours.mask, ref.symbol.mask) << "the penalty rules chose another mask";
  qr::Symbol sameMask;
  std::string error;
  ASSERT_TRUE(qr::EncodeSegment(segment, level, sameMask, error, ref.symbol.mask)) << error;
  EXPECT_EQ(sameMask.version, ref.symbol.version);
  EXPECT_TRUE(sameMask.matrix.modules == ref.symbol.matrix.modules) << "modules differ at the same mask";
}

struct CorpusCase {
  const char* name;
  std::string text;  // Windows-1251
  Mode mode;
  int version;       // 0: whatever libqrencode picks
};

std::vector<CorpusCase> Corpus() {
  return {
      {"digits", "4607084351230123456789", Mode::Numeric, 1},
      {"alphanumeric", "ZTV-100K CHECK 42 $%*+-./:", Mode::Alphanumeric, 0},
      {"egais link",
       "https://check.egais.ru?id=3f2a9c1e-7b4d-4e21-9a6f-0c5d8e7b1a42&dt=2501251432&cn=030000194857",
       Mode::Byte, 0},
      {"latin", "Hello, world! Receipt #42 (copy)", Mode::Byte, 0},
      {"cyrillic", A("Молоко 3,2% 1 л — 89,90 руб. Съешь же ещё этих мягких французских булок! Ёё №5"),
       Mode::Byte, 0},
      // Lower-case Cyrillic in UTF-8 without an ECI header is read as Shift JIS by guessing readers.
      {"cyrillic lower case", A("абвгдежзий"), Mode::Byte, 0},
      {"empty", "", Mode::Numeric, 1},
      // The published capacities of version 6 at level L (41 modules, the most the register prints).
      {"longest digits for 41 modules", std::string(322, '7'), Mode::Numeric, 6},
      {"shortest digits beyond 41 modules", std::string(323, '7'), Mode::Numeric, 7},
      {"longest alphanumerics for 41 modules", std::string(195, 'Q'), Mode::Alphanumeric, 6},
      {"shortest alphanumerics beyond 41 modules", std::string(196, 'Q'), Mode::Alphanumeric, 7},
      {"longest bytes for 41 modules", LatinText(134), Mode::Byte, 6},
      {"shortest bytes beyond 41 modules", LatinText(135), Mode::Byte, 7},
  };
}

TEST(QrOracle, CorpusMatchesLibqrencodeAndReadsBack) {
  for (const CorpusCase& c : Corpus()) {
    SCOPED_TRACE(c.name);
    qr::Symbol symbol;
    std::string error;
    ASSERT_TRUE(qr::EncodeText(c.text, symbol, error)) << error;
    EXPECT_EQ(symbol.matrix.size, qr::SymbolSize(symbol.version));
    if (c.version != 0) {
      EXPECT_EQ(symbol.version, c.version);
    }

    const qr::Segment segment = qr::ChooseSegment(cp::Win1251ToUtf16(c.text));
    EXPECT_EQ(segment.mode, c.mode);
    if (!c.text.empty()) ExpectSameAsReference(segment, EcLevel::L, symbol);  // libqrencode refuses empty data

    const zbar::Decoded decoded = zbar::DecodeMatrix(symbol.matrix);
    ASSERT_TRUE(decoded.ok) << decoded.reason;
    EXPECT_EQ(decoded.text, cp::Win1251ToUtf8(c.text));
  }
}

// Every version and level, filled to the last byte, and one byte more moving to the next version.
TEST(QrOracle, EveryVersionAndLevelAtFullCapacity) {
  for (EcLevel level : {EcLevel::L, EcLevel::M, EcLevel::Q, EcLevel::H})
    for (int v = qr::kMinVersion; v <= qr::kMaxVersion; ++v) {
      SCOPED_TRACE("level " + std::string(1, "LMQH"[static_cast<int>(level)]) + " version " + std::to_string(v));
      const int countBits = qr::CharCountBits(Mode::Byte, v);
      const std::size_t bytes = static_cast<std::size_t>((qr::DataCodewords(v, level) * 8 - 4 - countBits) / 8);
      qr::Segment segment{Mode::Byte, LatinText(bytes), 0};
      for (std::size_t i = 0; i < bytes; i += 7) segment.data[i] = static_cast<char>(i * 37 % 256);

      qr::Symbol symbol;
      std::string error;
      ASSERT_TRUE(qr::EncodeSegment(segment, level, symbol, error)) << error;
      EXPECT_EQ(symbol.version, v);
      ExpectSameAsReference(segment, level, symbol);

      segment.data += 'x';
      if (v < qr::kMaxVersion) {
        ASSERT_TRUE(qr::EncodeSegment(segment, level, symbol, error)) << error;
        EXPECT_EQ(symbol.version, v + 1);
      } else {
        EXPECT_FALSE(qr::EncodeSegment(segment, level, symbol, error));
      }
    }
}

}  // namespace
