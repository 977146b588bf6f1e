/*
 * Checks the driver's status, work-sanction, lock, link-mode and clock commands against an
 * emulated register. Each test looks at what a call returns, the register's state afterwards,
 * LastErrorCode and the traced error lines. Replies are shaped by setting StatusData, ClockBytes,
 * Silent or Faults on the register before the call.
 */
#include "testsupport/EmulatorFixture.h"
#include "driver/DeviceErrors.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

struct Commands : TOpenedDriver {};

TEST_F(Commands, StatusReplyIsDecoded) {
  reg.StatusData = {0x07};
  // A reply is framed as count, data, check byte, with one data byte here.
  EXPECT_EQ(TRegisterModel::Reply(reg.StatusData), (Bytes{0x01, 0x07, 0xF7}));
  TKKMStatus s;
  ASSERT_TRUE(drv.GetKKMStatus(s));
  EXPECT_EQ(s.State, 7);
  EXPECT_EQ(s.Number, 0u);
  // State 2 with 21 data bytes: bytes 16-20 are 00 00 05 DC 03, 1500 over ten to the third.
  reg.StatusData = Bytes(21, 0);
  reg.StatusData[0] = 2;
  reg.StatusData[18] = 0x05, reg.StatusData[19] = 0xDC, reg.StatusData[20] = 0x03;
  ASSERT_TRUE(drv.GetKKMStatus(s));
  EXPECT_EQ(s.State, 2);
  EXPECT_DOUBLE_EQ(s.Quantity, 1.5);
}

TEST_F(Commands, FailuresOfTheCommandsWithoutErrorCode) {
  reg.Silent = true;
  ctx.LastErrorCode = 8;
  TKKMStatus s;
  s.State = 42;
  // A failed call leaves its output structure as it was, so State keeps 42.
  EXPECT_FALSE(drv.GetKKMStatus(s));
  EXPECT_EQ(s.State, 42);
  EXPECT_FALSE(drv.SanctionOfWork());
  EXPECT_FALSE(drv.SetLinkMode(2));
  EXPECT_EQ(ctx.LastErrorCode, 8) << "unchanged";
  Lines lines;
  // The filter keeps only the traces of GetKKMStatus and SanctionOfWork.
  for (const std::string& t : Texts())
    if (t.rfind("ERROR Get", 0) == 0 || t.rfind("ERROR Sanction", 0) == 0) lines.push_back(t);
  EXPECT_EQ(lines, (Lines{A("ERROR GetKKMStatus ошибка вызова ф-ции"), A("ERROR SanctionOfWork ошибка вызова ф-ции")}));
}

TEST_F(Commands, EmptyStatusReplyIsNoStatus) {
  reg.StatusData.clear();
  TKKMStatus s;
  EXPECT_FALSE(drv.GetKKMStatus(s));
  EXPECT_EQ(Texts(), Lines{A("ERROR GetKKMStatus ошибка вызова ф-ции")});
}

TEST_F(Commands, SanctionLockAndOnlineMode) {
  ASSERT_TRUE(drv.SanctionOfWork());
  EXPECT_EQ(reg.Sanctions, 1);
  ctx.LastErrorCode = 6;
  ASSERT_TRUE(drv.LockRegister());
  EXPECT_TRUE(reg.Locked);
  EXPECT_EQ(ctx.LastErrorCode, 6) << "success leaves the code";
  ASSERT_TRUE(drv.UnlockRegister());
  EXPECT_FALSE(reg.Locked);
  ASSERT_TRUE(drv.SetLinkMode(2));
  EXPECT_EQ(reg.LinkMode, 2);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(Commands, LockFailureIsReported) {
  int reported = 0;
  drv.OnError = [&](TZTV100K&) { ++reported; };
  // WrongEcho faults on command 0x0A spoil both the lock and the unlock. Each failure sets the
  // interface error, calls OnError once and traces code 2.
  reg.Faults = {{0x0A, 1, 20, TFaultKind::WrongEcho}};
  EXPECT_FALSE(drv.LockRegister());
  EXPECT_FALSE(drv.UnlockRegister());
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  EXPECT_EQ(reported, 2);
  EXPECT_EQ(Texts(), (Lines{A("ERROR (2) Ошибка интерфейса с ККМ."), A("ERROR (2) Ошибка интерфейса с ККМ.")}));
}

TEST_F(Commands, ClockValues) {
  reg.ClockBytes = {0x30, 0x15, 0x10, 0x03, 0x14, 0x12, 0x09};
  ctx.LastErrorCode = 2;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  ASSERT_TRUE(drv.ReadClock(y, mo, d, h, mi, s));
  // The clock bytes are BCD in the order second, minute, hour, weekday, day, month, year: 0x30
  // gives 30 seconds, 0x14 the 14th and 0x09 year 9, and the weekday is not returned. Unlike the
  // lock, a successful read clears LastErrorCode.
  EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{9, 12, 14, 10, 15, 30}));
  EXPECT_EQ(ctx.LastErrorCode, 0);
  // Without fixed bytes the register tells the time of its own clock.
  reg.ClockBytes.clear();
  ASSERT_TRUE(drv.ReadClock(y, mo, d, h, mi, s));
  EXPECT_EQ((std::vector<int>{y, mo, d, h}), (std::vector<int>{11, 3, 15, 9}));
}

TEST_F(Commands, ClockThatIsNotBcdFailsWithCodeTwo) {
  // 0x1F in the hour byte has a nibble above 9. The read fails, the outputs stay -1, and the trace
  // lists all seven raw bytes.
  reg.ClockBytes = {0x30, 0x15, 0x1F, 0x03, 0x14, 0x12, 0x09};
  int y = -1, mo = -1, d = -1, h = -1, mi = -1, s = -1;
  EXPECT_FALSE(drv.ReadClock(y, mo, d, h, mi, s));
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(Texts(), Lines{A("ERROR Недопустимые данные ККМ $0000: 30 15 1F 03 14 12 09")});
}

}  // namespace
