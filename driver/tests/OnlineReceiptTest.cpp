// The online-receipt commands: frames byte for byte, the purchase answers' trace line, echo
// waits, retries, the close reply and the failure lines.
#include "testsupport/EmulatorFixture.h"
#include "driver/DeviceErrors.h"
#include "driver/Frame.h"
#include "platform/CodePage.h"
#include "driver/SaleSlot.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins byte vectors in order to build expected frames.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Sale slot used by the purchase tests, which change Name and Quantity only on copies.
const TSaleSlot kMilk{"MILK", 459000, 10000, 2};

struct OnlineCommands : TEmulatorFixture {
  // Opens with memory map 1, network number 0 and the given model code.
  explicit OnlineCommands(const std::string& profile = "100K-1001", std::uint8_t model = 2) : TEmulatorFixture(profile) {
    OpenWithMap(1);
    drv.NetworkNumber = 0;
    drv.ModelCode = model;
    // These tests read the frames of single commands: the register takes a close with no
    // receipt begun.
    reg.Dialogue.Behaviour.RefusesCloseWithoutReceipt = false;
  }
  // The data bytes the call put on the line, and its result.
  Bytes Sent(const std::function<bool()>& call, bool expected = true) {
    // Remembers where the line's record ends, so bytes sent before the call are skipped.
    const std::size_t from = line.Sent.size();
    EXPECT_EQ(call(), expected);
    return line.DataSent(from);
  }
};

struct PlainCommands : OnlineCommands, ::testing::Test {};
// The "100MK" profile with code 5 sends different frames under the same method names.
struct MKCommands : OnlineCommands, ::testing::Test {
  MKCommands() : OnlineCommands("100MK", 5) {}
};

TEST_F(PlainCommands, FramesOfTheSmallCommands) {
  std::uint8_t reply = 0;
  // Each frame is a length, a command, data and a check. The length counts the command and data
  // bytes, and the check makes all bytes sum to 0xFF: 0x01 + 0x11 + 0xED = 0xFF.
  EXPECT_EQ(Sent([&] { return drv.TransitPLU(); }), (Bytes{0x01, 0x11, 0xED}));
  EXPECT_EQ(Sent([&] { return drv.TransitPLUWithKey(30); }), (Bytes{0x02, 0x11, 0x1E, 0xCE}));
  EXPECT_EQ(Sent([&] { return drv.TransitPLUWithKeyPair(30, 31); }), (Bytes{0x03, 0x11, 0x1E, 0x1F, 0xAE}));
  EXPECT_EQ(Sent([&] { return drv.CloseCreditCheck(); }), (Bytes{0x01, 0x19, 0xE5}));
  // The PLU code is right-aligned in twelve digits, filled with '0' on the left.
  EXPECT_EQ(Sent([&] { return drv.ReturnPLU("1"); }), Concat({{0x0D, 0x0B}, Bytes(11, 0x30), {0x31, 0xA6}}));
  // The flag is sent as 0x00 for true and 0x01 for false. The value goes as decimal digits in one
  // byte, so 15 is sent as 0x15.
  EXPECT_EQ(Sent([&] { return drv.SendDiscount(5, true, reply); }), (Bytes{0x03, 0x20, 0x00, 0x05, 0xD7}));
  EXPECT_EQ(reply, 0x05) << "the middle byte of the emulator's answer";
  EXPECT_EQ(Sent([&] { return drv.SendDiscount(15, false, reply); }), (Bytes{0x03, 0x20, 0x01, 0x15, 0xC6}));
  // A plain header line takes 19 bytes: "SHOP" and 15 spaces. The register stores it as "SHOP".
  EXPECT_EQ(Sent([&] { return drv.SendTitleBottom(1, 0, "SHOP" + std::string(14, ' '), "", "", "", "", ""); }),
            Concat({{0x16, 0x21, 0x01, 0x00, 0x53, 0x48, 0x4F, 0x50}, Bytes(15, 0x20), {0xAD}}));
  EXPECT_EQ(reg.Dialogue.Header, std::vector<std::string>{"SHOP"});
  const Bytes broken = Sent([&] { return drv.SendTitleBottom(0, 1, "", "", "", "A\r\nB" + std::string(14, ' '), "", ""); });
  // The text starts after the length, the command and the two line counts, and CR and LF each
  // become a blank.
  EXPECT_EQ(Bytes(broken.begin() + 4, broken.begin() + 8), (Bytes{'A', ' ', ' ', 'B'}));
}

TEST_F(PlainCommands, PLUCodeIsPaddedOrCut) {
  const Bytes longCode = Sent([&] { return drv.ReturnPLU("12345678901234"); });
  ASSERT_EQ(longCode.size(), 15u);
  // A longer code keeps its first twelve digits.
  EXPECT_EQ(std::string(longCode.begin() + 2, longCode.end() - 1), "123456789012");
}

TEST_F(PlainCommands, PurchaseAnswersAndTheirTraceLine) {
  const Bytes name = {0x4D, 0x49, 0x4C, 0x4B};
  EXPECT_EQ(Sent([&] { return drv.AnswerOnPLU(kMilk); }),
            Concat({{0x18, 0x10}, name, Bytes(14, 0x20), {0x00, 0x00, 0x11, 0xEE, 0x32, 0xB9}}));
  const std::string traced = Texts().back();
  // The trace line is the method name, a colon, then each of the 26 frame bytes as two hex digits
  // followed by a space.
  EXPECT_EQ(traced.rfind("AnswerOnPLU:18 10 4D 49 4C 4B 20 ", 0), 0u) << traced;
  EXPECT_EQ(traced.substr(traced.size() - 3), "B9 ");
  EXPECT_EQ(traced.size(), std::string("AnswerOnPLU:").size() + 26 * 3);

  TSaleSlot s = kMilk;
  s.Quantity = 15000;
  Bytes f = Sent([&] { return drv.AnswerOnPLUQTY(s); });
  // Quantities 15000 and 1250 change only the last seven bytes of the 31-byte frame.
  ASSERT_EQ(f.size(), 31u);
  EXPECT_EQ(Bytes(f.end() - 7, f.end()), (Bytes{0x32, 0x00, 0x00, 0x00, 0x96, 0x02, 0x19}));
  s.Quantity = 1250;
  f = Sent([&] { return drv.AnswerOnPLUQTY(s); });
  EXPECT_EQ(Bytes(f.end() - 7, f.end()), (Bytes{0x32, 0x00, 0x00, 0x00, 0x7D, 0x03, 0x31}));
  EXPECT_EQ(Texts().back().rfind("AnswerOnPLUQTY:1D 13 ", 0), 0u);
}

TEST_F(PlainCommands, NamesAreCutOrPaddedToEighteen) {
  struct Case {
    std::string Name, Field;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQR"},
      {"", std::string(18, ' ')},
      {A("Молоко"), A("Молоко") + std::string(12, ' ')},
      // A character the code page lacks arrives from the host as '?', one byte like any other.
      {cp::Utf16ToWin1251(u"Чай 中国"), A("Чай ??") + std::string(12, ' ')},
      // Control bytes would move the print head: each goes as a blank.
      {A("Мол\nоко\t\r") + std::string(1, '\0') + "\x1F!", A("Мол око") + "    !" + std::string(6, ' ')},
  };
  // Every name goes into an 18-byte field inside a 26-byte frame.
  for (const Case& c : cases) {
    TSaleSlot s = kMilk;
    s.Name = c.Name;
    const Bytes f = Sent([&] { return drv.AnswerOnPLU(s); });
    ASSERT_EQ(f.size(), 26u);
    EXPECT_EQ(std::string(f.begin() + 2, f.begin() + 20), c.Field);
  }
}

TEST_F(PlainCommands, EchoOnTheLastPermittedAttempt) {
  reg.Faults.push_back({0x10, 1, 9, TFaultKind::NoEcho});
  // Nine frames without an echo, then success on the tenth attempt.
  EXPECT_TRUE(drv.AnswerOnPLU(kMilk));
  EXPECT_EQ(reg.FramesOf(0x10), 10);
}

TEST_F(PlainCommands, NoEchoAtAll) {
  reg.Faults.push_back({0x10, 1, 100, TFaultKind::NoEcho});
  reg.Faults.push_back({0x11, 1, 100, TFaultKind::NoEcho});
  reg.Faults.push_back({0x21, 1, 100, TFaultKind::NoEcho});
  ctx.LastErrorCode = 8;
  EXPECT_FALSE(drv.AnswerOnPLU(kMilk));
  // Ten attempts, then the failure line naming the method.
  EXPECT_EQ(reg.FramesOf(0x10), 10);
  EXPECT_EQ(Texts().back(), A("ERROR AnswerOnPLU ошибка вызова ф-ции"));
  const std::size_t lines = Texts().size();
  EXPECT_FALSE(drv.TransitPLUWithKeyPair(30, 31));
  EXPECT_EQ(Texts().size(), lines) << "the key pair writes no line";
  EXPECT_FALSE(drv.SendTitleBottom(0, 0, "", "", "", "", "", ""));
  EXPECT_EQ(Texts().back(), A("ERROR SendTitleBottom ошибка вызова ф-ции"));
  EXPECT_EQ(ctx.LastErrorCode, 8) << "left to the caller";
}

TEST_F(PlainCommands, LineCountsOutsideTheRegisterAreNotSent) {
  // A header count of 4 is refused before any byte goes out.
  const Bytes f = Sent([&] { return drv.SendTitleBottom(4, 0, "", "", "", "", "", ""); }, false);
  EXPECT_TRUE(f.empty());
}

// A refusal ends the close at once with 10 and no report; replies that never check out use up
// every attempt and end with the reported 2.
TEST(OnlineCommandsClose, FailuresEndWithTheirCode) {
  const struct {
    const char* What;
    bool Refuse;
    std::int32_t Code;
    int Frames;
    std::vector<std::string> LastLines;
  } cases[] = {
      {"refused", true, err::NotReady, 1, {"ERROR CloseCreditCheck ошибка вызова ф-ции"}},
      {"bad replies", false, err::Interface, 10,
       {"ERROR (2) Ошибка интерфейса с ККМ.", "ERROR CloseCreditCheck ошибка вызова ф-ции"}},
  };
  for (const auto& c : cases) {
    // OnlineCommands is not itself a test, so each case builds its own fixture.
    OnlineCommands f;
    if (c.Refuse)
      f.reg.Dialogue.Faults.CreditClosesRefused = 1;
    else
      f.reg.Faults.push_back({0x19, 1, 100, TFaultKind::BadChecksum});
    int reports = 0;
    // Counts OnError calls; only the interface failure reports.
    f.drv.OnError = [&](TZTV100K&) { ++reports; };
    EXPECT_FALSE(f.drv.CloseCreditCheck()) << c.What;
    EXPECT_EQ(f.ctx.LastErrorCode, c.Code) << c.What;
    EXPECT_EQ(f.reg.FramesOf(0x19), c.Frames) << c.What;
    EXPECT_EQ(reports, c.Code == err::Interface ? 1 : 0) << c.What;
    const auto t = f.Texts();
    ASSERT_GE(t.size(), c.LastLines.size()) << c.What;
    for (std::size_t i = 0; i < c.LastLines.size(); ++i)
      EXPECT_EQ(cp::Win1251ToUtf8(t[t.size() - c.LastLines.size() + i]), c.LastLines[i]) << c.What;
  }
}

TEST_F(MKCommands, WiderFramesUnderThePlainNames) {
  const Bytes name = {0x4D, 0x49, 0x4C, 0x4B};
  // The MK answer is 27 bytes, with one more byte before the tail, and its trace name is
  // AnswerOnPLUMK.
  EXPECT_EQ(Sent([&] { return drv.AnswerOnPLU(kMilk); }),
            Concat({{0x19, 0x10}, name, Bytes(14, 0x20), {0x00, 0x00, 0x00, 0x11, 0xEE, 0x01, 0xE9}}));
  EXPECT_EQ(Texts().back().rfind("AnswerOnPLUMK:19 10 ", 0), 0u);
  TSaleSlot s = kMilk;
  s.Quantity = 15000;
  const Bytes q = Sent([&] { return drv.AnswerOnPLUQTY(s); });
  ASSERT_EQ(q.size(), 33u);
  // After the name, the MK quantity frame repeats the six bytes of the MK plain answer, then
  // carries six more before the check.
  EXPECT_EQ(Bytes(q.begin() + 20, q.end() - 1), (Bytes{0x00, 0x00, 0x00, 0x11, 0xEE, 0x01, 0x00, 0x00, 0x00, 0x00, 0x96, 0x02}));
  const Bytes t = Sent([&] { return drv.SendTitleBottom(1, 1, "SHOP", "", "", "BYE", "", ""); });
  // MK text lines take 25 bytes each, so the length byte is 3 + 50.
  ASSERT_EQ(t.size(), 5u + 2 * 25);
  EXPECT_EQ(t[0], 3 + 50);
  EXPECT_EQ(reg.Dialogue.Footer, std::vector<std::string>{"BYE"});
}

TEST_F(MKCommands, NonCashCloseLetsTheRegisterGoOn) {
  const Bytes f = Sent([&] { return drv.CloseCreditCheck(); });
  // The MK non-cash close sends 0x19 with a 0x01 and 24 blanks.
  const Bytes body = Concat({{0x1A, 0x19, 0x01}, Bytes(24, 0x20)});
  ASSERT_GE(f.size(), 28u);
  EXPECT_EQ(Bytes(f.begin(), f.begin() + 28), Concat({body, {FrameChecksum(body)}}));
  EXPECT_EQ(reg.Sanctions, 1) << "state 8 after the close";
  EXPECT_EQ(reg.StatusData[0], 1);
}

}  // namespace
