/*
 * Checks frame building and the command table. A frame is N (the command plus payload length), the
 * command byte, the payload, and a check byte equal to 0xFF minus the sum of the preceding bytes
 * mod 256. Each fixed-length row of the table must match the frame actually built for its command.
 */
#include "driver/CommandTable.h"
#include "driver/Frame.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Frame, BuildsTheKnownFrames) {
  EXPECT_EQ(BuildFrame(0x0E, {}), (Bytes{0x01, 0x0E, 0xF0}));
  EXPECT_EQ(BuildFrame(0x0A, {0x01}), (Bytes{0x02, 0x0A, 0x01, 0xF2}));
  // 03 + 15 + 00 + 07 = 1F, and 0xFF - 1F = E0.
  EXPECT_EQ(BuildFrame(0x15, {0x00, 0x07}), (Bytes{0x03, 0x15, 0x00, 0x07, 0xE0}));
  EXPECT_TRUE(BuildFrame(0x21, Bytes(255, 0x20)).empty()) << "N would not fit in one byte";
  // A 254-byte payload gives N = 255, the largest length that fits, and 1 + 1 + 254 + 1 = 257
  // bytes.
  EXPECT_EQ(BuildFrame(0x21, Bytes(254, 0x20)).size(), 257u);
}

TEST(Frame, ReplyChecksumCoversLengthAndData) {
  const Bytes reply{0x07, 0x30, 0x15, 0x10, 0x03, 0x14, 0x12, 0x09};
  // 07+30+15+10+03+14+12+09 = 0x8E, and 0xFF - 0x8E = 0x71.
  EXPECT_EQ(FrameChecksum(reply), 0x71);
}

TEST(CommandTable, FixedFramesMatchTheirRows) {
  // Every row whose frame length is fixed: the command byte and the length on the wire.
  struct Case {
    cmd::Id Id;
    std::uint8_t Code;
    std::size_t Payload;
  };
  const Case cases[] = {
      {cmd::ReadOZU, 0x06, 3},       {cmd::LockRegister, 0x0A, 1},   {cmd::ReturnPLU, 0x0B, 12},
      {cmd::GetKKMStatus, 0x0E, 0},  {cmd::SanctionOfWork, 0x0F, 0}, {cmd::AnswerOnPLU, 0x10, 23},
      {cmd::AnswerOnPLUMK, 0x10, 24}, {cmd::TransitPLUWithKeyPair, 0x11, 2}, {cmd::SetLinkMode, 0x12, 1},
      {cmd::AnswerOnPLUQTYMK, 0x13, 30}, {cmd::ReadPZU, 0x14, 3},   {cmd::ReadClock, 0x15, 2},
      {cmd::ReadRPZU, 0x16, 3},      {cmd::CloseCreditCheckMK, 0x19, 25}, {cmd::SendDiscount, 0x20, 2},
  };
  for (const Case& c : cases) {
    const TCommandSpec& row = Command(c.Id);
    EXPECT_EQ(row.Code, c.Code) << row.Name;
    // For example, AnswerOnPLUMK's 24-byte payload gives a 27-byte frame.
    EXPECT_EQ(row.FrameLength, BuildFrame(row.Code, Bytes(c.Payload)).size()) << row.Name;
  }
  EXPECT_EQ(Command(cmd::ReadPZU).Attempts, TAttemptRule::Three);
  EXPECT_EQ(Command(cmd::GetKKMStatus).Attempts, TAttemptRule::One);
  EXPECT_EQ(Command(cmd::ReadOZU).Attempts, TAttemptRule::Link);
}

}  // namespace
