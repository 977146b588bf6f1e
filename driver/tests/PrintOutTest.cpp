// The print-out commands on the wire and on the emulated register's paper tape; QR symbols are
// read back from the tape's picture by a real decoder.
#include "testsupport/EmulatorFixture.h"
#include "emulator/TapePng.h"
#include "platform/CodePage.h"
#include "platform/Hex.h"
#include "testsupport/Zbar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

struct PrintOut : TOpenedDriver {

  // The frame of the last print command as the register heard it, rebuilt with its length byte
  // and check byte from the bytes on the line.
  std::vector<std::uint8_t> LastFrame(std::size_t sentBefore) const { return line.DataSent(sentBefore); }
};

std::string Hex(const std::vector<std::uint8_t>& bytes) { return HexBytes(bytes); }

TEST_F(PrintOut, FramesOnTheWire) {
  struct Case {
    const char* name;
    std::function<bool(TZTV100K&, bool&)> call;
    std::string frame;
  } cases[] = {
      {"PrintEnd", [](TZTV100K& d, bool& a) { return d.PrintEnd(0, a); }, "03 A1 01 00 5A"},
      {"PrintTextLine", [](TZTV100K& d, bool& a) { return d.PrintTextLine("AB", a); }, "05 A1 02 02 41 42 D2"},
      {"PrintText", [](TZTV100K& d, bool& a) { return d.PrintText("AB", a); }, "05 A1 03 02 41 42 D1"},
      {"PrintHexBlock", [](TZTV100K& d, bool& a) { return d.PrintHexBlock("0A1B", a); },
       "43 A1 05 40" + std::string(62 * 3, ' ') + " 0A 1B B1"},
  };
  for (auto& c : cases) {
    const std::size_t before = line.Sent.size();
    bool accepted = false;
    EXPECT_TRUE(c.call(drv, accepted)) << c.name;
    EXPECT_TRUE(accepted) << c.name;
    std::string expected = c.frame;
    // 62 zero bytes of the hex block, written out.
    for (std::size_t pos; (pos = expected.find("    ")) != std::string::npos;) expected.replace(pos, 3, " 00");
    EXPECT_EQ(Hex(LastFrame(before)), expected) << c.name;
  }
  EXPECT_EQ(Texts(), std::vector<std::string>{"AB"});  // PrintText traces its text
  const auto& tape = reg.Tape.Lines();
  ASSERT_GE(tape.size(), 7u);
  EXPECT_EQ(tape[1], "AB");
  EXPECT_EQ(tape[2], "AB");
  for (int i = 3; i < 6; ++i) EXPECT_EQ(tape[i], std::string(32, '0')) << i;  // the block, 16 bytes a line
  EXPECT_EQ(tape[6], std::string(28, '0') + "0A1B");
}

TEST_F(PrintOut, LongTextIsCutButTracedWhole) {
  std::string text;
  for (int i = 0; i < 250; ++i) text += static_cast<char>('A' + i % 26);
  const std::size_t before = line.Sent.size();
  bool accepted = false;
  ASSERT_TRUE(drv.PrintText(text, accepted));
  const auto frame = LastFrame(before);
  EXPECT_EQ(frame.size(), 205u);
  EXPECT_EQ(frame[0], 203);
  EXPECT_EQ(frame[3], 200);
  EXPECT_EQ(Texts().back(), text);
  EXPECT_EQ(reg.Tape.Lines().back(), text.substr(0, 200));
}

TEST_F(PrintOut, HexBlockRefusesWhatIsNotHexadecimal) {
  for (const std::string& bad : {std::string("0G"), std::string("12 4"), std::string("-1"), std::string("1\0", 2)}) {
    const std::size_t before = line.Sent.size();
    bool accepted = false;
    EXPECT_FALSE(drv.PrintHexBlock(bad, accepted)) << bad;
    EXPECT_EQ(line.Sent.size(), before) << "nothing may be sent for " << bad;
  }
  EXPECT_EQ(ctx.LastErrorCode, 0);
  // Only the first 128 digits count: a longer text is cut, not refused.
  const std::size_t before = line.Sent.size();
  bool accepted = false;
  EXPECT_TRUE(drv.PrintHexBlock(std::string(128, 'F') + "zz", accepted));
  std::string all = "43 A1 05 40";
  for (int i = 0; i < 64; ++i) all += " FF";
  EXPECT_EQ(Hex(LastFrame(before)), all + " 16");
}

TEST_F(PrintOut, SilenceAfterTheEchoFailsAndLeavesAcceptedAlone) {
  reg.Faults.push_back(TFault{0xA1, 1, 1, TFaultKind::NoReply});
  const auto t0 = Now();
  bool accepted = true;
  EXPECT_FALSE(drv.PrintEnd(0, accepted));
  EXPECT_TRUE(accepted);
  EXPECT_GE(Now() - t0, 3000u);
  EXPECT_EQ(reg.FramesOf(0xA1), 1);  // one attempt only
  EXPECT_EQ(ctx.LastErrorCode, 0);
}

TEST_F(PrintOut, RefusedElementIsAnsweredButNotAccepted) {
  bool accepted = true;
  EXPECT_TRUE(drv.PrintQRCode(21, std::vector<std::uint8_t>(125, 0), accepted));  // one byte short
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(reg.Tape.Pictures().empty());
}

TEST(BuildQR, SmallestSymbolIsPackedSixBytesARow) {
  std::uint8_t modules = 0;
  std::string error;
  std::vector<std::uint8_t> bitmap;
  ASSERT_TRUE(TZTV100K::BuildQR("12345", modules, error, bitmap)) << error;
  EXPECT_EQ(modules, 21);
  ASSERT_EQ(bitmap.size(), 126u);
  EXPECT_EQ(bitmap[0], 0xFE);
  for (int row = 0; row < 21; ++row) {
    EXPECT_EQ(bitmap[row * 6 + 2] & 0x07, 0) << row;
    for (int k = 3; k < 6; ++k) EXPECT_EQ(bitmap[row * 6 + k], 0) << row;
  }
}

TEST(BuildQR, TextsBeyondFortyOneModulesAreRefused) {
  struct Case {
    std::string text;
    std::string error;  // empty: the encoder's own message
  } cases[] = {
      {std::string(135, 'a'), A("Получен QR-код недопустимого размера (кол-во модулей > 41)")},  // version 7: 45 modules
      {std::string(10000, 'x'), ""},
  };
  for (const auto& c : cases) {
    std::uint8_t modules = 9;
    std::string error;
    std::vector<std::uint8_t> bitmap{1, 2};
    EXPECT_FALSE(TZTV100K::BuildQR(c.text, modules, error, bitmap));
    EXPECT_EQ(modules, 0);
    EXPECT_TRUE(bitmap.empty());
    if (c.error.empty()) {
      EXPECT_FALSE(error.empty());
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST_F(PrintOut, EverySymbolOnTheTapeDecodesToItsText) {
  const std::vector<std::string> corpus = {
      "4607034171016",
      "PELARCOM-100 $%*+-./:",
      "https://check.egais.ru?id=7b3c2a10-4e5f-4a6b-9c8d-0e1f2a3b4c5d&dt=2612161042&cn=030000123456",
      "Thank you for shopping with us!",
      A("Спасибо за покупку! Ёлка, ёж."),
      "",
      std::string(134, 'z'),  // the longest byte text that still fits 41 modules
  };
  for (const std::string& text : corpus) {
    std::uint8_t modules = 0;
    std::string error;
    std::vector<std::uint8_t> bitmap;
    ASSERT_TRUE(TZTV100K::BuildQR(text, modules, error, bitmap)) << cp::Win1251ToUtf8(error);
    bool accepted = false;
    ASSERT_TRUE(drv.PrintQRCode(modules, bitmap, accepted));
    ASSERT_TRUE(accepted);
    ASSERT_FALSE(reg.Tape.Pictures().empty());
    const TTapePicture& picture = reg.Tape.Pictures().back();
    EXPECT_EQ(picture.Modules, modules);
    const zbar::Decoded decoded = zbar::DecodePng(PictureToPng(picture));
    ASSERT_TRUE(decoded.ok) << decoded.reason;
    EXPECT_EQ(decoded.text, cp::Win1251ToUtf8(text));
    // The register prints the picture before it answers again, as the ЕГАИС print-out waits.
    ASSERT_TRUE(drv.WaitSelectable(5000));
  }
}

}  // namespace
