// The window's read and write commands on the emulated register: what the spin box, the status
// line and the warning boxes show, in which order, and that the port is closed before a box.
#include "LineAddrFixture.h"
#include "lineaddr/LineAddrForm.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using lineaddr::TMainForm;
using Strings = std::vector<std::string>;

// Records what the form shows, in UTF-8 so that failures read plainly.
struct TRecordingView : lineaddr::IMainView {
  const TLineAddrLink* Link = nullptr;
  Strings Events;
  void Warning(const std::string& text) override {
    Events.push_back("box " + cp::Win1251ToUtf8(text) + (Link->IsOpen() ? " (port open)" : ""));
  }
  void Refresh() override { Events.push_back("refresh"); }
  void ShowPortDialog() override { Events.push_back("port dialog"); }
  void CloseMain() override { Events.push_back("close"); }
};

struct TFormFixture : TLineAddrFixture {
  TRecordingView view;
  TMainForm form{link, view};
  TFormFixture() { view.Link = &link; }
};

struct Form : TFormFixture, ::testing::Test {};

const std::string kUnavailable = "box Выбранный COM-порт недоступен";
const std::string kNoLink = "box Нет связи с ККМ";
const std::string kReminder = "box Запись завершена. Необходимо перестартовать ККМ.";

TEST(FormPorts, APortOutsideTheDialogIsUnavailable) {
  for (int port : {0, 100}) {
    for (bool write : {false, true}) {
      SCOPED_TRACE("COM" + std::to_string(port) + (write ? " write" : " read"));
      TFormFixture f;
      f.form.ComNumber = port;
      f.form.NetNumber = 7;
      EXPECT_FALSE(write ? f.form.tbWriteClick() : f.form.tbReadClick());
      EXPECT_EQ(f.view.Events, Strings{kUnavailable});
      EXPECT_TRUE(f.opened.empty());
      EXPECT_TRUE(f.line.Sent.empty());
      EXPECT_EQ(f.form.NetNumber, 7);
      EXPECT_EQ(f.form.Status, "");
    }
  }
}

// USB adapters come as COM10 and above: every port the dialog offers reaches the register.
TEST(FormPorts, EveryPortTheDialogOffersReadsAndWrites) {
  for (int port : {9, 12, 99}) {
    SCOPED_TRACE("COM" + std::to_string(port));
    TFormFixture f;
    f.reg.SetNetworkNumber(5);
    f.form.ComNumber = port;
    ASSERT_TRUE(f.form.tbReadClick());
    EXPECT_EQ(f.form.NetNumber, 5);
    f.form.NetNumber = 3;
    ASSERT_TRUE(f.form.tbWriteClick());
    EXPECT_EQ(f.reg.Eeprom[lineaddr::kNetNumberAddress], 3);
    EXPECT_EQ(f.opened, (std::vector<int>{port, port}));
  }
}

TEST_F(Form, ReadFindsRegisterFiveOnTheSixthSelection) {
  reg.SetNetworkNumber(5);
  form.ComNumber = 8;
  ASSERT_TRUE(form.tbReadClick());
  EXPECT_EQ(form.NetNumber, 5);
  EXPECT_EQ(form.Status, lineaddr::ReadDone());
  EXPECT_EQ(view.Events, Strings{"refresh"});
  EXPECT_EQ(opened, std::vector<int>{8});
  EXPECT_FALSE(link.IsOpen());
  // Stations 0 to 5, then station 5 again for the read itself.
  EXPECT_EQ(AddressesSent(), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 5}));
}

TEST_F(Form, WriteThreeThenTheRegisterAnswersThreeAfterItsRestart) {
  reg.SetNetworkNumber(5);
  form.NetNumber = 3;
  ASSERT_TRUE(form.tbWriteClick());
  EXPECT_EQ(reg.Eeprom[0x0133], 0x03);
  EXPECT_EQ(reg.Eeprom[0x0134], 0xFC);
  EXPECT_EQ(form.Status, lineaddr::WriteDone());
  EXPECT_EQ(view.Events, (Strings{"refresh", kReminder})) << "status first, then the reminder with the port closed";
  EXPECT_EQ(reg.FramesOf(0x17), 2);
  EXPECT_EQ(reg.FramesOf(0x16), 2) << "both bytes read back";

  // Until it is restarted the register still answers to 5, and reads 3 from its EEPROM.
  view.Events.clear();
  form.NetNumber = 1;
  ASSERT_TRUE(form.tbReadClick());
  EXPECT_EQ(form.NetNumber, 3);
  EXPECT_EQ(reg.NetworkNumber, 5);

  reg.Restart();
  EXPECT_EQ(reg.NetworkNumber, 3);
  const std::size_t from = line.Sent.size();
  form.NetNumber = 1;
  ASSERT_TRUE(form.tbReadClick());
  EXPECT_EQ(form.NetNumber, 3);
  EXPECT_EQ(AddressesSent(from), (std::vector<std::uint8_t>{0, 1, 2, 3, 3}));
}

TEST_F(Form, WrittenNumberIsHeldToTheSpinBoxRange) {
  for (const auto& [typed, stored] : {std::pair<int, int>{20, 15}, {-3, 0}}) {
    form.NetNumber = typed;
    ASSERT_TRUE(form.tbWriteClick());
    EXPECT_EQ(form.NetNumber, stored);
    EXPECT_EQ(reg.Eeprom[0x0133], stored);
    EXPECT_EQ(reg.Eeprom[0x0134], 0xFF - stored);
  }
}

TEST_F(Form, BusyFortyNineTimesIsFoundFiftyIsNot) {
  reg.SetNetworkNumber(4);
  reg.BusyAnswers = 49;
  ASSERT_TRUE(form.tbReadClick());
  EXPECT_EQ(form.NetNumber, 4);

  TFormFixture f;
  f.reg.SetNetworkNumber(4);
  f.reg.BusyAnswers = 50;
  f.form.NetNumber = 9;
  EXPECT_FALSE(f.form.tbReadClick());
  EXPECT_EQ(f.view.Events, Strings{kNoLink});
  EXPECT_EQ(f.form.NetNumber, 9);
  EXPECT_FALSE(f.link.IsOpen());
}

TEST_F(Form, WrongStationNumberCountsAsNotFound) {
  // Register 2 answers its address with number 3 in the low bits; register 9 answers rightly.
  reg.SetNetworkNumber(2);
  reg.ForeignAnswer = 0x03;
  form.NetNumber = 1;
  EXPECT_FALSE(form.tbReadClick());
  EXPECT_EQ(view.Events, Strings{kNoLink});
  EXPECT_EQ(form.NetNumber, 1);

  TRegisterModel other(clock);
  other.SetNetworkNumber(9);
  line.Attach(other);
  view.Events.clear();
  ASSERT_TRUE(form.tbReadClick());
  EXPECT_EQ(form.NetNumber, 9);
  EXPECT_EQ(reg.FramesOf(0x16), 0);
}

struct TBadReply {
  const char* Name;
  TFaultKind Kind;
  int Value;
};

// A register that answers garbage, goes silent in the middle of its reply or spoils the check
// byte on every attempt: the box, the port closed, the spin box and status as they were, and
// no more time than five attempts of selection, 300 ms echo wait and 300 ms reply wait.
TEST(FormBadInput, ReadAndWriteVerificationFailCleanly) {
  const TBadReply replies[] = {
      {"garbage", TFaultKind::LengthByte, 2},
      {"silent mid-reply", TFaultKind::ShortReply, 2},
      {"wrong check byte", TFaultKind::BadChecksum, 0},
  };
  // Sixteen stations at 50 ms at most, two writes and five read-back attempts at 620 ms at most.
  constexpr std::uint64_t kBoundMs =
      16 * 60 + (2 + TLineAddrLink::kAttempts) * (TLineAddrLink::kAckMs + TLineAddrLink::kReplyMs + 20);
  for (const TBadReply& bad : replies) {
    for (bool write : {false, true}) {
      SCOPED_TRACE(std::string(bad.Name) + (write ? ", write" : ", read"));
      TFormFixture f;
      f.reg.SetNetworkNumber(6);
      f.reg.Faults = {{0x16, 1, 100, bad.Kind, bad.Value}};
      f.form.NetNumber = write ? 2 : 11;
      f.form.Status = "-";
      const std::uint64_t start = f.clock.TickMs();
      EXPECT_FALSE(write ? f.form.tbWriteClick() : f.form.tbReadClick());
      EXPECT_LE(f.clock.TickMs() - start, kBoundMs);
      EXPECT_EQ(f.view.Events, Strings{kNoLink});
      EXPECT_FALSE(f.link.IsOpen());
      EXPECT_EQ(f.form.NetNumber, write ? 2 : 11);
      EXPECT_EQ(f.form.Status, "-");
      EXPECT_EQ(f.reg.FramesOf(0x16), TLineAddrLink::kAttempts) << "only the first read-back is tried";
    }
  }
}

TEST_F(Form, ComplementThatIsNotKeptFailsTheWrite) {
  reg.SetNetworkNumber(0);
  // An EEPROM cell that takes the number but loses its complement, and echoes both writes.
  reg.SetHandler(0x17, [](TRegisterModel& r, const std::vector<std::uint8_t>& p) {
    if (p.size() == 4 && p[0] == 0x33) r.Eeprom[0x0133] = p[3];
    return TCommandOutcome{};
  });
  form.NetNumber = 3;
  EXPECT_FALSE(form.tbWriteClick());
  EXPECT_EQ(view.Events, Strings{kNoLink});
  EXPECT_EQ(form.Status, "");
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(reg.FramesOf(0x16), 2) << "number and complement read back";
}

TEST_F(Form, WriteFailsWhenEitherByteIsNotEchoed) {
  for (int first : {1, 2}) {
    SCOPED_TRACE(first == 1 ? "number" : "complement");
    TFormFixture f;
    f.reg.Faults = {{0x17, first, TLineAddrLink::kAttempts, TFaultKind::NoEcho, 0}};
    f.form.NetNumber = 3;
    EXPECT_FALSE(f.form.tbWriteClick());
    EXPECT_EQ(f.view.Events, Strings{kNoLink});
    EXPECT_FALSE(f.link.IsOpen());
    EXPECT_EQ(f.reg.FramesOf(0x17), first - 1 + TLineAddrLink::kAttempts);
  }
}

TEST_F(Form, ConnectAndExitButtonsLeaveThePortAlone) {
  form.Click(lineaddr::TToolButton::Connect);
  form.Click(lineaddr::TToolButton::Exit);
  EXPECT_EQ(view.Events, (Strings{"port dialog", "close"}));
  EXPECT_TRUE(opened.empty());
  reg.SetNetworkNumber(3);
  form.Click(lineaddr::TToolButton::Read);
  EXPECT_EQ(form.NetNumber, 3);
}

TEST_F(Form, DestroyClosesThePort) {
  ASSERT_TRUE(link.OpenPort(1));
  form.FormDestroy();
  EXPECT_FALSE(link.IsOpen());
  EXPECT_FALSE(line.IsOpen());
}

}  // namespace
