// Every receipt the cashier asks for is printed once, and a call answers 1 only when the register
// counted a new receipt: faults the register may show around the close, a receipt it still holds,
// a total key it ignores, a register left waiting for its sanction, and a retry from a new object
// (1C re-created it, or its process died and a new one started).
#include "addin/tests/DeviceFixture.h"
#include "addin/tests/ReceiptTables.h"
#include "dbf/tests/TestTable.h"
#include "driver/ZTV100KClass.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "receipt/CashRegister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace pelarcom;
using dbftest::TTable;
using K = TRegisterModel::TOutage::TKind;

using namespace receipttables;

// The receipt-online models, and whether their opening keys cancel a receipt the register holds.
struct TModel {
  const char* Profile;
  bool KeysCancel;
};
const TModel kModels[] = {{"100F", false},        {"100K-1001", true}, {"100K-1002", true}, {"MINI-100K", true},
                          {"MINI-100K-01", true}, {"100MK", false},    {"100MK-01", false}};

std::int32_t Counter(const TRegisterModel& r) {
  return r.Ram[r.Layout().CheckNo] << 8 | r.Ram[static_cast<std::uint16_t>(r.Layout().CheckNo + 1)];
}

struct PelarcomOnce : PelarcomDevice {
  std::string tables = dir.Path() + "/tables";

  PelarcomOnce() {
    fs::ForceDirectories(tables);
    SetSetting(settings::PathToDBF, tables);
    dbftest::WriteFile(tables + "/Check.dbf",
                       Body().Add({Dos("Молоко"), "45.90", "1", "2"}).Add({Dos("Хлеб"), "19.99", "1.5", "1"}).Bytes());
    dbftest::WriteFile(tables + "/CheckZG.dbf", Lines().Add({Dos("МАГАЗИН")}).Bytes());
    dbftest::WriteFile(tables + "/CheckKN.dbf", Lines().Add({Dos("СПАСИБО")}).Bytes());
  }
  // A fresh register of the model on the line, the port taken, cash in its drawer.
  void Start(const TModel& m) {
    UseRegister(m.Profile);
    reg->SetCashCents(1000000);
    reg->SetReceiptNumber(41);
    ASSERT_EQ(Call(mTakePort), TValue::Int(1)) << m.Profile;
  }
  TValue Print(Method method, double cash = 1000) {
    TValueParams p({TValue::Double(cash)});
    return method == mPrnCheck ? Call(mPrnCheck, p) : Call(method);
  }
  int OnTape(const std::string& utf8) const {
    const auto t = reg->Tape.Utf8Lines();
    return static_cast<int>(std::count(t.begin(), t.end(), utf8));
  }
  bool Traced(const char* utf8) {
    const auto texts = Texts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(A(utf8)) != std::string::npos; });
  }
};

// The register closes the non-cash receipt and its answer is lost; the frame sent again finds no
// receipt to close and is refused. That refusal is no reason to run the receipt again.
TEST_F(PelarcomOnce, LostAnswerToTheNonCashCloseIsOneReceipt) {
  for (const TModel& m : kModels) {
    Start(m);
    ASSERT_EQ(obj.SetPropVal(propCredit, TValue::Int(1)), 0);
    reg->Faults.push_back(TFault{0x19, reg->FramesOf(0x19) + 1, 1, TFaultKind::NoReply});
    EXPECT_EQ(Print(mPrnCheck), TValue::Int(1)) << m.Profile;
    EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1) << m.Profile;
    EXPECT_EQ(Counter(*reg), 42) << m.Profile;
    EXPECT_EQ(Prop(propCheckNum), TValue::Int(42)) << m.Profile;
    // The cashier's next sale with the same tables is a sale of its own.
    EXPECT_EQ(Print(mPrnCheck), TValue::Int(1)) << m.Profile;
    EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 2) << m.Profile;
  }
}

// The close key is taken and every echo of its frame is lost: the call resolves it by the counter.
TEST_F(PelarcomOnce, CloseKeyTakenWithItsEchoesLostIsOneReceipt) {
  for (const TModel& m : kModels) {
    Start(m);
    const int openingTransits = std::string(m.Profile) == "100F" ? 0 : 2;
    reg->Faults.push_back(TFault{0x11, reg->FramesOf(0x11) + openingTransits + 2, 100, TFaultKind::NoEcho});
    EXPECT_EQ(Print(mPrnCheck), TValue::Int(1)) << m.Profile << " " << LastError();
    EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1) << m.Profile;
    EXPECT_EQ(OnTape("Молоко"), 1) << m.Profile;
  }
}

// A failure after the register took purchases leaves them on the register. A register whose mode
// byte does not follow an open receipt still shows it in its status: the next call never adds
// its purchases to those. Keys that cancel a receipt clear it; elsewhere the cashier must.
TEST_F(PelarcomOnce, PurchasesLeftOnTheRegisterNeverMergeIntoTheNextReceipt) {
  const std::string total = "ИТОГ" + std::string(15, ' ') + "75.89";
  for (const TModel& m : kModels) {
    for (Method method : {mPrnCheck, mPrnVozv}) {
      const std::string what = std::string(m.Profile) + (method == mPrnCheck ? " sale" : " return");
      Start(m);
      reg->Dialogue.Behaviour.ModeFollowsReceipt = false;
      // The second purchase is never acknowledged: the first stays on the register.
      const std::uint8_t answer = 0x13;  // Хлеб has a quantity
      reg->Faults.push_back(TFault{answer, reg->FramesOf(answer) + 1, 10, TFaultKind::NoEcho});
      EXPECT_EQ(Print(method), TValue::Int(0)) << what;
      EXPECT_EQ(LastError(), 2) << what;
      ASSERT_EQ(Call(mTakePort), TValue::Int(1)) << what;
      const TValue again = Print(method);
      if (m.KeysCancel) {
        EXPECT_EQ(again, TValue::Int(1)) << what;
      } else {
        EXPECT_EQ(again, TValue::Int(0)) << what;
        EXPECT_EQ(LastError(), 6) << what;
        EXPECT_TRUE(Traced("На кассе открыт чек")) << what;
        EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 0) << what;
        CancelAtKeyboard(*reg);
        ASSERT_EQ(Call(mTakePort), TValue::Int(1)) << what;
        EXPECT_EQ(Print(method), TValue::Int(1)) << what;
      }
      EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1) << what;
      EXPECT_EQ(OnTape("Молоко"), 1) << what;
      EXPECT_EQ(OnTape(total), 1) << what << ::testing::PrintToString(reg->Tape.Utf8Lines());
    }
  }
}

// A register that shows its idle state as "closed" and does nothing on the total key: the empty
// receipt never prints, and the call must not say it did.
TEST_F(PelarcomOnce, EmptyReceiptTheRegisterIgnoredIsNoSuccess) {
  for (const TModel& m : kModels) {
    UseRegister(m.Profile);
    reg->Dialogue.Behaviour.IdleState = 1;
    reg->Dialogue.Behaviour.CloseNeedsTotal = true;
    reg->SetState(1);
    ASSERT_EQ(Call(mTakePort), TValue::Int(1)) << m.Profile;
    reg->Dialogue.Faults.KeysIgnored[22] = 1;  // "="
    EXPECT_EQ(Print(mPrnP), TValue::Int(0)) << m.Profile;
    EXPECT_EQ(LastError(), 37) << m.Profile;
    EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 0) << m.Profile;
    EXPECT_TRUE(Traced("Касса не засчитала чек: счетчик чеков не изменился")) << m.Profile;
    // The next try, with the key taken, prints it once.
    ASSERT_EQ(Call(mTakePort), TValue::Int(1)) << m.Profile;
    EXPECT_EQ(Print(mPrnP), TValue::Int(1)) << m.Profile;
    EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1) << m.Profile;
  }
}

// The register ignores the return key: the purchases would go onto a sale receipt. Registers show
// a receipt begun in their status or their mode byte; one that showed nothing at the key and
// shows the first purchase ignored it.
TEST_F(PelarcomOnce, ReturnKeyTheRegisterIgnoredPrintsNoSale) {
  for (const TModel& m : kModels) {
    for (bool statusShows : {true, false}) {
      const std::string what = std::string(m.Profile) + (statusShows ? ", status shows" : ", mode byte shows");
      Start(m);
      reg->Dialogue.Behaviour.StatusShowsReceipt = statusShows;
      reg->Dialogue.Faults.KeysIgnored[17] = 1;  // "ВТ"
      EXPECT_EQ(Print(mPrnVozv), TValue::Int(0)) << what;
      EXPECT_TRUE(Traced("Касса не приняла клавишу ВТ; чек возврата не печатается")) << what;
      EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 0) << what;
      if (!m.KeysCancel) continue;  // the cashier clears the purchase at the register
      ASSERT_EQ(Call(mTakePort), TValue::Int(1)) << what;
      EXPECT_EQ(Print(mPrnVozv), TValue::Int(1)) << what;
      EXPECT_EQ(OnTape("ВОЗВРАТ"), 1) << what;
      EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1) << what;
    }
  }
}

// A purchase was taken and its sanction never got through: the register takes no key until it
// gets one. The next call gives it, then cancels the receipt where the keys can.
TEST_F(PelarcomOnce, RegisterLeftWaitingForItsSanctionIsBroughtBack) {
  for (const TModel& m : kModels) {
    Start(m);
    reg->Outages.push_back({K::SilentBefore, 0, 10000, 0x0F});
    reg->Outages.back().AtFrame = reg->FramesTaken + 1;
    EXPECT_EQ(Print(mPrnCheck), TValue::Int(0)) << m.Profile;
    EXPECT_EQ(reg->StatusData[0], 7) << m.Profile << ": the purchase waits for its sanction";
    clock.Advance(10000);
    ASSERT_EQ(Call(mTakePort), TValue::Int(1)) << m.Profile;
    const TValue again = Print(mPrnCheck);
    EXPECT_TRUE(Traced("Касса ждет разрешения работы (состояние 7), разрешение отправлено")) << m.Profile;
    if (m.KeysCancel) {
      EXPECT_EQ(again, TValue::Int(1)) << m.Profile;
      EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1) << m.Profile;
      EXPECT_EQ(OnTape("Молоко"), 1) << m.Profile;
    } else {
      EXPECT_EQ(again, TValue::Int(0)) << m.Profile;
      EXPECT_EQ(LastError(), 6) << m.Profile;
      EXPECT_TRUE(Traced("На кассе открыт чек")) << m.Profile;
      EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 0) << m.Profile;
    }
  }
}

// The register takes the close and the line dies; 1C gives up on the object (or its process dies)
// and a new object, with a new library state, tries again on the same register.
struct PelarcomOnceNewObject : PelarcomOnce {
  TVirtualClock& Clock() { return clock; }
  // A second library state: the same data folder on disk, the same line, nothing else shared.
  struct TLater {
    TDriverContext ctx;
    TPelarcomObject obj{ctx};
    explicit TLater(PelarcomOnceNewObject& t) : ctx(t.Clock()) {
      ctx.AppDataLookup = t.ctx.AppDataLookup;
      ctx.PortOpener = [&t](std::int32_t, std::string& error) { return t.line().Open(error); };
    }
    ~TLater() { ctx.Port.reset(); }
    TValue Call(Method method, double cash = 1000) {
      TValueParams p({TValue::Double(cash)});
      TValueParams none;
      TValue result;
      EXPECT_EQ(obj.CallAsFunc(method, result, method == mPrnCheck ? p : none), 0);
      return result;
    }
  };
  // The first object fails after the register took the close.
  void FailAfterTheClose(const TModel& m) {
    Start(m);
    ASSERT_EQ(obj.SetPropVal(propCredit, TValue::Int(1)), 0);
    reg->Outages.push_back({K::SilentAfter, reg->FramesTaken + 1, 60000, 0x19});
    EXPECT_EQ(Print(mPrnCheck), TValue::Int(0)) << m.Profile;
    EXPECT_EQ(Counter(*reg), 42) << m.Profile << ": the register counted it";
    ctx.Port.reset();  // the old object's library is gone, and its port with it
  }
};

TEST_F(PelarcomOnceNewObject, RetryFromANewObjectPrintsNothingWithinTheWindowAndANewSaleAfterIt) {
  for (const TModel& m : kModels) {
    for (bool late : {false, true}) {
      const std::string what = std::string(m.Profile) + (late ? " after the window" : " within the window");
      FailAfterTheClose(m);
      clock.Advance(late ? 11 * 60000 : 60000);
      TLater later(*this);
      ASSERT_EQ(later.obj.Init(&host), 0) << what;
      later.ctx.TraceEnabled = true;
      later.ctx.TraceFolder = ctx.TraceFolder;  // one trace file to read back
      ASSERT_EQ(later.obj.SetPropVal(propCredit, TValue::Int(1)), 0);
      ASSERT_EQ(later.Call(mTakePort), TValue::Int(1)) << what;
      EXPECT_EQ(later.Call(mPrnCheck), TValue::Int(1)) << what;
      EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, late ? 2 : 1) << what;
      EXPECT_EQ(Counter(*reg), late ? 43 : 42) << what;
      EXPECT_TRUE(Traced(late ? "тот же чек печатается как новая продажа" : "повторно не печатается")) << what;
      later.obj.Done();
    }
  }
}

// A record belongs to the register it was made on: another register on the line ignores it.
TEST_F(PelarcomOnceNewObject, RecordOfOneRegisterIsNotAppliedToAnother) {
  FailAfterTheClose(kModels[1]);
  UseRegister(kModels[1].Profile);
  reg->SetSerial(87654321);
  reg->SetReceiptNumber(41);
  ASSERT_EQ(Call(mTakePort), TValue::Int(1));
  EXPECT_EQ(Print(mPrnCheck), TValue::Int(1));
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1) << "printed on the other register";
  EXPECT_FALSE(Traced("Чек прошлого вызова"));
}

}  // namespace
