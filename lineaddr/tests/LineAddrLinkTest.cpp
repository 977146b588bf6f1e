// lineaddr's serial routines against the emulated register: frames byte for byte with their
// ninth bit, station selection, the search over 0..15, and replies that must not be believed.
#include "LineAddrFixture.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the fixture with gtest so TEST_F bodies reach its link, reg, line, clock, opened and
// AddressesSent directly.
struct Link : TLineAddrFixture, ::testing::Test {};

// Both frames pin LineCheckByte to fixed results, so any change in how the check byte is formed
// fails here.
TEST(LineCheckByte, KnownFrames) {
  const Bytes status = {0x01, 0x0E};
  EXPECT_EQ(LineCheckByte(status.data(), status.size()), 0xF0);
  const Bytes clockReply = {0x07, 0x30, 0x15, 0x10, 0x03, 0x14, 0x12, 0x09};
  EXPECT_EQ(LineCheckByte(clockReply.data(), clockReply.size()), 0x71);
}

// 0, 100 and -1 are refused before anything reaches the system. 1, 8, 9, 12 and 99 each open, but
// only one port may be open, so each is closed before the next.
TEST_F(Link, EveryPortOfTheDialogOpens) {
  for (int number : {0, 100, -1}) EXPECT_FALSE(link.OpenPort(number)) << number;
  EXPECT_TRUE(opened.empty()) << "a refused number never reaches the system";
  for (int number : {1, 8, 9, 12, 99}) {
    ASSERT_TRUE(link.OpenPort(number)) << number;
    EXPECT_FALSE(link.OpenPort(number)) << "one port at a time";
    EXPECT_TRUE(link.ClosePort());
    EXPECT_FALSE(link.IsOpen());
  }
  // opened records, in order, every number that reached the system.
  EXPECT_EQ(opened, (std::vector<int>{1, 8, 9, 12, 99}));
  EXPECT_FALSE(link.ClosePort()) << "nothing to close";
}

// With network number 0, the search stops at station 0 at once.
TEST_F(Link, ReadAndWriteFramesOnTheWire) {
  reg.SetNetworkNumber(0);
  ASSERT_TRUE(link.OpenPort(1));
  ASSERT_TRUE(link.FindRegister());
  EXPECT_EQ(link.Station, 0);
  // from marks the end of the search traffic so that only the three frames below are compared.
  const std::size_t from = line.Sent.size();
  std::uint8_t value = 0xEE;
  // value keeps 0xEE unless the read succeeds; the emulated register holds its network number 0 at
  // 0x0133.
  ASSERT_TRUE(link.ReadRPZUByte(0x0133, value));
  EXPECT_EQ(value, 0x00);
  ASSERT_TRUE(link.WriteRPZUByte(0x0133, 0x03));
  ASSERT_TRUE(link.WriteRPZUByte(0x0134, 0xFC));

  // Station byte with mark, then the frame with space: read, then the two writes.
  struct TByte {
    std::uint8_t Byte;
    bool Mark;
  };
  const std::vector<TByte> expected = {
      {0x00, true}, {0x04, false}, {0x16, false}, {0x33, false}, {0x01, false}, {0x01, false}, {0xB0, false},
      {0x00, true}, {0x05, false}, {0x17, false}, {0x33, false}, {0x01, false}, {0x01, false}, {0x03, false}, {0xAB, false},
      {0x00, true}, {0x05, false}, {0x17, false}, {0x34, false}, {0x01, false}, {0x01, false}, {0xFC, false}, {0xB1, false},
  };
  // The count is checked first so that the loop below never indexes past the sent bytes.
  ASSERT_EQ(line.Sent.size() - from, expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(line.Sent[from + i].Byte, expected[i].Byte) << "byte " << i;
    EXPECT_EQ(line.Sent[from + i].Mark, expected[i].Mark) << "ninth bit of byte " << i;
  }
  // Both writes reached the emulated register's memory, not only the wire.
  EXPECT_EQ(reg.Eeprom[0x0133], 0x03);
  EXPECT_EQ(reg.Eeprom[0x0134], 0xFC);
  // FramesOf counts the frames heard per given byte: one read gives 1 and two writes give 2.
  EXPECT_EQ(reg.FramesOf(0x16), 1);
  EXPECT_EQ(reg.FramesOf(0x17), 2);
}

// Expected is SelectStation's result: 1 selected, 0 refused, -1 failed. AddressBytes is how many
// address bytes went out.
struct TSelectCase {
  const char* Name;
  int Busy;
  bool Refuse;
  int Foreign;  // answer byte instead of the register's own, or -1
  bool Silent;
  int Expected;
  int AddressBytes;
};

// Busy answers are retried up to fifty times: 49 busy answers still end selected after 50 bytes,
// while 50 fail. A refusal or answer not matching station 4, or silence, fails after a single
// byte.
TEST(LinkSelect, SelectStationOutcomes) {
  const TSelectCase cases[] = {
      {"ready at once", 0, false, -1, false, 1, 1},
      {"busy 49 times, free on the 50th", 49, false, -1, false, 1, 50},
      {"busy 50 times", 50, false, -1, false, -1, 50},
      {"refused", 0, true, -1, false, 0, 1},
      {"refusal from another number", 0, false, 0x85, false, -1, 1},
      {"another station's number", 0, false, 0x07, false, -1, 1},
      {"silent", 0, false, -1, true, -1, 1},
  };
  for (const TSelectCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh fixture per case keeps sent bytes, clock and counters from carrying over.
    TLineAddrFixture f;
    f.reg.SetNetworkNumber(4);
    f.reg.BusyAnswers = c.Busy;
    f.reg.Refuse = c.Refuse;
    f.reg.ForeignAnswer = c.Foreign;
    f.reg.Silent = c.Silent;
    ASSERT_TRUE(f.link.OpenPort(1));
    // Setting Station directly skips the search.
    f.link.Station = 4;
    const std::uint64_t start = f.clock.TickMs();
    EXPECT_EQ(f.link.SelectStation(), c.Expected);
    EXPECT_EQ(f.AddressesSent(), Bytes(static_cast<std::size_t>(c.AddressBytes), 4));
    // Fifty tries, each waiting 50 ms at most for the answer.
    EXPECT_LE(f.clock.TickMs() - start, 50u * (TLineAddrLink::kAddressAnswerMs + 2));
  }
}

// Station numbers are tried upward from 0, so number 5 is reached on the sixth selection.
TEST_F(Link, SearchStopsAtTheFirstStationThatSelects) {
  reg.SetNetworkNumber(5);
  ASSERT_TRUE(link.OpenPort(1));
  ASSERT_TRUE(link.FindRegister());
  EXPECT_EQ(link.Station, 5);
  EXPECT_EQ(AddressesSent(), (Bytes{0, 1, 2, 3, 4, 5})) << "found on the sixth selection";

  // Two registers: the lower number is the one found (the driver would keep the higher).
  TLineAddrFixture f;
  f.reg.SetNetworkNumber(7);
  // The second register shares f.clock, so both see the same waits.
  TRegisterModel second(f.clock);
  second.SetNetworkNumber(2);
  f.line.Attach(second);
  ASSERT_TRUE(f.link.OpenPort(1));
  ASSERT_TRUE(f.link.FindRegister());
  // Number 2 selects before 7 is ever tried.
  EXPECT_EQ(f.link.Station, 2);
}

TEST_F(Link, NoRegisterOnTheLine) {
  reg.Silent = true;
  ASSERT_TRUE(link.OpenPort(1));
  const std::uint64_t start = clock.TickMs();
  EXPECT_FALSE(link.FindRegister());
  // Numbers 0..15 each get one try, and silence is not retried, so 16 bytes go out within 16
  // answer waits.
  EXPECT_EQ(AddressesSent().size(), 16u) << "one try for each silent number";
  EXPECT_LE(clock.TickMs() - start, 16u * (TLineAddrLink::kAddressAnswerMs + 2));
}

// With no open port, nothing is sent and value is left untouched.
TEST_F(Link, RoutinesNeedAnOpenPort) {
  std::uint8_t value = 0x5A;
  EXPECT_FALSE(link.ReadRPZUByte(0x0133, value));
  EXPECT_EQ(value, 0x5A);
  EXPECT_FALSE(link.WriteRPZUByte(0x0133, 1));
  EXPECT_EQ(link.SelectStation(), -1);
  EXPECT_FALSE(link.InputReady(1, 100));
  EXPECT_TRUE(line.Sent.empty());
}

struct TReplyFault {
  const char* Name;
  TFaultKind Kind;
  // Value parameterises the fault, such as the length byte to send.
  int Value;
};

// A reply the register spoils on every one of the five attempts is never taken for the value;
// spoilt on the first four only, the fifth attempt reads it.
TEST(LinkRead, SpoiltRepliesAreNotBelieved) {
  const TReplyFault faults[] = {
      {"wrong check byte", TFaultKind::BadChecksum, 0},
      {"silent after the length byte", TFaultKind::ShortReply, 2},
      {"no reply after the echo", TFaultKind::NoReply, 0},
      {"no echo", TFaultKind::NoEcho, 0},
      {"wrong echo", TFaultKind::WrongEcho, 0},
      {"garbage: length byte 2 with two data bytes", TFaultKind::LengthByte, 2},
      {"garbage: length byte 0", TFaultKind::LengthByte, 0},
  };
  for (const TReplyFault& fault : faults) {
    // kAttempts is five, so spoiling 5 replies leaves no good attempt while spoiling 4 leaves the
    // last one clean.
    for (int spoilt : {5, 4}) {
      SCOPED_TRACE(std::string(fault.Name) + ", spoilt " + std::to_string(spoilt) + " times");
      TLineAddrFixture f;
      f.reg.SetNetworkNumber(6);
      // The fault spoils frames 0x16 from the 1st heard for spoilt frames in a row.
      f.reg.Faults = {{0x16, 1, spoilt, fault.Kind, fault.Value}};
      ASSERT_TRUE(f.link.OpenPort(1));
      f.link.Station = 6;
      std::uint8_t value = 0xEE;
      const std::uint64_t start = f.clock.TickMs();
      const bool ok = f.link.ReadRPZUByte(0x0133, value);
      EXPECT_EQ(ok, spoilt < TLineAddrLink::kAttempts);
      // A good read returns network number 6; a failed one leaves value unchanged.
      EXPECT_EQ(value, ok ? 6 : 0xEE);
      EXPECT_EQ(f.reg.FramesOf(0x16), TLineAddrLink::kAttempts) << "a spoilt reply still counts as a frame heard";
      // Five attempts, each a selection, the 300 ms echo wait and the 300 ms reply wait at most.
      EXPECT_LE(f.clock.TickMs() - start, 5u * (TLineAddrLink::kAckMs + TLineAddrLink::kReplyMs + 20));
    }
  }
}

TEST_F(Link, WriteNeedsTheEcho) {
  reg.Faults = {{0x17, 1, 5, TFaultKind::NoEcho, 0}};
  ASSERT_TRUE(link.OpenPort(1));
  EXPECT_FALSE(link.WriteRPZUByte(0x0133, 9));
  EXPECT_EQ(reg.Eeprom[0x0133], 9) << "the register stored it; only its echo was lost";
  // The first write used frames 1..5. Frames 6..9 get a wrong echo, frame 10 succeeds, so ten are
  // heard.
  reg.Faults = {{0x17, 6, 4, TFaultKind::WrongEcho, 0}};
  EXPECT_TRUE(link.WriteRPZUByte(0x0133, 10)) << "echo right on the fifth attempt";
  EXPECT_EQ(reg.FramesOf(0x17), 10);
}

}  // namespace
