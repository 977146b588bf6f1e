// The register session both add-in objects use, on the emulated register: the connection and
// its model rule, the online mode, the sale from host values, whether lines would be taken, the
// counters, the failure code, and above all the single run of a receipt after an earlier close
// whose answer was lost.
#include "receipt/ReceiptSession.h"

#include "driver/DeviceErrors.h"
#include "driver/Identification.h"
#include "emulator/RegisterProfile.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "testsupport/EmulatorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using TRun = TReceiptSession::TRun;
using TConnect = TReceiptSession::TConnect;
using TSaleTrace = TReceiptSession::TSaleTrace;
using K = TRegisterModel::TOutage::TKind;

constexpr std::uint8_t kReadMemory = 0x06;
constexpr std::uint8_t kLinkMode = 0x12;
constexpr std::uint8_t kCreditClose = 0x19;

struct SessionFixture : TEmulatorFixture {
  TReceiptSession session{ctx};
  TCheck& receipt = session.Receipt();

  explicit SessionFixture(const std::string& profile = "100K-1001") : TEmulatorFixture(profile) {
    ctx.DataFolder = dir.Path() + "/data";
    fs::ForceDirectories(ctx.DataFolder);
    reg.SetReceiptNumber(41);
  }
  ~SessionFixture() { ctx.Port.reset(); }

  void Connect() { ASSERT_EQ(session.Connect(1), TConnect::Connected) << ctx.LastErrorCode; }
  // Two sales, paid by card.
  void Fill(const char* second = "Хлеб") {
    receipt.ClearSales();
    ASSERT_TRUE(session.AddSale(A("Молоко"), 45.90, 1, 2, TSaleTrace::Silent));
    ASSERT_TRUE(session.AddSale(A(second), 19.99, 1.5, 1, TSaleTrace::Silent));
    receipt.NonCash = true;
  }
  std::int32_t Counter() const {
    return reg.Ram[reg.Layout().CheckNo] << 8 | reg.Ram[static_cast<std::uint16_t>(reg.Layout().CheckNo + 1)];
  }
  std::size_t TraceSize() const { return Texts().size(); }
  // Whether a trace entry from entry `from` on holds the text.
  bool TracedSince(std::size_t from, const std::string& utf8) const {
    const auto texts = Texts();
    return std::any_of(texts.begin() + static_cast<std::ptrdiff_t>(std::min(from, texts.size())), texts.end(),
                       [&](const std::string& t) { return t.find(A(utf8)) != std::string::npos; });
  }
};

struct Session : SessionFixture, ::testing::Test {};

// ---- The earlier-close check -----------------------------------------------------------------

// Two runs of a receipt: the first meets a fault of the register, then the register is itself
// again (or the cashier changed something) and the second run tells whether the receipt prints.
struct TEarlierCase {
  const char* What;
  std::function<void(SessionFixture&)> FirstFault;
  TRun First;
  std::int32_t FirstCode;
  std::function<void(SessionFixture&)> Between;
  TRun Second;
  std::int32_t SecondCode;  // the context's code after a failed second run
  int Counted;              // receipts the register counted in all
  int OnPaper;              // of which printed: a closed receipt waits for its sanction
  const char* SecondTrace;  // a line the second run writes (null: none of "Чек прошлого вызова")
};

void LoseTheCloseAnswer(SessionFixture& s) {
  // The register takes the card close, prints, and stops answering for a minute.
  s.reg.Outages.push_back({K::SilentAfter, s.reg.FramesTaken + 1, 60000, kCreditClose});
}

void MinuteLater(SessionFixture& s) { s.clock.Advance(60000); }

const TEarlierCase kEarlierCases[] = {
    {"answer lost after the close executed, the same receipt retried", LoseTheCloseAnswer, TRun::Failed,
     err::Interface, MinuteLater, TRun::AlreadyPrinted, 0, 1, 1, "повторно не печатается"},
    {"answer lost after the close executed, retried after the retry window", LoseTheCloseAnswer, TRun::Failed,
     err::Interface, [](SessionFixture& s) { s.clock.Advance(11 * 60000); }, TRun::Printed, 0, 2, 2,
     "тот же чек печатается как новая продажа"},
    {"answer lost after the close executed, another receipt held", LoseTheCloseAnswer, TRun::Failed,
     err::Interface,
     [](SessionFixture& s) {
       MinuteLater(s);
       s.Fill("Сыр");
     },
     TRun::Printed, 0, 2, 2, "таблицы описывают другой чек"},
    {"close never taken, the register silent until after the run",
     [](SessionFixture& s) { s.reg.Outages.push_back({K::SilentBefore, s.reg.FramesTaken + 1, 60000, kCreditClose}); },
     TRun::Failed, err::Interface, MinuteLater, TRun::Printed, 0, 1, 1, "Чек прошлого вызова кассой не напечатан"},
    {"close refused three times", [](SessionFixture& s) { s.reg.Dialogue.Faults.CreditClosesRefused = 3; },
     TRun::Failed, err::NotReady, [](SessionFixture&) {}, TRun::Printed, 0, 1, 1, nullptr},
    {"answer lost, and the counter cannot be read when the retry asks", LoseTheCloseAnswer, TRun::Failed,
     err::Interface,
     [](SessionFixture& s) {
       MinuteLater(s);
       s.reg.Faults.push_back({kReadMemory, s.reg.FramesOf(kReadMemory) + 1, 1000, TFaultKind::NoEcho});
     },
     TRun::Failed, err::Interface, 1, 1, "Не удалось узнать у кассы, напечатан ли чек прошлого вызова; чек не печатается"},
    {"answer lost, and the serial number cannot be read after the register is connected again",
     LoseTheCloseAnswer, TRun::Failed, err::Interface,
     [](SessionFixture& s) {
       MinuteLater(s);
       s.Connect();
       s.reg.Faults.push_back({kReadMemory, s.reg.FramesOf(kReadMemory) + 1, 1000, TFaultKind::NoEcho});
     },
     // Nothing was asked of the register: the receipt it closed still waits for its sanction.
     TRun::Failed, err::Interface, 1, 0, "Не удалось прочитать заводской номер кассы; чек не печатается"},
};

struct EarlierClose : SessionFixture, ::testing::TestWithParam<TEarlierCase> {};

TEST_P(EarlierClose, DecidesWhetherTheReceiptPrints) {
  const TEarlierCase& c = GetParam();
  Connect();
  Fill();
  c.FirstFault(*this);
  EXPECT_EQ(session.RunOnce(), c.First) << c.What;
  EXPECT_EQ(ctx.LastErrorCode, c.FirstCode) << c.What;
  EXPECT_EQ(receipt.Count(), 2) << c.What << ": a failed run keeps the receipt";
  c.Between(*this);
  const std::size_t from = TraceSize();
  const TRun second = session.RunOnce();
  EXPECT_EQ(second, c.Second) << c.What;
  if (second == TRun::Failed) {
    EXPECT_EQ(ctx.LastErrorCode, c.SecondCode) << c.What;
    EXPECT_EQ(receipt.Count(), 2) << c.What;
  } else {
    EXPECT_EQ(receipt.Count(), 0) << c.What << ": emptied as after a print";
  }
  EXPECT_EQ(reg.Dialogue.ReceiptsPrinted, c.OnPaper) << c.What;
  EXPECT_EQ(Counter(), 41 + c.Counted) << c.What;
  if (c.SecondTrace) {
    EXPECT_TRUE(TracedSince(from, c.SecondTrace)) << c.What;
  } else {
    EXPECT_FALSE(TracedSince(from, "Чек прошлого вызова")) << c.What;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EarlierClose, ::testing::ValuesIn(kEarlierCases));

// A check that could not ask the register keeps the record: once the register answers, the
// retry of the same receipt prints nothing.
TEST_F(Session, UnansweredCheckKeepsTheRecordForTheNextRun) {
  Connect();
  Fill();
  LoseTheCloseAnswer(*this);
  ASSERT_EQ(session.RunOnce(), TRun::Failed);
  MinuteLater(*this);
  reg.Faults.push_back({kReadMemory, reg.FramesOf(kReadMemory) + 1, 1000, TFaultKind::NoEcho});
  ASSERT_EQ(session.RunOnce(), TRun::Failed);
  reg.Faults.clear();
  EXPECT_EQ(session.RunOnce(), TRun::AlreadyPrinted);
  EXPECT_EQ(reg.Dialogue.ReceiptsPrinted, 1);
}

// ---- The failure code ------------------------------------------------------------------------

TEST_F(Session, FailureCodeNeverReadsAsSuccess) {
  const struct {
    std::int32_t Left, Reported;
  } cases[] = {{err::Ok, err::Interface}, {err::Interface, err::Interface}, {err::NotReady, err::NotReady},
               {err::ReceiptNotPrinted, err::ReceiptNotPrinted}};
  for (const auto& c : cases) {
    ctx.LastErrorCode = c.Left;
    EXPECT_EQ(FailureCode(ctx), c.Reported) << c.Left;
    EXPECT_EQ(ctx.LastErrorCode, c.Reported) << c.Left << ": the context says the same";
  }
}

// ---- The connection ----------------------------------------------------------------------------

TEST(SessionConnect, OnlyTheReceiptOnlineModelsStayConnected) {
  int connected = 0, refused = 0;
  for (const TRegisterProfile& p : RegisterProfiles()) {
    SessionFixture f(p.Key);
    const TConnect c = f.session.Connect(3);
    EXPECT_EQ(f.session.Register().ComNumber, 3) << p.Key;
    if (c == TConnect::NotOpened) {
      // A register set up so that the driver cannot work with it (its network mode off, say).
      EXPECT_NE(f.ctx.LastErrorCode, err::Ok) << p.Key;
      EXPECT_FALSE(f.session.Register().Connected) << p.Key;
      continue;
    }
    (c == TConnect::Connected ? connected : refused) += 1;
    const std::uint8_t model = f.session.Register().ModelCode;
    ASSERT_NE(model, 0) << p.Key << ": identified";
    const bool online = model >= 1 && model <= 6;
    EXPECT_EQ(IsReceiptOnlineModel(model), online) << p.Key;
    EXPECT_EQ(c, online ? TConnect::Connected : TConnect::NotReceiptOnline) << p.Key;
    EXPECT_EQ(f.session.Register().Connected, online) << p.Key << ": the port is closed again";
    EXPECT_EQ(f.ctx.LastErrorCode, err::Ok) << p.Key;
    EXPECT_EQ(f.Texts().front(), A("Начало установки связи с ККМ")) << p.Key;
  }
  EXPECT_GE(connected, 6) << "every receipt-online model has a profile";
  EXPECT_GE(refused, 3);
  for (int code : {0, 7, 8, 9, 10, 11, 12, 255}) EXPECT_FALSE(IsReceiptOnlineModel(static_cast<std::uint8_t>(code))) << code;
}

TEST_F(Session, SilentRegisterIsNotOpenedWithTheDriversCode) {
  reg.Silent = true;
  EXPECT_EQ(session.Connect(1), TConnect::NotOpened);
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  EXPECT_FALSE(session.Register().Connected);
}

// ---- The online mode ---------------------------------------------------------------------------

TEST_F(Session, OnlineModeIsAskedThreeTimes) {
  for (int refusals : {0, 2, 3}) {
    Connect();
    ASSERT_TRUE(session.Register().LockRegister());
    reg.LinkMode = 0;
    ctx.LastErrorCode = err::Ok;
    // Each call of the driver makes the link's attempts of its own.
    reg.Faults.push_back({kLinkMode, reg.FramesOf(kLinkMode) + 1, ctx.LinkAttempts * refusals, TFaultKind::NoEcho});
    const std::size_t from = TraceSize();
    const bool online = session.GoOnline();
    EXPECT_EQ(online, refusals < 3) << refusals;
    if (online) {
      EXPECT_EQ(reg.LinkMode, 2) << refusals;
      EXPECT_FALSE(reg.Locked) << refusals << ": unlocked";
    } else {
      EXPECT_EQ(ctx.LastErrorCode, err::Interface);
      EXPECT_TRUE(TracedSince(from, "ERROR (2) Ошибка интерфейса с ККМ."));
      EXPECT_TRUE(reg.Locked) << "nothing is sent after the online mode failed";
    }
    reg.Faults.clear();
  }
}

// ---- A sale from host values -------------------------------------------------------------------

TEST_F(Session, SaleFromHostValuesIsConvertedOnceAndTraced) {
  Connect();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* What;
    double Price, Quantity;
    bool Taken;
    std::int32_t Code;
    const char* Line;  // the trace line after the name and department
  } cases[] = {
      {"a plain sale", 45.9, 1, true, err::Ok, "1.000 x 45.90"},
      {"a weight rounded as the host's value", 450, 0.35549, true, err::Ok, "0.355 x 450.00"},
      // Near the end of the fixed point (9·10^18 ten-thousandths and more): converted, and refused
      // as any cost beyond the register's.
      {"a price of 910 000 000 000 000", 9.1e14, 1, false, err::BadCost, "1.000 x 910000000000000.00"},
      {"a price beyond the fixed point", 1e15, 1, false, err::BadCost, "1.000 x 1000000000000000.00"},
      {"no number", nan, 1, false, err::BadCost, nullptr},
  };
  for (const auto& c : cases) {
    receipt.ClearSales();
    const std::size_t from = TraceSize();
    EXPECT_EQ(session.AddSale(A("Товар"), c.Price, c.Quantity, 3, TSaleTrace::Traced), c.Taken) << c.What;
    EXPECT_EQ(ctx.LastErrorCode, c.Code) << c.What;
    EXPECT_EQ(receipt.Count(), c.Taken ? 1 : 0) << c.What;
    const auto texts = Texts();
    ASSERT_GT(texts.size(), from) << c.What;
    EXPECT_EQ(texts[from].rfind(A("Товар 3  "), 0), 0u) << c.What << ": the sale's line comes first";
    if (c.Line) {
      EXPECT_EQ(texts[from], A("Товар 3  ") + c.Line) << c.What;
    }
  }
  // Silent: the sale, and no line.
  receipt.ClearSales();
  const std::size_t from = TraceSize();
  EXPECT_TRUE(session.AddSale(A("Товар"), 10, 2, 1, TSaleTrace::Silent));
  EXPECT_EQ(TraceSize(), from);
  TSaleSlot s;
  ASSERT_TRUE(receipt.GetSale(1, s));
  EXPECT_EQ(s.Price, 100000);
  EXPECT_EQ(s.Quantity, 20000);
}

// ---- Whether lines would be taken ---------------------------------------------------------------

TEST_F(Session, WouldTakeLeavesTheReceiptAndItsListenerAlone) {
  Connect();
  Fill();
  const double total = receipt.Total();
  const TSaleSlot fine{std::string(), 1000000, 10000, 1};
  const struct {
    const char* What;
    std::vector<TSaleSlot> Lines;
    bool Taken;
    std::int32_t Code;
  } cases[] = {
      {"two lines", {fine, {std::string(), 2000000, 10000, 8}}, true, err::Ok},
      {"one line", {fine}, true, err::Ok},
      {"a department outside 1..8", {fine, {std::string(), 1000000, 10000, 9}}, false, err::BadSection},
      {"a cost of nothing", {{std::string(), 0, 10000, 1}}, false, err::BadCost},
      {"a cost beyond the register's limit", {{std::string(), 100000000000000, 10000, 1}}, false, err::BadCost},
      {"more lines than a receipt holds", std::vector<TSaleSlot>(MaxSales + 1, fine), false, err::PurchasesFull},
  };
  for (const auto& c : cases) {
    ctx.LastErrorCode = 99;
    const std::size_t from = TraceSize();
    EXPECT_EQ(session.WouldTake(c.Lines), c.Taken) << c.What;
    EXPECT_EQ(ctx.LastErrorCode, c.Code) << c.What;
    if (!c.Taken) {
      EXPECT_TRUE(TracedSince(from, "ERROR (" + std::to_string(c.Code) + ")")) << c.What;
    }
    EXPECT_EQ(receipt.Count(), 2) << c.What;
    EXPECT_DOUBLE_EQ(receipt.Total(), total) << c.What;
    EXPECT_EQ(session.Register().ReceiptListener, &receipt) << c.What;
  }
  session.Register().CloseDevice();
  EXPECT_FALSE(session.WouldTake({fine}));
  EXPECT_EQ(ctx.LastErrorCode, err::NotConnected);
}

// ---- The counters ------------------------------------------------------------------------------

TEST_F(Session, CountersAreReadWithThreeTries) {
  reg.SetShift(7);
  Connect();
  // Each counter read is one memory read of the link's attempts: two failed calls are tried again.
  for (int failedCalls : {0, 2, 3}) {
    std::int32_t shift = 55, number = 77;
    reg.Faults.push_back({kReadMemory, reg.FramesOf(kReadMemory) + 1, ctx.LinkAttempts * failedCalls, TFaultKind::NoEcho});
    const bool read = session.ReadCounters(shift, number);
    EXPECT_EQ(read, failedCalls < 3) << failedCalls;
    if (read) {
      EXPECT_EQ(shift, 7);
      EXPECT_EQ(number, 41);
    } else {
      EXPECT_EQ(shift, 0) << "set to 0 before its read";
      EXPECT_EQ(number, 77) << "not read, not touched";
      EXPECT_EQ(ctx.LastErrorCode, err::Interface);
    }
    reg.Faults.clear();
  }
}

}  // namespace
