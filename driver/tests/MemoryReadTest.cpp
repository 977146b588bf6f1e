/*
 * Reads the register's three memories and its counters through the driver against the emulator.
 * Each memory read is checked once with a good reply and once under a fault injected at the next
 * frame of its command; the number of attempts, the error code and the trace line are compared.
 * Byte counts, the length byte of ROM replies and short replies are checked for the bounds the
 * driver keeps. The counter getters are checked for how stored values are read, for data whose
 * digits are not decimal, and for leaving their output unchanged on failure.
 */
#include "testsupport/EmulatorFixture.h"
#include "driver/DeviceErrors.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

struct Memory : TOpenedDriver {};

TEST_F(Memory, ReadsEachMemoryAndNamesItOnFailure) {
  reg.Eeprom[0x2500] = 0xAB;
  reg.Rom[0xFFE1] = 0xCD;
  reg.Ram[0x4B20] = 0xEF;
  const struct {
    // A member pointer, so one loop calls each read with the same checks.
    bool (TZTV100K::*Read)(std::uint16_t, std::uint16_t, Bytes&);
    std::uint8_t Command;
    std::uint16_t Address;
    std::uint8_t Expected;
    const char* Failure;
    int Attempts;
  } cases[] = {
      {&TZTV100K::ReadRPZU, 0x16, 0x2500, 0xAB, "ERROR Ошибка чтения РПЗУ $2500", 10},
      {&TZTV100K::ReadPZU, 0x14, 0xFFE1, 0xCD, "ERROR Ошибка чтения ПЗУ $FFE1", 3},
      {&TZTV100K::ReadOZU, 0x06, 0x4B20, 0xEF, "ERROR Ошибка чтения внешнего ОЗУ $4B20", 10},
  };
  for (const auto& c : cases) {
    Bytes b;
    // Set to 7 so that a successful read must clear it to 0.
    ctx.LastErrorCode = 7;
    ASSERT_TRUE((drv.*c.Read)(c.Address, 1, b));
    EXPECT_EQ(b, Bytes{c.Expected});
    EXPECT_EQ(ctx.LastErrorCode, 0);
    const int before = reg.FramesOf(c.Command);
    // NoReply for 100 frames, starting at this command's next frame, outlasts every attempt.
    reg.Faults = {{c.Command, before + 1, 100, TFaultKind::NoReply}};
    EXPECT_FALSE((drv.*c.Read)(c.Address, 1, b));
    EXPECT_EQ(ctx.LastErrorCode, err::Interface);
    // The RPZU and OZU reads make ten attempts, the ROM read three.
    EXPECT_EQ(reg.FramesOf(c.Command) - before, c.Attempts) << c.Failure;
    EXPECT_EQ(Texts().back(), A(c.Failure));
  }
  EXPECT_EQ(ctx.LinkAttempts, 10) << "the ROM read's three attempts leave the link's count alone";
  // Three lines in all, one read-failure line per case, with no "ERROR (2)" report after them.
  EXPECT_EQ(Texts().size(), 3u) << "the reads themselves do not report";
}

TEST_F(Memory, CountsOutsideOneByteAreNeverSent) {
  Bytes b;
  // Counts 0 and 256 fail before any frame is sent, so a count must be 1 to 255.
  EXPECT_FALSE(drv.ReadOZU(0x4B20, 0, b));
  EXPECT_FALSE(drv.ReadOZU(0x4B20, 256, b));
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  EXPECT_TRUE(reg.Frames.empty());
  // 255 bytes from 0xFF00 reach 0xFFFE, which stays inside 16-bit addresses.
  ASSERT_TRUE(drv.ReadOZU(0xFF00, 255, b));
  EXPECT_EQ(b.size(), 255u);
}

TEST_F(Memory, RomLengthByte) {
  Bytes b;
  // Shorter than asked: only that many bytes are taken, and the checked reply passes.
  reg.Faults = {{0x14, 1, 1, TFaultKind::LengthByte, 29}};
  ASSERT_TRUE(drv.ReadPZU(0xFFE1, 31, b));
  EXPECT_EQ(b.size(), 29u);
  EXPECT_EQ(b[0], reg.Rom[0xFFE1]);
  // Longer than the buffer: every attempt fails instead of reading past it.
  reg.Faults = {{0x14, 2, 3, TFaultKind::LengthByte, 200}};
  EXPECT_FALSE(drv.ReadPZU(0xFFE1, 31, b));
  EXPECT_EQ(b.size(), 29u) << "the buffer keeps what it had";
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  EXPECT_EQ(Texts(), Lines{A("ERROR Ошибка чтения ПЗУ $FFE1")});
}

TEST_F(Memory, SizedReplyShorterThanAnnouncedFails) {
  Bytes b{1, 2};
  reg.Faults = {{0x06, 1, 10, TFaultKind::ShortReply, 3}};
  const std::uint64_t start = Now();
  EXPECT_FALSE(drv.ReadOZU(0x4B22, 4, b));
  EXPECT_EQ(b, (Bytes{1, 2}));
  // All ten attempts must fit within ten times 470 ms of virtual time.
  EXPECT_LT(Now() - start, 10u * (150 + 300 + 10 + 10));
}

TEST_F(Memory, Counters) {
  reg.SetSerial(87654321);
  reg.SetShift(0x0102);
  reg.SetReceiptNumber(0xFFFE);
  std::int64_t serial = 0;
  std::int32_t shift = 0, check = 0;
  ASSERT_TRUE(drv.GetSerialNumber(serial));
  ASSERT_TRUE(drv.GetShiftNumber(shift));
  ASSERT_TRUE(drv.GetCheckNumber(check));
  EXPECT_EQ(serial, 87654321);
  // 0x0102 reads as 258 and 0xFFFE as 65534.
  EXPECT_EQ(shift, 258);
  EXPECT_EQ(check, 65534);

  // The 20 bytes from 0x53FC are fifteen zeros followed by 1 to 5, which read as 123.45.
  for (int i = 0; i < 15; ++i) reg.Ram[0x53FC + i] = 0;
  for (int i = 0; i < 5; ++i) reg.Ram[0x53FC + 15 + i] = static_cast<std::uint8_t>(i + 1);
  double cash = 0;
  ASSERT_TRUE(drv.GetCashInDrawer(cash));
  EXPECT_DOUBLE_EQ(cash, 123.45);
}

TEST_F(Memory, SerialNumberThatIsNotBcdFailsWithCodeTwo) {
  // 0x3A lies among the serial's bytes starting at 0x4B22, and its low digit A is not 0 to 9.
  reg.Ram[0x4B23] = 0x3A;
  std::int64_t serial = -1;
  EXPECT_FALSE(drv.GetSerialNumber(serial));
  EXPECT_EQ(serial, -1);
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  // Two lines: the dump of the bad bytes at 0x4B22, then the code 2 report.
  EXPECT_EQ(Texts(), (Lines{A("ERROR Недопустимые данные ККМ $4B22: 12 3A 56 78"), A("ERROR (2) Ошибка интерфейса с ККМ.")}));
}

TEST_F(Memory, CounterReadFailureIsReportedAndLeavesTheOutput) {
  reg.Silent = true;
  std::int32_t shift = 77;
  EXPECT_FALSE(drv.GetShiftNumber(shift));
  EXPECT_EQ(shift, 77);
  EXPECT_EQ(Texts().back(), A("ERROR (2) Ошибка интерфейса с ККМ."));
}

TEST_F(Memory, CashMode) {
  EXPECT_TRUE(drv.CheckCashMode());
  EXPECT_EQ(ctx.LastErrorCode, 0);
  // Mode 3 with online mode on fails with NotInitialCashMode and turns online mode off.
  reg.SetMode(3);
  reg.LinkMode = 2;
  EXPECT_FALSE(drv.CheckCashMode());
  EXPECT_EQ(ctx.LastErrorCode, err::NotInitialCashMode);
  EXPECT_EQ(reg.LinkMode, 0) << "online mode is switched off";
  reg.Silent = true;
  EXPECT_FALSE(drv.CheckCashMode());
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  EXPECT_EQ(Texts().back(), A("ERROR Ошибка чтения внешнего ОЗУ $47E5")) << "no report for a failed read";
}

}  // namespace
