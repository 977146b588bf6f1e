/*
 * Drives the driver's network search and register selection against an emulated register on an
 * emulated line, in virtual time. Each test opens the port through the fixture first. It then sets
 * how the register answers: its number, silence, busy replies, a refusal or a foreign answer. It
 * checks the return value, the chosen number, how many address bytes the register saw, the parity
 * the line is left in and the trace lines. Further tests time WaitInput and WaitSelectable, check
 * that closing acts only once, and check that a closed port fails without hanging.
 */
#include "testsupport/EmulatorFixture.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

struct Link : TEmulatorFixture, ::testing::Test {
  Link() { OpenPort(); }
  // Reads the port's current parity: Mark after a refusal, which keeps the line in address mode,
  // and Space after a selection.
  TParity Parity() {
    TLineSettings s;
    ctx.Port->GetLine(s);
    return s.Parity;
  }
};

TEST_F(Link, SearchProbesEveryNumberAndSelectsTheOneThatAnswers) {
  reg.NetworkNumber = 5;
  EXPECT_EQ(drv.SelectRegister(), 1);
  EXPECT_EQ(drv.NetworkNumber, 5);
  EXPECT_EQ(Texts(), (Lines{A("Поиск кассы..."), A("Найдена касса с номером 5")}));
  // Fifteen silent numbers three times each, 5 once, then the address phase proper.
  EXPECT_EQ(reg.AddressBytes, 15 * 3 + 1 + 1);
  EXPECT_EQ(Parity(), TParity::Space);
  // The silent probes cost their 50 ms time-outs, in virtual time.
  EXPECT_GE(Now(), 45u * 50u);
}

TEST_F(Link, SearchKeepsTheHighestNumberOnASharedLine) {
  TRegisterModel seven{clock};
  seven.NetworkNumber = 7;
  reg.NetworkNumber = 2;
  // A second register numbered 7 shares the line. Both answer during the search, each gets a trace
  // line, and the higher number is kept.
  line.Attach(seven);
  EXPECT_EQ(drv.SelectRegister(), 1);
  EXPECT_EQ(drv.NetworkNumber, 7);
  EXPECT_EQ(Texts(), (Lines{A("Поиск кассы..."), A("Найдена касса с номером 2"), A("Найдена касса с номером 7")}));
}

TEST_F(Link, SearchWithNobodyOnTheLineFails) {
  reg.Silent = true;
  EXPECT_EQ(drv.SelectRegister(), -1);
  // 255 marks that no number was found.
  EXPECT_EQ(drv.NetworkNumber, 255);
  EXPECT_EQ(Texts(), Lines{A("Поиск кассы...")});
}

TEST_F(Link, BusyAnswers) {
  drv.NetworkNumber = 0;
  reg.BusyAnswers = 49;
  // SelectRegister returns 1 once the register is ready, and -1 when it stays busy through fifty
  // address exchanges. The second call's count rises from 50 to 100, so that call used fifty more.
  EXPECT_EQ(drv.SelectRegister(), 1) << "ready on the fiftieth address exchange";
  EXPECT_EQ(reg.AddressBytes, 50);
  reg.BusyAnswers = 50;
  EXPECT_EQ(drv.SelectRegister(), -1);
  EXPECT_EQ(reg.AddressBytes, 100);
  EXPECT_TRUE(Texts().empty()) << "busy to the end writes no line";
}

TEST_F(Link, RefusalKeepsTheLineInAddressMode) {
  drv.NetworkNumber = 0;
  reg.Refuse = true;
  // A refusal returns 0, which is neither success (1) nor failure (-1), and the parity stays Mark.
  EXPECT_EQ(drv.SelectRegister(), 0);
  EXPECT_EQ(Parity(), TParity::Mark);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(Link, SilenceAndTheWrongRegister) {
  drv.NetworkNumber = 3;
  reg.NetworkNumber = 3;
  reg.Silent = true;
  EXPECT_EQ(drv.SelectRegister(), -1);
  reg.Silent = false;
  // The foreign answer 0x47 appears in decimal in the trace, as "3<>71".
  reg.ForeignAnswer = 0x47;
  EXPECT_EQ(drv.SelectRegister(), -1);
  EXPECT_EQ(Texts(), (Lines{A("ERROR Касса не ответила на сетевой номер 3"), A("ERROR Ответила не та касса 3<>71")}));
}

TEST_F(Link, WaitInputWaitsItsTimeOutOnTheClockAndReportsTheLastCount) {
  const std::uint64_t start = Now();
  // With nothing on the line, the 5000 ms wait runs one or two ticks past its limit.
  EXPECT_EQ(drv.WaitInput(1, 5000), 0u);
  EXPECT_GT(Now() - start, 5000u);
  EXPECT_LE(Now() - start, 5002u);
  // The address answer comes after two byte times and the reaction time: about 3.3 ms.
  const std::uint8_t address = 0;
  // The address byte goes out with Mark parity and the frame below with Space.
  drv.SetParity(TParity::Mark);
  ctx.Port->Write(&address, 1);
  const std::uint64_t sent = Now();
  EXPECT_EQ(drv.WaitInput(1, 50), 1u);
  EXPECT_GE(Now() - sent, 3u);
  EXPECT_LE(Now() - sent, 4u);
  // More bytes than asked for are reported as they are.
  const std::uint8_t frame[] = {0x01, 0x0E, 0xF0};
  drv.SetParity(TParity::Space);
  ctx.Port->Write(frame, sizeof frame);
  EXPECT_EQ(drv.WaitInput(5, 200), 5u);  // the answer byte, echo, M, state, check
}

TEST_F(Link, WaitSelectable) {
  drv.NetworkNumber = 0;
  reg.BusyAnswers = 120;  // two address phases of fifty busy answers, then ready
  EXPECT_TRUE(drv.WaitSelectable(5000));
  // 120 busy answers plus one ready answer make 121 address bytes.
  EXPECT_EQ(reg.AddressBytes, 121);
  reg.Silent = true;
  const std::uint64_t start = Now();
  // With a silent register, the wait fails a little after its 300 ms.
  EXPECT_FALSE(drv.WaitSelectable(300));
  EXPECT_GT(Now() - start, 300u);
  EXPECT_LT(Now() - start, 400u);
}

TEST_F(Link, CloseDeviceClosesOnceAndOnlyWhenOpen) {
  drv.Connected = true;
  drv.CloseDevice();
  EXPECT_FALSE(ctx.Port);
  EXPECT_FALSE(line.IsOpen());
  EXPECT_FALSE(drv.Connected);
  // A second close on an already closed device adds no trace line.
  drv.CloseDevice();
  EXPECT_EQ(Texts(), Lines{A("Закрытие устройства \\\\.\\COM1")});
}

TEST_F(Link, ClosedPortFailsWithinTheTimeOuts) {
  drv.CloseDevice();
  drv.NetworkNumber = 0;
  const std::uint64_t start = Now();
  EXPECT_EQ(drv.SelectRegister(), -1);
  // Even on a closed port, the selection waits at least one 50 ms time-out before failing, and an
  // exchange fails too.
  EXPECT_GE(Now() - start, 50u);
  EXPECT_FALSE(drv.Exchange(Command(cmd::GetKKMStatus), {}));
}

}  // namespace
