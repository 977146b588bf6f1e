// Keyboard emulation: the key table, the splitting of key lists, the exchanges of each key, the
// cash key's pair and the failures.
#include "testsupport/EmulatorFixture.h"
#include "driver/DeviceErrors.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixture on an opened driver whose model code is fixed at 2, with two views of the frames the
// register received.
struct Keys : TOpenedDriver {
  Keys() { drv.ModelCode = 2; }
  // The command bytes the register took, with the payload of the transits.
  std::vector<std::string> Taken() const {
    std::vector<std::string> out;
    for (const auto& f : reg.Frames) {
      // Each frame becomes its command number in decimal. For 0x11 and 0x12, each payload byte
      // follows after a colon, so 0x12 with payload 2 reads "18:2" and 0x11 with key 23 reads
      // "17:23".
      std::string t = std::to_string(f.Command);
      if (f.Command == 0x11 || f.Command == 0x12)
        for (std::uint8_t b : f.Payload) t += ":" + std::to_string(b);
      // A 0x0E entry equal to the one before it is dropped, so a run of identical 0x0E frames
      // shows once and the expected lists do not depend on how many of them an exchange took.
      if (out.empty() || out.back() != t || f.Command != 0x0E) out.push_back(t);
    }
    return out;
  }
  // Concatenates the payloads of every 0x11 frame, giving the key codes in the order the register
  // received them.
  std::vector<std::uint8_t> KeysTaken() const {
    std::vector<std::uint8_t> out;
    for (const auto& f : reg.Frames)
      if (f.Command == 0x11) out.insert(out.end(), f.Payload.begin(), f.Payload.end());
    return out;
  }
};

TEST(KeyTable, EveryKeyAndNoOther) {
  // Each name's position in the array is its expected code, 0 through 31.
  const char* names[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "00", ".", "1Д", "2В", "3Т", "4С",
                         "%", "ВТ", "-", "+", "*", "/", "=", "СБ", "ФЦ", "КН", "КР", "КЛ", "КЧ", "КЗ", "НЛ", "ВВ"};
  for (int code = 0; code < 32; ++code) EXPECT_EQ(TZTV100K::KeyCode(A(names[code])), code) << names[code];
  // Names are not trimmed and their case is not changed. An empty name, an unknown name or a
  // comma-separated list maps to no code and gives 255.
  for (const char* other : {"сб", " СБ", "СБ ", "", "10", "ВВВ", "СБ,СБ"}) EXPECT_EQ(TZTV100K::KeyCode(A(other)), 255) << other;
  // A raw byte string, passed without A(), is looked up as it stands, so the table is compared as
  // encoded bytes.
  EXPECT_EQ(TZTV100K::KeyCode("\xD1\xC1"), 23) << "compared as Windows-1251 bytes";
}

TEST_F(Keys, EachKeyIsOnlineModePLURequestAndTransit) {
  ASSERT_TRUE(drv.PressKeys(A("СБ,СБ")));
  // For each key, in order: 0x12 with payload 2, then 0x0B, then 0x0E, then 0x11 carrying the key
  // code 23.
  const std::vector<std::string> one = {"18:2", "11", "14", "17:23"};
  std::vector<std::string> twice = one;
  twice.insert(twice.end(), one.begin(), one.end());
  EXPECT_EQ(Taken(), twice);
  EXPECT_EQ(reg.LinkMode, 2) << "left on for the caller";
}

TEST_F(Keys, LastKeysOfTheReceipt) {
  struct Case {
    const char* Keys;
    Bytes Codes;
  } cases[] = {{"ВВ", {31}}, {"=", {22}}, {"00", {10}}, {"0,0", {0, 0}}, {"НЛ,", {30}}, {"НЛ", {30}},
               {"НЛ,ВВ", {30, 31, 31}}, {"", {}}};
  // "00" is one key with code 10, while "0,0" is two keys. A trailing comma adds nothing. "НЛ,ВВ"
  // yields three codes with 31 twice, and an empty list succeeds without sending any key.
  for (const Case& c : cases) {
    // Frames are cleared for each case, so KeysTaken sees only this case's keys.
    reg.Frames.clear();
    EXPECT_TRUE(drv.PressKeys(A(c.Keys))) << c.Keys;
    EXPECT_EQ(KeysTaken(), c.Codes) << c.Keys;
  }
}

TEST_F(Keys, UnknownNameFailsWhenReached) {
  struct Case {
    const char* Keys;
    Bytes PressedBefore;
  } cases[] = {{"сб", {}}, {" СБ", {}}, {"1,,2", {1}}, {"1,2,X", {1, 2}}, {"НЛ,сб", {}}};
  // Keys named before the bad one are sent, so the call fails where it reaches that name. An empty
  // name between commas fails, though a trailing comma does not. "НЛ" is not sent on its own when
  // the name after it is bad.
  for (const Case& c : cases) {
    reg.Frames.clear();
    // Reset, so the expected code must come from this call.
    ctx.LastErrorCode = 0;
    EXPECT_FALSE(drv.PressKeys(A(c.Keys))) << c.Keys;
    EXPECT_EQ(ctx.LastErrorCode, err::BadKey) << c.Keys;
    EXPECT_EQ(KeysTaken(), c.PressedBefore) << c.Keys;
  }
  EXPECT_EQ(Texts().back(), A("ERROR (34) Неверный код клавиши"));
}

TEST_F(Keys, NoPLURequestFailsAfterFiveSeconds) {
  reg.Dialogue.Faults.NoRequestAfterPLU = 1;
  const auto start = Now();
  EXPECT_FALSE(drv.PressKeys(A("ВВ")));
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  // The failure takes just over five seconds of virtual time and less than 5.3.
  EXPECT_GT(Now() - start, 5000u);
  EXPECT_LT(Now() - start, 5300u);
  EXPECT_EQ(reg.LinkMode, 0) << "online mode switched off";
  EXPECT_TRUE(KeysTaken().empty());
  EXPECT_EQ(Texts().back(), A("ERROR (2) Ошибка интерфейса с ККМ."));
}

TEST_F(Keys, LinkFailuresAreRetriedThreeTimes) {
  struct Case {
    std::uint8_t Command;
    int Failing;
    bool Ok;
  } cases[] = {{0x12, 2, true}, {0x12, 3, false}, {0x0B, 2, true}, {0x0B, 3, false}, {0x11, 2, true}, {0x11, 3, false}};
  // Even with the link's count at 1, two failed frames still end in success, so these exchanges
  // keep their own count of three attempts.
  ctx.LinkAttempts = 1;
  for (const Case& c : cases) {
    // The fault starts at the next frame of this command, because frames accumulate over the
    // cases, and covers Failing frames in a row.
    reg.Faults = {{c.Command, reg.FramesOf(c.Command) + 1, c.Failing, TFaultKind::NoEcho}};
    ctx.LastErrorCode = 0;
    EXPECT_EQ(drv.PressKeys("="), c.Ok) << int(c.Command) << " " << c.Failing;
    EXPECT_EQ(ctx.LastErrorCode, c.Ok ? 0 : err::Interface);
  }
}

}  // namespace
