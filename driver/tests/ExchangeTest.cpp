/*
 * Runs the driver's exchanges against an emulated register and line. It checks the bytes each
 * command puts on the wire, how many attempts a command's row allows, and how faults spoiling
 * single attempts, short replies and refusals end. TOpenLine sets NetworkNumber to 0 so that no
 * register search comes before the exchanges.
 */
#include "testsupport/EmulatorFixture.h"
#include "driver/Frame.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An open line with the register's number known, so exchanges skip the search.
struct TOpenLine : TEmulatorFixture {
  TOpenLine() {
    OpenPort();
    drv.NetworkNumber = 0;
  }
};
struct ExchangeF : TOpenLine, ::testing::Test {};

TEST_F(ExchangeF, SendsTheFramesOfTheCommandsOnTheWire) {
  reg.SetState(7);
  TKKMStatus status;
  ASSERT_TRUE(drv.GetKKMStatus(status));
  // Length 01, command 0E, then the check byte 0xFF - (01 + 0E) = F0.
  EXPECT_EQ(line.DataSent(), (Bytes{0x01, 0x0E, 0xF0}));
  const std::size_t mark = line.Sent.size();
  ASSERT_TRUE(drv.LockRegister());
  EXPECT_EQ(line.DataSent(mark), (Bytes{0x02, 0x0A, 0x01, 0xF2}));
  const std::size_t clockMark = line.Sent.size();
  int y, mo, d, h, mi, s;
  ASSERT_TRUE(drv.ReadClock(y, mo, d, h, mi, s));
  EXPECT_EQ(line.DataSent(clockMark), (Bytes{0x03, 0x15, 0x00, 0x07, 0xE0}));
  // Address bytes go with the ninth bit set, frame bytes without.
  EXPECT_TRUE(line.Sent[clockMark].Mark);
  // The address byte is the network number, 0.
  EXPECT_EQ(line.Sent[clockMark].Byte, 0);
  EXPECT_FALSE(line.Sent[clockMark + 1].Mark);
}

TEST(ExchangeAttempts, TheLastPermittedAttemptCounts) {
  // Echoes lost on the first attempts; the command's row bounds the attempts.
  const struct {
    std::uint8_t Command;
    int Lost;
    int Allowed;
  } cases[] = {{0x12, 0, 10}, {0x12, 9, 10}, {0x12, 10, 10}, {0x16, 9, 10}, {0x14, 2, 3}, {0x14, 3, 3}};
  for (const auto& c : cases) {
    TOpenLine f;
    f.reg.Faults = {{c.Command, 1, c.Lost, TFaultKind::NoEcho}};
    std::vector<std::uint8_t> b;
    const bool ok = c.Command == 0x12   ? f.drv.SetLinkMode(2)
                    : c.Command == 0x16 ? f.drv.ReadRPZU(0x2500, 11, b)
                                        : f.drv.ReadPZU(0xFFE1, 31, b);
    const bool expected = c.Lost < c.Allowed;
    EXPECT_EQ(ok, expected) << int(c.Command) << " lost " << c.Lost;
    // A success takes the lost frames plus one; a failure uses up every allowed frame.
    EXPECT_EQ(f.reg.FramesOf(c.Command), expected ? c.Lost + 1 : c.Allowed) << int(c.Command) << " lost " << c.Lost;
  }
}

TEST_F(ExchangeF, ClockReplyChecksum) {
  reg.ClockBytes = {0x30, 0x15, 0x10, 0x03, 0x14, 0x12, 0x09};
  // The honest reply is 07 30 15 10 03 14 12 09 71; one ending in 72 fails its attempt only.
  EXPECT_EQ(TRegisterModel::Reply(reg.ClockBytes), (Bytes{0x07, 0x30, 0x15, 0x10, 0x03, 0x14, 0x12, 0x09, 0x71}));
  reg.Faults = {{0x15, 1, 1, TFaultKind::BadChecksum}};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  ASSERT_TRUE(drv.ReadClock(y, mo, d, h, mi, s));
  EXPECT_EQ(reg.FramesOf(0x15), 2);
  // Read from the end, 09 gives the year, then month 12, day 14, hour 10, minute 15 and second 30;
  // 03 reaches no output.
  EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{9, 12, 14, 10, 15, 30}));
  // The last read used frames 1 and 2, so every attempt from the third on fails and the read ends
  // with code 2.
  reg.Faults = {{0x15, 3, 10, TFaultKind::BadChecksum}};
  EXPECT_FALSE(drv.ReadClock(y, mo, d, h, mi, s));
  EXPECT_EQ(ctx.LastErrorCode, 2);
}

TEST_F(ExchangeF, FailuresOfOneAttempt) {
  // Each fault spoils the first attempt of a link-attempt read; the second attempt succeeds.
  const TFaultKind kinds[] = {TFaultKind::NoEcho, TFaultKind::WrongEcho, TFaultKind::NoReply,
                              TFaultKind::BadChecksum, TFaultKind::ShortReply};
  int occurrence = 1;
  for (TFaultKind kind : kinds) {
    reg.Faults = {{0x16, occurrence, 1, kind, 1}};
    std::vector<std::uint8_t> b;
    EXPECT_TRUE(drv.ReadRPZU(0x2500, 11, b)) << int(kind);
    EXPECT_EQ(reg.FramesOf(0x16), occurrence + 1) << int(kind);
    // Each kind costs one failed and one good frame, so the next fault starts two frames later.
    occurrence += 2;
  }
}

TEST_F(ExchangeF, OpenReplyShorterThanAnnouncedFailsWithinItsTimeOut) {
  reg.SetState(1);
  reg.Faults = {{0x0E, 1, 1, TFaultKind::ShortReply, 5}};
  TKKMStatus status;
  const std::uint64_t start = Now();
  EXPECT_FALSE(drv.GetKKMStatus(status));
  EXPECT_LT(Now() - start, 200u + 200u + 50u);
  EXPECT_EQ(reg.FramesOf(0x0E), 1) << "the status request has one attempt";
}

TEST_F(ExchangeF, RefusalFailsEveryAttemptWithTheirPauses) {
  reg.Refuse = true;
  const std::uint64_t start = Now();
  EXPECT_FALSE(drv.SanctionOfWork());
  // One address byte per attempt, ten in all, and no frame is ever sent.
  EXPECT_EQ(reg.AddressBytes, 10);
  EXPECT_EQ(reg.Frames.size(), 0u);
  EXPECT_GE(Now() - start, 10u * 10u) << "ten pauses of 10 ms";
}

}  // namespace
