/*
 * Tests the byte decoders: BCD text and numbers, decimal rounding, status replies by state,
 * journal slots with their check byte, purchase records, and the choice of memory layout. Each
 * test builds its bytes by hand and checks both the decoded fields and the failure results.
 */
#include "driver/Decoding.h"
#include "driver/Identification.h"
#include "driver/Journal.h"
#include "driver/MemoryMap.h"
#include "driver/PurchaseBuffer.h"
#include "driver/Status.h"
#include "driver/DriverContext.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Decoding, BcdTextAndValue) {
  const std::uint8_t serial[] = {0x12, 0x34, 0x56, 0x78};
  // The digit count 8 takes two digits per byte, high nibble first.
  EXPECT_EQ(BCDToStr(serial, 8), "12345678");
  std::int64_t v = -1;
  ASSERT_TRUE(BCDToInt(serial, 8, v));
  EXPECT_EQ(v, 12345678);
  // A nibble above 9 in either half fails, and the output keeps the caller's -1.
  for (const std::uint8_t bad : {0x1A, 0xA1, 0xFF}) {
    const std::uint8_t b[] = {0x12, bad, 0x56, 0x78};
    v = -1;
    EXPECT_FALSE(BCDToInt(b, 8, v)) << int(bad);
    EXPECT_EQ(v, -1) << "left untouched";
  }
}

TEST(Decoding, RoundHalfUpWorksOnTheDecimalText) {
  const struct {
    double X, Expected;
  } cases[] = {{1.005, 1.01}, {2.675, 2.68}, {1.2349, 1.23}, {1.23499, 1.24}, {-1.235, -1.24}, {0, 0}, {123456.785, 123456.79}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundHalfUp(2, c.X), c.Expected) << c.X;
}

TEST(Decoding, StatusRecordByState) {
  TKKMStatus s;
  ASSERT_TRUE(DecodeStatus({0x07}, s));
  EXPECT_EQ(s.State, 7);
  EXPECT_EQ(s.Number, 0u) << "nothing beyond the state is carried";

  Bytes two(21, 0);
  two[0] = 2;
  two[1] = 0x04;  // 4 little-endian, plus one
  two[3] = 0x5A;
  const char code[] = "000000000123";
  for (int i = 0; i < 12; ++i) two[4 + i] = static_cast<std::uint8_t>(code[i]);
  // Bytes 16-19 hold 0x05DC = 1500, and byte 20 gives 3 decimals, so the quantity is 1.5.
  two[16] = 0x00, two[17] = 0x00, two[18] = 0x05, two[19] = 0xDC, two[20] = 0x03;
  ASSERT_TRUE(DecodeStatus(two, s));
  EXPECT_EQ(s.Number, 5u);
  EXPECT_EQ(s.Low, 0x0A);
  EXPECT_EQ(s.High, 0x05);
  EXPECT_EQ(s.Code, "123");
  EXPECT_DOUBLE_EQ(s.Quantity, 1.5);
  // At 16 bytes the code and half-bytes are still read, but the quantity falls back to 1.
  two.resize(16);
  ASSERT_TRUE(DecodeStatus(two, s));
  EXPECT_DOUBLE_EQ(s.Quantity, 1);

  Bytes one(19, 0);
  one[0] = 1;
  one[14] = 100;  // bytes 11-14: 100 / 100
  ASSERT_TRUE(DecodeStatus(one, s));
  // Bytes 1-2 are zero, so Number is 0 + 1.
  EXPECT_EQ(s.Number, 1u);
  EXPECT_DOUBLE_EQ(s.Amount1, 1.0);
  // A state-1 reply cut short keeps its missing values at zero instead of reading past it.
  ASSERT_TRUE(DecodeStatus({0x01, 0x02}, s));
  EXPECT_EQ(s.Number, 0u);
  EXPECT_FALSE(DecodeStatus({}, s));
}

TEST(Decoding, JournalSlot) {
  std::uint8_t b[11] = {0x42, 0x23, 0x85, 0x00, 0x00, 0x30, 0x39, 0x14, 0x59, 0x00, 0};
  unsigned sum = 0;
  for (int i = 0; i < 10; ++i) sum += b[i];
  // The check byte is 0xFF minus the sum of the ten data bytes mod 256, which is the form
  // DecodeSlotEJ accepts.
  b[10] = static_cast<std::uint8_t>(0xFF - sum % 256);
  TSlotEJ s;
  ASSERT_EQ(DecodeSlotEJ(b, s), TSlotDecode::Ok);
  EXPECT_EQ(s.Credit, 1);
  EXPECT_EQ(s.Oper, 2);
  EXPECT_EQ(s.Cashier, 3);
  EXPECT_EQ(s.Section, 3);
  EXPECT_EQ(s.Disc, -5);
  EXPECT_DOUBLE_EQ(s.Sum, 123.45);
  EXPECT_EQ(s.Hour, 14);
  EXPECT_EQ(s.Minute, 59);

  b[0] = 0x05;  // a kind the register does not name: Oper stays as the caller set it
  // Replacing 0x42 with 0x05 lowers the byte sum by 0x3D, so the check byte rises by the same
  // amount to stay valid.
  b[10] = static_cast<std::uint8_t>(b[10] + 0x42 - 0x05);
  s.Oper = 0;
  ASSERT_EQ(DecodeSlotEJ(b, s), TSlotDecode::Ok);
  EXPECT_EQ(s.Oper, 0);

  // A single flipped bit in the check byte must be caught; it is flipped back before the next
  // case.
  b[10] ^= 1;
  EXPECT_EQ(DecodeSlotEJ(b, s), TSlotDecode::BadChecksum);
  b[10] ^= 1;
  // 0x1A in the hour byte is not BCD, and the check byte is adjusted so that only the time is
  // wrong.
  b[7] = 0x1A, b[10] = static_cast<std::uint8_t>(b[10] - 0x1A + 0x14);
  EXPECT_EQ(DecodeSlotEJ(b, s), TSlotDecode::BadTime);
  // The check byte no longer matches either, so an empty slot is recognised before its checksum is
  // tested.
  b[0] = 0xFF;
  EXPECT_EQ(DecodeSlotEJ(b, s), TSlotDecode::Empty);
}

TEST(Decoding, PurchaseRecord) {
  std::uint8_t r[30] = {};
  // C = 12345 is read in hundredths (123.45), and the 1.5 quantity becomes 15000 ten-thousandths.
  r[2] = 0x05, r[3] = 0xDC, r[4] = 3;         // A = 1500, three decimals
  r[7] = 0x30, r[8] = 0x39;                    // C = 12345
  TPurchaseRecord p = DecodePurchaseRecord(r);
  EXPECT_EQ(p.Quantity, 15000);
  EXPECT_EQ(p.Price, 1234500);
  std::uint8_t q[30] = {};
  // With C zero, A is taken as the price and the quantity is 1.
  q[2] = 0x30, q[3] = 0x39, q[4] = 2;          // A = 12345, two decimals, C = 0
  p = DecodePurchaseRecord(q);
  EXPECT_EQ(p.Quantity, 10000);
  EXPECT_EQ(p.Price, 1234500);
  q[4] = 7;                                    // any other scale: whole
  // 12345 read as whole units gives 123450000 ten-thousandths.
  EXPECT_EQ(DecodePurchaseRecord(q).Price, 123450000);
}

TEST(MemoryMap, VariantsAndUnknownNumbers) {
  TDriverContext ctx;
  SelectMemoryMap(ctx, 0);
  EXPECT_EQ(ctx.MemoryMap.SettingsAddr, 0);
  SelectMemoryMap(ctx, 2);
  const TMemoryMap two = ctx.MemoryMap;
  EXPECT_EQ(two.CashAddr, 0x53E0);
  SelectMemoryMap(ctx, 3);
  const TMemoryMap three = ctx.MemoryMap;
  // Layout 3 is layout 2 moved down by 0x4000.
  EXPECT_EQ(three.TapeStateAddr, two.TapeStateAddr - 0x4000);
  EXPECT_EQ(three.SettingsAddr, two.SettingsAddr - 0x4000);
  EXPECT_EQ(three.CheckNoAddr, two.CheckNoAddr - 0x4000);
  // An unknown number leaves the current map as it is: on the fresh context the settings address
  // stayed 0, and here layout 3 remains.
  for (int unknown : {0, 6, -1}) {
    SelectMemoryMap(ctx, unknown);
    EXPECT_EQ(ctx.MemoryMap.SettingsAddr, three.SettingsAddr) << unknown;
  }
  SelectMemoryMap(ctx, 5);
  EXPECT_EQ(ctx.MemoryMap.LimitAddr, 0x0A18);
}

}  // namespace
