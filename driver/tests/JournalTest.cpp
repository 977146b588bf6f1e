/*
 * Tests the journal and purchase-buffer reads against the emulated register. It covers slot
 * decoding and the trace line, the codes for empty, out-of-range, corrupt and non-BCD slots, the
 * search for a free slot, and reading the receipt buffer in chunks.
 */
#include "testsupport/EmulatorFixture.h"
#include "driver/DeviceErrors.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

struct Journal : TOpenedDriver {};

TEST_F(Journal, ReadsDecodesAndLogsASlot) {
  TJournalEntry e;
  e.Kind = 0;
  e.Cashier = 3;
  e.Section = 2;
  e.Cents = 15000;
  e.Hour = 0x09;
  e.Minute = 0x05;
  reg.WriteSlot(12, e);
  TSlotEJ slot;
  ASSERT_TRUE(drv.ReadSlotEJ(12, slot));
  EXPECT_EQ(slot.Oper, 1);
  EXPECT_EQ(slot.Sum, 150.0);
  // Kind 0 is logged as Oper 1, and 15000 cents as Sum 150.00.
  EXPECT_EQ(Texts(), Lines{"Slot12:Time=9:5 Oper=1 Cashier=3 Credit=0 Section=2 Sum=150.00 Disc=0"});
  ASSERT_EQ(reg.Frames.size(), 1u);
  // Slot n lives at 0x2500 + (n - 1) * 11 and is read as 11 bytes; the address goes low byte
  // first, 0x2579.
  EXPECT_EQ(reg.Frames[0].Payload, (std::vector<std::uint8_t>{0x79, 0x25, 11})) << "0x2500 + 11 * 11";

  // The Sum text follows the context's decimal separator.
  ctx.Formats.DecimalSeparator = ',';
  e.Kind = 2;
  e.Credit = true;
  e.Disc = -5;
  e.Cents = 12345;
  reg.WriteSlot(2000, e);
  ASSERT_TRUE(drv.ReadSlotEJ(2000, slot));
  EXPECT_EQ(Texts().back(), "Slot2000:Time=9:5 Oper=2 Cashier=3 Credit=1 Section=2 Sum=123,45 Disc=-5");
}

TEST_F(Journal, EmptySlotFailsWithElevenAfterOneRead) {
  TSlotEJ slot;
  EXPECT_FALSE(drv.ReadSlotEJ(7, slot));
  EXPECT_EQ(ctx.LastErrorCode, err::NoSuchPurchase);
  EXPECT_EQ(reg.FramesOf(0x16), 1);
  // An empty slot is not reported, so no trace line is written.
  EXPECT_TRUE(Texts().empty());
}

TEST_F(Journal, SlotNumbersOutsideTheJournalReadNothing) {
  // 65537 would land on slot 1 if cut to 16 bits; like the other numbers, it must read nothing and
  // leave the output alone.
  for (const std::int32_t n : {0, -1, 2001, 65535, 65537}) {
    TSlotEJ slot;
    slot.Sum = 9;
    ctx.LastErrorCode = 0;
    EXPECT_FALSE(drv.ReadSlotEJ(n, slot)) << n;
    EXPECT_EQ(ctx.LastErrorCode, err::NoSuchPurchase) << n;
    EXPECT_EQ(slot.Sum, 9) << n;
  }
  EXPECT_TRUE(reg.Frames.empty());
}

TEST_F(Journal, SlotFailingItsChecksumIsReadThreeTimes) {
  TJournalEntry e;
  reg.WriteSlot(3, e);
  // This corrupts the check byte of slot 3.
  reg.Eeprom[0x2500 + 2 * 11 + 10] ^= 0x01;
  TSlotEJ slot;
  EXPECT_FALSE(drv.ReadSlotEJ(3, slot));
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  EXPECT_EQ(reg.FramesOf(0x16), 3);
  EXPECT_EQ(Texts(), Lines{A("ERROR (2) Ошибка интерфейса с ККМ.")});
}

TEST_F(Journal, SlotTimeThatIsNotBcdFailsWithCodeTwo) {
  TJournalEntry e;
  e.Minute = 0x6F;
  reg.WriteSlot(1, e);
  TSlotEJ slot;
  EXPECT_FALSE(drv.ReadSlotEJ(1, slot));
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  ASSERT_EQ(Texts().size(), 2u);
  // The raw-data line comes before the report line.
  EXPECT_EQ(Texts()[0].rfind(A("ERROR Недопустимые данные ККМ $2500:"), 0), 0u) << Texts()[0];
  EXPECT_EQ(Texts()[1], A("ERROR (2) Ошибка интерфейса с ККМ."));
}

TEST_F(Journal, FindFreeSlot) {
  const struct {
    int Filled;  // slots 1..Filled written
    bool EveryBlockStart;
    int Expected;
  } cases[] = {{0, false, 1}, {45, false, 46}, {40, false, 41}, {1999, false, 2000}, {0, true, 2001}};
  for (const auto& c : cases) {
    TEmulatorFixture f;
    f.OpenWithMap(1);
    f.drv.NetworkNumber = 0;
    for (int n = 1; n <= c.Filled; ++n) f.reg.WriteSlot(n, TJournalEntry{});
    if (c.EveryBlockStart)
      for (int k = 1; k <= 50; ++k) f.reg.Eeprom[static_cast<std::uint16_t>(0x2500 + 440 * k)] = 0x00;
    std::int32_t number = 0;
    ASSERT_TRUE(f.drv.FindFreeSlotEJ(number)) << c.Filled;
    EXPECT_EQ(number, c.Expected) << c.Filled;
    // The search may read at most 90 times.
    EXPECT_LE(f.reg.FramesOf(0x16), 50 + 40);
  }
}

TEST_F(Journal, PurchaseBuffer) {
  // The count byte is at RAM 0x4A9F, and the 30-byte records start at 0x4282.
  reg.Ram[0x4A9F] = 5;
  for (int i = 0; i < 5; ++i) {
    const std::uint16_t at = static_cast<std::uint16_t>(0x4282 + 30 * i);
    reg.Ram[at + 3] = static_cast<std::uint8_t>(i + 1);  // A = i + 1, whole
    reg.Ram[at + 8] = 100;                              // C = 1.00
  }
  std::vector<TPurchaseRecord> p;
  ASSERT_TRUE(drv.ReadPurchaseBuffer(p));
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[4].Quantity, 50000);
  EXPECT_EQ(p[4].Price, 10000);
  // Five records take one chunk of four and one of one.
  EXPECT_EQ(reg.FramesOf(0x06), 1 + 2) << "count, then records in chunks of four";

  // Beyond the 40 records of an ordinary receipt every record the register counts is read.
  reg.Ram[0x4A9F] = 41;
  reg.Ram[0x4282 + 30 * 40 + 3] = 41;
  ASSERT_TRUE(drv.ReadPurchaseBuffer(p));
  ASSERT_EQ(p.size(), 41u);
  EXPECT_EQ(p[40].Price, 410000) << "C = 0: A is the price";
  // 41 records take ten chunks of four and one of one, plus the count read.
  EXPECT_EQ(reg.FramesOf(0x06), 3 + 1 + 11);

  // The fault starts from this call's third frame, so the count and the first chunk succeed before
  // the read fails.
  reg.Faults.push_back({0x06, reg.FramesOf(0x06) + 2, 100, TFaultKind::NoEcho});
  EXPECT_FALSE(drv.ReadPurchaseBuffer(p));
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  EXPECT_EQ(p.size(), 41u) << "untouched";
  EXPECT_EQ(Texts().back(), A("ERROR (2) Ошибка интерфейса с ККМ."));
}

}  // namespace
