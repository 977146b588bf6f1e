#include "emulator/EmulatedLine.h"

#include <gtest/gtest.h>

namespace {

struct Line : ::testing::Test {
  TVirtualClock clock;
  TEmulatedLine line{clock};
  TRegisterModel reg{clock};
  std::unique_ptr<ISerialPort> port;
  Line() {
    line.Attach(reg);
    std::string e;
    port = line.Open(e);
  }
  ~Line() override { port.reset(); }
  void Address() {
    TLineSettings s;
    s.Parity = TParity::Mark;
    port->SetLine(s);
    const std::uint8_t zero = 0;
    port->Write(&zero, 1);
  }
};

TEST_F(Line, BytesArriveAtTheLinePace) {
  reg.ReactionUs = 5000;
  Address();
  EXPECT_EQ(port->InputCount(), 0u);
  // Address byte out (1.15 ms), 5 ms reaction, answer byte in (1.15 ms): 7.3 ms.
  EXPECT_EQ(port->WaitInput(1, 100), 1u);
  EXPECT_EQ(clock.TickMs(), 8u);
  std::uint8_t b = 0xAA;
  EXPECT_EQ(port->Read(&b, 1), 1u);
  EXPECT_EQ(b, 0);
  const std::uint64_t before = clock.TickMs();
  EXPECT_EQ(port->WaitInput(1, 5000), 0u);
  EXPECT_EQ(clock.TickMs() - before, 5000u) << "nothing comes: the whole time-out passes";
}

// The line loses, adds or garbles the bytes chosen, in either direction.
TEST_F(Line, FaultsOfTheLineHitTheChosenBytes) {
  using K = TEmulatedLine::TLineFault::TKind;
  struct Case {
    TEmulatedLine::TLineFault Fault;
    std::vector<std::uint8_t> Answer;  // to the address byte 0
  } cases[] = {
      {{K::Lose, true, 0}, {}},
      {{K::Garble, true, 0, 0x01}, {}},  // the address of another register
      {{K::Add, true, 0, 0x00}, {0x00, 0x00}},
      {{K::Lose, false, 0}, {}},
      {{K::Garble, false, 0, 0x40}, {0x40}},
      {{K::Add, false, 0, 0x77}, {0x00, 0x77}},
  };
  for (const Case& c : cases) {
    port->Purge(true);
    line.BytesToRegister = line.BytesToComputer = 0;
    line.LineFaults = {c.Fault};
    Address();
    port->WaitInput(2, 50);
    std::vector<std::uint8_t> got(port->InputCount());
    port->Read(got.data(), got.size());
    EXPECT_EQ(got, c.Answer) << static_cast<int>(c.Fault.Kind) << " " << c.Fault.ToRegister;
  }
}

TEST_F(Line, PurgeDropsWhatArrivedButNotWhatIsStillOnTheWire) {
  reg.SetState(1);
  Address();
  port->WaitInput(1, 100);
  std::uint8_t b;
  port->Read(&b, 1);
  TLineSettings s;
  s.Parity = TParity::Space;
  port->SetLine(s);
  const std::uint8_t frame[] = {0x01, 0x0E, 0xF0};
  port->Write(frame, 3);
  port->WaitInput(3, 200);  // echo, length, state: the rest of the 19 data bytes still travel
  port->Purge(true);
  EXPECT_EQ(port->InputCount(), 0u);
  // 22 bytes in all (echo, length, 19 data bytes, check); the purge took the first three or four.
  const std::uint32_t later = port->WaitInput(22, 200);
  EXPECT_GE(later, 18u);
  EXPECT_LE(later, 19u);
}

TEST_F(Line, OneOpenerAtATime) {
  std::string error;
  EXPECT_FALSE(line.Open(error));
  EXPECT_FALSE(error.empty());
  port->Close();
  EXPECT_TRUE(line.Open(error));
}

TEST_F(Line, NinthBitFollowsTheParity) {
  const struct {
    TParity Parity;
    std::uint8_t Byte;
    bool Mark;
  } cases[] = {{TParity::Mark, 0x00, true},  {TParity::Space, 0xFF, false}, {TParity::Even, 0x01, true},
               {TParity::Even, 0x03, false}, {TParity::Odd, 0x01, false},   {TParity::None, 0x00, false}};
  for (const auto& c : cases) {
    TLineSettings s;
    s.Parity = c.Parity;
    port->SetLine(s);
    port->Write(&c.Byte, 1);
    EXPECT_EQ(line.Sent.back().Mark, c.Mark) << int(c.Parity) << " " << int(c.Byte);
  }
}

}  // namespace
