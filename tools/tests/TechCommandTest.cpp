// The technician's command against the emulated register: it reports what the receipt-online
// object reports for the same register, and a failure ends it with the driver's code and text.
#include "tools/TechCommand.h"

#include "addin/tests/DeviceFixture.h"
#include "fiscal/tests/FiscalFixture.h"
#include "driver/MemoryMap.h"
#include "receipt/CashRegister.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The value after "key": in the command's JSON (a number, a Boolean or a string without escapes).
std::string JsonValue(const std::string& json, const std::string& key) {
  // The key is sought with its quotes, the colon and exactly one space, so "ok" cannot match
  // inside another key such as "lock"; only the first occurrence counts, and output with other
  // spacing would not be found.
  const std::string at = "\"" + key + "\": ";
  const std::size_t p = json.find(at);
  // A missing key gives a marker text rather than an empty string, so a test can tell an absent
  // field from an empty value; the failure cases expect "(no serial)" to show that a later step
  // never ran.
  if (p == std::string::npos) return "(no " + key + ")";
  std::size_t b = p + at.size(), e = b;
  // A quoted value ends at the next quote, so an escaped quote would cut it short; with no closing
  // quote, find returns npos and substr takes the rest of the text.
  if (json[b] == '"') return json.substr(b + 1, json.find('"', b + 1) - b - 1);
  while (e < json.size() && json[e] != ',' && json[e] != '}' && json[e] != '\n') ++e;
  // An unquoted value runs up to a comma, a closing brace or a line end, so "cash": 245.63
  // followed by a comma gives "245.63".
  return json.substr(b, e - b);
}

// The helper runs the technician's command on the fixture's `ctx`, whose port, register and line
// the tests then inspect, and whose object `obj` is called on the same register to compare
// answers.
struct Tech : PelarcomDevice {
  // A parse failure is only an expectation, so the run still goes ahead with whatever steps were
  // read; `net` at -1 leaves the network number unset, and
  // ShowsProgressWhileSearchingAndReadingPurchases checks that the command then searches the line.
  tech::TOutcome Run(const std::vector<std::string>& words, bool json = true, int net = -1) {
    std::vector<tech::TStep> steps;
    std::string error;
    EXPECT_TRUE(tech::ParseSteps(words, steps, error)) << error;
    tech::TRunOptions o;
    // The number reaches only ctx.PortOpener, and every opener in these tests ignores it.
    o.ComNumber = 1;
    o.NetworkNumber = net;
    o.Json = json;
    // Progress lines pile up in `progress` across runs until a test clears them itself.
    o.Progress = [this](const std::string& line) { progress.push_back(line); };
    return tech::Run(ctx, o, steps);
  }
  std::vector<std::string> progress;
};

TEST_F(Tech, ReportsWhatTheReceiptOnlineObjectReports) {
  reg->SetSerial(87654321);
  reg->SetShift(41);
  reg->SetReceiptNumber(7);
  reg->ClockBytes = {0x07, 0x05, 0x09, 0x03, 0x28, 0x02, 0x24};  // 2024-02-28 09:05:07
  TJournalEntry entry;
  entry.Credit = true;
  entry.Cashier = 4;
  entry.Section = 2;
  // The negative discount comes back unchanged as "скидка -5" in the text line below.
  entry.Disc = -5;
  // 15050 cents is expected back as the sum "150.50" from both the command and the object's
  // GetSlotEJ.
  entry.Cents = 15050;
  entry.Hour = 0x13;
  entry.Minute = 0x42;
  // Slot 3 is the one the words "slot", "3" ask for.
  reg->WriteSlot(3, entry);
  // 24563 cents must come out of the command's "cash" as "245.63".
  reg->SetCashCents(24563);

  // "slot" takes the next word as its number, so these six words make five steps.
  const tech::TOutcome r = Run({"serial", "counters", "clock", "slot", "3", "cash"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(JsonValue(r.Out, "ok"), "true");
  EXPECT_EQ(JsonValue(r.Out, "cash"), "245.63");

  // The shift and receipt properties are read right after TakePort and compared with the command's
  // counters for the same register.
  ASSERT_EQ(Call(pelarcom::mTakePort).i, 1);
  EXPECT_EQ(JsonValue(r.Out, "shift"), std::to_string(Prop(pelarcom::propKLNum).i));
  EXPECT_EQ(JsonValue(r.Out, "receipt"), std::to_string(Prop(pelarcom::propCheckNum).i));
  ASSERT_EQ(Call(pelarcom::mGetKkmNumber).i, 1);
  EXPECT_EQ(JsonValue(r.Out, "serial"), std::to_string(Prop(pelarcom::propKkmNumber).i));

  // Six empty values that GetTimeKKM fills in the order of clockKeys.
  TValueParams clockParams(std::vector<TValue>(6));
  ASSERT_EQ(Call(pelarcom::mGetTimeKKM, clockParams).i, 1);
  const char* clockKeys[] = {"year", "month", "day", "hour", "minute", "second"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(JsonValue(r.Out, clockKeys[i]), std::to_string(clockParams.Get(i).i)) << clockKeys[i];

  // Index 0 carries the slot number in; the call fills the time text at 1, five integers at 2 to 6
  // and the sum as a double at 7.
  std::vector<TValue> slotValues(8);
  slotValues[0] = TValue::Int(3);
  TValueParams slotParams(slotValues);
  ASSERT_EQ(Call(pelarcom::mGetSlotEJ, slotParams).i, 1);
  EXPECT_EQ(JsonValue(r.Out, "time"), cp::Utf16ToUtf8(slotParams.Get(1).text));
  const char* slotKeys[] = {"oper", "cashier", "credit", "section", "disc"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(JsonValue(r.Out, slotKeys[i]), std::to_string(slotParams.Get(2 + i).i)) << slotKeys[i];
  char sum[32];
  std::snprintf(sum, sizeof sum, "%.2f", slotParams.Get(7).d);
  EXPECT_EQ(JsonValue(r.Out, "sum"), sum);
  // The literal check stops the command and the object from agreeing on a wrong sum.
  EXPECT_EQ(JsonValue(r.Out, "sum"), "150.50");

  // The same values as text for people (the object has given the port back first).
  TValueParams none;
  ASSERT_EQ(obj.CallAsProc(pelarcom::mFreePort, none), 0);
  // With `json` false the text output is searched line by line, so the order of the lines and any
  // extra lines do not matter.
  const tech::TOutcome text = Run({"serial", "counters", "clock", "slot", "3"}, false);
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  for (const char* line : {"Заводской номер: 87654321\n", "Номер смены: 41\n", "Номер чека: 7\n",
                           "Часы ККМ: 2024-02-28 09:05:07\n",
                           "Запись журнала 3: 13:42, операция 1, кассир 4, безнал 1, отдел 2, скидка -5, сумма 150.50\n"})
    EXPECT_NE(text.Out.find(line), std::string::npos) << line << " in\n" << text.Out;
}

TEST_F(Tech, PrintsLocksAndUnlocksAsTheObjectDoes) {
  // "print" takes the next word as its text, and "lock" follows as a separate step.
  const tech::TOutcome r = Run({"print", "Касса закрыта на обед", "lock"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  ASSERT_FALSE(reg->Tape.Lines().empty());
  EXPECT_EQ(reg->Tape.Utf8Lines().back(), "Касса закрыта на обед");
  EXPECT_TRUE(reg->Locked);
  ASSERT_EQ(Run({"unlock"}).ExitCode, 0);
  EXPECT_FALSE(reg->Locked);

  // The object's PrintStr and LockKKM leave the same on the register.
  ASSERT_EQ(Call(pelarcom::mTakePort).i, 1);
  // SetPropVal returns 0 when it takes the text, which must be there before PrintStr prints it.
  ASSERT_EQ(obj.SetPropVal(pelarcom::propStrForPrint, TValue::Text(u"Касса закрыта на обед")), 0);
  EXPECT_EQ(Call(pelarcom::mPrintStr).i, 1);
  EXPECT_EQ(reg->Tape.Utf8Lines().back(), "Касса закрыта на обед");
  EXPECT_EQ(Call(pelarcom::mLockKKM).i, 1);
  EXPECT_TRUE(reg->Locked);
}

TEST_F(Tech, StatusNamesTheRegisterTheObjectAccepts) {
  const tech::TOutcome r = Run({"status"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(JsonValue(r.Out, "model"), "ККМ ЗТВ-100К");
  EXPECT_EQ(JsonValue(r.Out, "model_code"), "2");
  EXPECT_EQ(JsonValue(r.Out, "firmware"), "1001");
  EXPECT_EQ(JsonValue(r.Out, "mode"), "5");
  EXPECT_EQ(JsonValue(r.Out, "discount_allowed"), "true");
  ASSERT_EQ(Call(pelarcom::mTakePort).i, 1);
  // The object keeps its model name in Windows-1251, so the UTF-8 name from the JSON is converted
  // before comparing.
  EXPECT_EQ(obj.Driver()->ModelName, cp::Utf8ToWin1251(JsonValue(r.Out, "model")));
}

// One failure case: `arrange` changes the fixture, `words` are run, `err` is the exact error text
// and `code` the JSON code as text.
struct TFailure {
  const char* what;
  std::function<void(Tech&)> arrange;
  std::vector<std::string> words;
  const char* err;  // the error line
  const char* code;
};

TEST_F(Tech, AFailureEndsTheRunWithTheDriversCodeAndText) {
  const TFailure cases[] = {
      {"no register on the line", [](Tech& t) { t.reg->Silent = true; }, {"serial"},
       "open: (2) Ошибка интерфейса с ККМ.", "2"},
      {"a port the system refuses",
       [](Tech& t) {
         // The opener fails with a reason in Windows-1251; the expected error shows the command
         // adding it, in UTF-8, after the driver's text for code 1.
         t.ctx.PortOpener = [](std::int32_t, std::string& error) {
           error = cp::Utf8ToWin1251("Нет такого устройства");
           return std::unique_ptr<ISerialPort>();
         };
       },
       {"serial"}, "open: (1) Ошибка инициализации порта. Нет такого устройства", "1"},
      {"an empty journal slot", [](Tech&) {}, {"slot", "2000", "serial"},
       "slot 2000: (11) Покупки с таким номером в базе описателей товаров нет.", "11"},
      {"a clock that does not answer",
       [](Tech& t) { t.reg->Faults.push_back(TFault{0x15, 1, 100, TFaultKind::NoReply, 0}); },
       {"clock", "serial"}, "clock: (2) Ошибка интерфейса с ККМ.", "2"},
      {"a status that does not answer, which sets no code of its own",
       [](Tech& t) { t.reg->Faults.push_back(TFault{0x0E, 1, 100, TFaultKind::NoEcho, 0}); },
       {"status"}, "status: (2) Ошибка интерфейса с ККМ.", "2"},
  };
  // Each case gets a fresh register and the line's opener again, so a silent register, a fault or
  // a refusing opener from an earlier case does not carry over.
  for (const TFailure& c : cases) {
    UseRegister("100K-1001");
    ctx.PortOpener = [this](std::int32_t, std::string& error) { return line().Open(error); };
    c.arrange(*this);
    const tech::TOutcome r = Run(c.words);
    EXPECT_EQ(r.ExitCode, 1) << c.what;
    EXPECT_EQ(r.Err, c.err) << c.what;
    EXPECT_EQ(JsonValue(r.Out, "ok"), "false") << c.what;
    EXPECT_EQ(JsonValue(r.Out, "code"), c.code) << c.what;
    // "serial" comes after the failing step in every case, and its absence shows the run stopped
    // there.
    EXPECT_EQ(JsonValue(r.Out, "serial"), "(no serial)") << c.what << ": nothing runs after a failure";
    // The port is closed after a failure as well.
    EXPECT_FALSE(ctx.Port) << c.what << ": the port is closed again";
  }
}

TEST_F(Tech, ShowsProgressWhileSearchingAndReadingPurchases) {
  reg->NetworkNumber = 5;
  // Six records read four at a time take two reads, so "3 из 2" must never be shown.
  reg->Ram[PurchaseCountAddr] = 6;  // two reads of four records
  const tech::TOutcome r = Run({"purchases"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(JsonValue(r.Out, "net"), "5");
  auto shown = [&](const std::string& line) {
    return std::find(progress.begin(), progress.end(), line) != progress.end();
  };
  EXPECT_TRUE(shown("Поиск ККМ на линии: номер 0 из 0–15"));
  // The search is expected to report number 15 as well, past the register's number 5.
  EXPECT_TRUE(shown("Поиск ККМ на линии: номер 15 из 0–15"));
  EXPECT_TRUE(shown("Чтение покупок: 1 из 2"));
  EXPECT_TRUE(shown("Чтение покупок: 2 из 2"));
  EXPECT_FALSE(shown("Чтение покупок: 3 из 2"));
  ASSERT_FALSE(progress.empty());
  // An empty last line ends the progress line.
  EXPECT_EQ(progress.back(), "") << "the progress line is ended";
  EXPECT_NE(r.Out.find("\"purchases\": [{"), std::string::npos) << r.Out;

  // With the network number given there is no search.
  progress.clear();
  // Passing 5 as `net` skips the search, so no search lines appear.
  ASSERT_EQ(Run({"serial"}, true, 5).ExitCode, 0);
  EXPECT_FALSE(shown("Поиск ККМ на линии: номер 0 из 0–15"));
}

// The fiscal-register object's DeviceTest and OpenCheck report the same register's model, serial
// number and counters.
struct TechAndFiscal : fiscaltest::TFiscalFixture, ::testing::Test {};

TEST_F(TechAndFiscal, ReportsWhatTheFiscalObjectReports) {
  reg->SetSerial(87654321);
  reg->SetShift(41);
  reg->SetReceiptNumber(7);
  std::vector<tech::TStep> steps;
  std::string error;
  ASSERT_TRUE(tech::ParseSteps({"status", "serial", "counters"}, steps, error)) << error;
  tech::TRunOptions o;
  o.Json = true;
  const tech::TOutcome r = tech::Run(ctx, o, steps);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  // DeviceTest takes the list of elements in and writes its text to the second value.
  TValueParams test({TValue::Object(fiscaltest::ListOf(fiscaltest::ValidElements())), TValue()});
  ASSERT_EQ(Call(fiscal::mDeviceTest, test), TValue::Bool(true));
  // The fiscal object's text is built here from the command's model, serial and shift, so any
  // difference in one of the three fails the check.
  EXPECT_EQ(cp::Utf16ToUtf8(test.Values()[1].text), JsonValue(r.Out, "model") + " (НМ " + JsonValue(r.Out, "serial") +
                                                        "). Номер смены " + JsonValue(r.Out, "shift") + ".");

  const std::u16string id = Open();
  ASSERT_FALSE(id.empty());
  // OpenCheck fills the values at 4 and 5 with the receipt and shift numbers read below.
  TValueParams check({TValue::Text(id), TValue::Bool(true), TValue::Bool(false), TValue::Bool(false), TValue(), TValue()});
  ASSERT_EQ(Call(fiscal::mOpenCheck, check), TValue::Bool(true));
  // OpenCheck gives the number the next receipt will have.
  EXPECT_EQ(std::to_string(check.Values()[4].i - 1), JsonValue(r.Out, "receipt"));
  EXPECT_EQ(std::to_string(check.Values()[5].i), JsonValue(r.Out, "shift"));
}

// A port driver as the parity check meets them: which parities it keeps when they are set (the
// others fall back to `fallback`, as a driver that clears CMSPAR leaves odd or even or none),
// whether its set-up calls report success, whether its settings can be read, and the list of
// parities it declares (0: none, as termios has).
struct TDriverModel {
  std::vector<TParity> keeps;
  TParity fallback = TParity::None;
  // False models a driver that reports failure for a parity it did set, as the pseudo-terminal
  // case does.
  bool setReports = true;
  bool readable = true;
  std::uint32_t declared = 0;
};
struct TPortState {
  TLineSettings line;  // what the port holds now
  int opens = 0;
  std::vector<TLineSettings> closedWith;  // what it held at each close
};

class TModelPort final : public ISerialPort {
 public:
  // The port keeps references, so the model and the state must outlive it; the opener below
  // captures both by reference from the loop.
  TModelPort(const TDriverModel& m, TPortState& state, IClock& clock) : m_(m), state_(state), clock_(clock) {}
  bool SetQueueSizes(std::uint32_t, std::uint32_t) override { return true; }
  bool GetLine(TLineSettings& line) override {
    if (m_.readable) line = state_.line;
    return m_.readable;
  }
  bool SetLine(const TLineSettings& line) override {
    state_.line = line;
    // The whole setting is stored, and then a parity not in `keeps` is swapped for `fallback`:
    // with keeps {None, Space} and fallback Odd, setting Mark leaves Odd, which reading the line
    // back shows.
    if (std::find(m_.keeps.begin(), m_.keeps.end(), line.Parity) == m_.keeps.end()) state_.line.Parity = m_.fallback;
    return m_.setReports;
  }
  bool GetTimeouts(TPortTimeouts&) override { return true; }
  bool SetTimeouts(const TPortTimeouts&) override { return true; }
  bool Purge(bool) override { return true; }
  bool ClearDtr() override { return true; }
  std::uint32_t InputCount() override { return 0; }
  // The whole timeout passes on the given clock with no bytes, so any register command on this
  // port fails; the suitable cases expect "(2) Ошибка интерфейса с ККМ.".
  std::uint32_t WaitInput(std::uint32_t, std::uint32_t timeoutMs) override {
    clock_.Sleep(timeoutMs);  // nobody answers
    return 0;
  }
  std::size_t Read(std::uint8_t*, std::size_t) override { return 0; }
  std::size_t Write(const std::uint8_t*, std::size_t size) override { return size; }
  bool Close() override {
    // Each close records the settings, so the test sees what the parity check left on the line.
    state_.closedWith.push_back(state_.line);
    return true;
  }
  std::uint32_t DeclaredParities() override { return m_.declared; }

 private:
  const TDriverModel& m_;
  TPortState& state_;
  IClock& clock_;
};

TEST_F(Tech, ParityTellsWhetherThePortCarriesTheRegistersNinthBit) {
  const std::vector<TParity> all = {TParity::None, TParity::Odd, TParity::Even, TParity::Mark, TParity::Space};
  // A declared list of none, odd and even only, without mark or space.
  const std::uint32_t listed = ParityBit(TParity::None) | ParityBit(TParity::Odd) | ParityBit(TParity::Even);
  const struct {
    const char* what;
    TDriverModel model;
    bool mark, space;
    const char* markLine;  // the text line about mark parity
  } cases[] = {
      {"a driver that keeps all five", {all}, true, true, "есть"},
      {"a pseudo-terminal: it reports failure for a parity it did set", {all, TParity::None, false}, true, true,
       "есть"},
      {"a driver that keeps none, odd and even only", {{TParity::None, TParity::Odd, TParity::Even}}, false, false,
       "нет, порт её не принимает"},
      {"mark turns into odd, space is kept", {{TParity::None, TParity::Space}, TParity::Odd}, false, true,
       "нет, порт её не принимает"},
      {"a driver that echoes any setting but lists no mark or space", {all, TParity::None, true, true, listed},
       false, false, "нет, драйвер порта её не предлагает"},
      {"a driver that lists mark and space and keeps them",
       {all, TParity::None, true, true, listed | ParityBit(TParity::Mark) | ParityBit(TParity::Space)}, true, true,
       "есть"},
      {"settings that cannot be read", {all, TParity::None, true, false}, false, false,
       "неизвестно: настройки порта не читаются"},
  };
  for (const auto& c : cases) {
    for (bool json : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (json ? ", JSON" : ", text"));
      TPortState m;
      // Each open counts in `m` and gets a new port over the same state, so settings left by one
      // open are what the next one finds.
      ctx.PortOpener = [&c, &m, this](std::int32_t, std::string&) {
        ++m.opens;
        return std::unique_ptr<ISerialPort>(new TModelPort(c.model, m, *ctx.Clock));
      };
      const tech::TOutcome r = Run({"parity", "serial"}, json);
      const bool suitable = c.mark && c.space;
      ASSERT_FALSE(m.closedWith.empty());
      // The first close must find none parity at 9600, whatever the check tried in between.
      EXPECT_EQ(m.closedWith[0].Parity, TParity::None) << "the line is left as the register's set-up has it";
      EXPECT_EQ(m.closedWith[0].BaudRate, 9600u);
      if (json) {
        EXPECT_EQ(JsonValue(r.Out, "mark"), c.mark ? "true" : "false");
        EXPECT_EQ(JsonValue(r.Out, "space"), c.space ? "true" : "false");
        EXPECT_EQ(JsonValue(r.Out, "suitable"), suitable ? "true" : "false");
      } else {
        EXPECT_NE(r.Out.find(std::string("Чётность «mark» (ею ККМ узнаёт свой адрес): ") + c.markLine + "\n"),
                  std::string::npos)
            << r.Out;
        EXPECT_NE(r.Out.find(suitable ? "Порт подходит для ККМ." : "Порт не подходит для ККМ"), std::string::npos)
            << r.Out;
      }
      // Only a port carrying both mark and space lets the register steps run, on a second open.
      if (suitable) {
        // The register commands follow on a port of their own (this one has no register behind it).
        EXPECT_EQ(m.opens, 2);
        EXPECT_EQ(r.Err, "open: (2) Ошибка интерфейса с ККМ.");
      } else {
        // An unsuitable port ends the run before any register step, with one open only.
        EXPECT_EQ(m.opens, 1) << "nothing runs after an unsuitable port";
        EXPECT_EQ(r.Err, "parity: порт не поддерживает чётность «mark» и «space», нужную ККМ");
      }
      EXPECT_EQ(r.ExitCode, 1);
    }
  }
}

TEST_F(Tech, ParityNeedsNoRegisterAndComesFirst) {
  // Alone: the register on the line never hears its address.
  tech::TOutcome r = Run({"parity"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(JsonValue(r.Out, "suitable"), "true");
  // Nothing was sent on the line, so the parity check alone never addresses the register.
  EXPECT_TRUE(line().Sent.empty());
  EXPECT_FALSE(ctx.Port) << "the port is closed again";
  // Written after a register command, it still runs before the register is opened.
  r = Run({"serial", "parity"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(JsonValue(r.Out, "suitable"), "true");
  // The serial step still ran, after the parity check that was moved ahead of it.
  EXPECT_NE(JsonValue(r.Out, "serial"), "(no serial)");
  // A port the system refuses fails as opening fails, with the system's reason.
  ctx.PortOpener = [](std::int32_t, std::string& error) {
    error = cp::Utf8ToWin1251("Нет такого устройства");
    return std::unique_ptr<ISerialPort>();
  };
  r = Run({"parity"});
  EXPECT_EQ(r.ExitCode, 1);
  // The parity step reports the system's refusal with the driver's code 1 and text, as opening
  // does.
  EXPECT_EQ(r.Err, "parity: (1) Ошибка инициализации порта. Нет такого устройства");
}

TEST(TechSteps, ReadsTheCommandsAndRefusesTheRest) {
  std::vector<tech::TStep> steps;
  std::string error;
  ASSERT_TRUE(tech::ParseSteps({"status", "slot", "12", "print", "Привет", "unlock", "parity"}, steps, error));
  // "slot" and "print" each take the next word, so seven words make five steps.
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[1].Slot, 12);
  EXPECT_EQ(steps[2].Text, "Привет");
  const std::vector<std::vector<std::string>> bad = {
      {}, {"frobnicate"}, {"slot"}, {"slot", "0"}, {"slot", "2001"}, {"slot", "5x"}, {"print"}, {"print", ""},
      {"print", std::string(201, 'x')}};
  for (const auto& words : bad) EXPECT_FALSE(tech::ParseSteps(words, steps, error)) << (words.empty() ? "" : words[0]);
  // 200 characters, the longest text accepted.
  EXPECT_TRUE(tech::ParseSteps({"print", std::string(200, 'x')}, steps, error));
}

}  // namespace
