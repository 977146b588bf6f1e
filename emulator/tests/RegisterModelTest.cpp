/*
 * Checks the emulated register one byte at a time: each test feeds bytes to Hear, with the ninth
 * bit set for an address and clear for data, and compares what the register says back. The tests
 * cover the address phase and its busy, refused and silent answers, frame check bytes,
 * identification and memory layouts, status lengths by state, and faults and outages injected at
 * chosen occurrences, which change the answer while the work itself may still be done.
 */
#include "emulator/RegisterModel.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Model : ::testing::Test {
  TVirtualClock clock;
  TRegisterModel reg{clock};
  // All bytes share one ninth-bit value and their answers collect in one vector, so a whole
  // frame's reply comes back together.
  Bytes Send(const Bytes& bytes, bool mark) {
    Bytes answer;
    for (std::uint8_t b : bytes) reg.Hear(b, mark, answer);
    return answer;
  }
};

TEST_F(Model, AddressPhase) {
  reg.NetworkNumber = 6;
  EXPECT_EQ(Send({5}, true), Bytes{}) << "another register's number";
  EXPECT_EQ(Send({6}, false), Bytes{}) << "a data byte is no address";
  reg.BusyAnswers = 1;
  // BusyAnswers 1 makes the first answer the number with 0x40 set (0x46); the next one is the
  // plain number.
  EXPECT_EQ(Send({6}, true), Bytes{0x46});
  EXPECT_EQ(Send({6}, true), Bytes{0x06});
  reg.Refuse = true;
  // Refuse sets 0x80 on the number (0x86); Silent then wins over it and nothing comes back.
  EXPECT_EQ(Send({6}, true), Bytes{0x86});
  reg.Silent = true;
  EXPECT_EQ(Send({6}, true), Bytes{});
}

TEST_F(Model, FramesNeedTheAddressPhaseAndTheirCheckByte) {
  reg.StatusData = {0x07};
  EXPECT_EQ(Send({0x01, 0x0E, 0xF0}, false), Bytes{}) << "not selected";
  Send({0}, true);
  // Length, command and check byte must sum to 0xFF: 0x01 + 0x0E + 0xF0 does, so 0xF1 is refused.
  EXPECT_EQ(Send({0x01, 0x0E, 0xF1}, false), Bytes{}) << "wrong check byte";
  Send({0}, true);
  EXPECT_EQ(Send({0x01, 0x0E, 0xF0}, false), (Bytes{0xF0, 0x01, 0x07, 0xF7}));
  EXPECT_EQ(Send({0x01, 0x0E, 0xF0}, false), Bytes{}) << "each frame needs its own address phase";
  // An address byte in the middle of a frame starts over.
  Send({0}, true);
  // This half frame is dropped by the next address byte; the whole frame after it is heard, locks
  // the register and counts once.
  Send({0x02, 0x0A}, false);
  Send({0}, true);
  EXPECT_EQ(Send({0x02, 0x0A, 0x01, 0xF2}, false), Bytes{0xF2});
  EXPECT_TRUE(reg.Locked);
  EXPECT_EQ(reg.FramesOf(0x0A), 1);
}

TEST_F(Model, IdentificationBlockFormats) {
  const auto a = IdentificationBlock(FindProfile("100MK"));
  EXPECT_EQ(a[26], 0xFF);
  EXPECT_EQ(a[21], 0x10);
  EXPECT_EQ(a[22], 0x00);
  // Unlike 100MK, this profile does not have 0xFF at byte 26 and holds 0x10 0x01 at bytes 27 and
  // 28; the same block sits in ROM from 0xFFE1.
  const auto b = IdentificationBlock(FindProfile("100K-1001"));
  EXPECT_NE(b[26], 0xFF);
  EXPECT_EQ(b[27], 0x10);
  EXPECT_EQ(b[28], 0x01);
  EXPECT_EQ(b[29], 0x54);
  EXPECT_EQ(b[30], 0x69);
  EXPECT_EQ(reg.Rom[0xFFE1 + 30], 0x69);
}

TEST_F(Model, MemoryFormats) {
  // The serial goes in as packed BCD from 0x4B22: 01 23 45 67. The cash takes one digit per byte,
  // so 12345 puts 1 at offset 15 and 5 at 19.
  reg.SetSerial(1234567);
  EXPECT_EQ(reg.Ram[0x4B22], 0x01);
  EXPECT_EQ(reg.Ram[0x4B25], 0x67);
  reg.SetCashCents(12345);
  EXPECT_EQ(reg.Ram[0x53FC + 19], 5);
  EXPECT_EQ(reg.Ram[0x53FC + 15], 1);
  TRegisterModel mk(clock, FindProfile("100MK"));
  // The 100MK limit is plain binary, high byte first: 10000 is 0x27 0x10.
  mk.SetLimit(10000);
  EXPECT_EQ(mk.Ram[0x0A18 + 3], 0x27);
  EXPECT_EQ(mk.Ram[0x0A18 + 4], 0x10);
  TJournalEntry e;
  e.Kind = 2;
  e.Credit = true;
  e.Cashier = 3;
  e.Section = 3;
  e.Disc = -5;
  e.Cents = 12345;
  reg.WriteSlot(1, e);
  EXPECT_EQ(reg.Eeprom[0x2500], 0x42);
  EXPECT_EQ(reg.Eeprom[0x2501], 0x23);
  EXPECT_EQ(reg.Eeprom[0x2502], 0x85);
  EXPECT_EQ(reg.Eeprom[0x2506], 0x39);
  EXPECT_EQ(reg.Eeprom[0x250B], 0xFF) << "slot 2 stays empty";
}

TEST_F(Model, StatusLengthsByState) {
  const struct {
    int State;
    std::size_t Length;
  } cases[] = {{1, 19}, {5, 19}, {9, 19}, {2, 16}, {6, 10}, {7, 10}, {8, 1}, {0, 1}};
  for (const auto& c : cases) {
    reg.SetState(static_cast<std::uint8_t>(c.State));
    EXPECT_EQ(reg.StatusData.size(), c.Length) << c.State;
    EXPECT_EQ(reg.StatusData[0], c.State);
  }
}

TEST_F(Model, FaultsHitTheChosenOccurrences) {
  reg.Faults = {{0x0F, 2, 1, TFaultKind::NoEcho}, {0x0F, 3, 1, TFaultKind::WrongEcho}};
  const Bytes frame{0x01, 0x0F, 0xEF};
  Bytes echoes;
  for (int i = 0; i < 4; ++i) {
    Send({0}, true);
    const Bytes a = Send(frame, false);
    echoes.push_back(a.empty() ? 0 : a[0]);
  }
  // The second 0x0F frame gets no echo and the third gets its echo XORed with 0x5A; the first and
  // fourth are normal.
  EXPECT_EQ(echoes, (Bytes{0xEF, 0x00, 0xEF ^ 0x5A, 0xEF}));
  EXPECT_EQ(reg.Sanctions, 4) << "the register did the work; only its answer got lost";
}

TEST_F(Model, ReplyDataFaultChangesTheDataNotTheWork) {
  // The end of a print-out: done and answered 1, then done and answered 0.
  reg.Faults = {{0xA1, 2, 1, TFaultKind::ReplyData, 0}};
  const Bytes frame{0x03, 0xA1, 0x01, 0x00, 0x5A};
  Send({0}, true);
  EXPECT_EQ(Send(frame, false), (Bytes{0x5A, 0x01, 0x01, 0xFD}));
  Send({0}, true);
  // The check byte follows the changed data (0xFD becomes 0xFE), so the reply still sums to 0xFF.
  EXPECT_EQ(Send(frame, false), (Bytes{0x5A, 0x01, 0x00, 0xFE}));
  EXPECT_EQ(reg.Tape.Lines().size(), 2u);
}

TEST_F(Model, RefusalsForAWhile) {
  // Number 0 with the refusal bit gives 0x80 for the next two address answers only.
  reg.RefusedAnswers = 2;
  EXPECT_EQ(Send({0}, true), Bytes{0x80});
  EXPECT_EQ(Send({0}, true), Bytes{0x80});
  EXPECT_EQ(Send({0}, true), Bytes{0x00});
}

// The register falls silent, or restarts, at the frame chosen; it answers again after the outage.
TEST_F(Model, OutagesAtTheChosenFrame) {
  using K = TRegisterModel::TOutage::TKind;
  const Bytes sanction{0x01, 0x0F, 0xEF};
  const Bytes linkOn{0x02, 0x12, 0x02, 0xE9};
  struct Case {
    K Kind;
    Bytes SecondEcho;  // the echo of the frame the outage strikes
    int Sanctions;     // taken of the two sent
    std::uint8_t LinkMode;
  } cases[] = {
      {K::SilentAfter, {0xEF}, 2, 2},
      {K::SilentBefore, {}, 1, 2},
      {K::Restart, {0xEF}, 2, 0},
  };
  for (const Case& c : cases) {
    TRegisterModel r(clock);
    // The outage strikes the third frame (linkOn, sanction, sanction) for 1000 ms: SilentAfter
    // does the work and echoes, SilentBefore drops both, and Restart echoes but clears the link
    // mode.
    r.Outages = {{c.Kind, 3, 1000}};
    Bytes answer;
    const auto send = [&](const Bytes& frame) {
      answer.clear();
      r.Hear(0, true, answer);
      // While the outage lasts the address byte gets no answer, so the frame is not sent.
      if (answer.empty()) return answer;
      answer.clear();
      for (std::uint8_t b : frame) r.Hear(b, false, answer);
      return answer;
    };
    EXPECT_EQ(send(linkOn), Bytes{0xE9});
    EXPECT_EQ(send(sanction), Bytes{0xEF});
    EXPECT_EQ(send(sanction), c.SecondEcho);
    EXPECT_EQ(send(sanction), Bytes{}) << "silent while the outage lasts";
    EXPECT_EQ(r.Sanctions, c.Sanctions);
    EXPECT_EQ(r.LinkMode, c.LinkMode);
    clock.Advance(1000);
    EXPECT_EQ(send(sanction), Bytes{0xEF}) << "back after it";
  }
}

}  // namespace
