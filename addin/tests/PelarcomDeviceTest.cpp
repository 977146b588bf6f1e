// The receipt-online object's methods that talk to the register, on the in-process emulator.
#include "addin/tests/DeviceFixture.h"
#include "receipt/CashRegister.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using namespace pelarcom;


// TakePort opens the line and copies the register's shift and receipt counters into KLNum and
// CheckNum. FreePort, called as a procedure, returns 0, clears the driver's Connected flag and
// leaves the line closed.
TEST_F(PelarcomDevice, TakePortOpensAndReadsTheCounters) {
  reg->SetShift(17);
  reg->SetReceiptNumber(345);
  SetSetting(settings::NetNum, "0");
  EXPECT_EQ(Call(mTakePort), TValue::Int(1));
  EXPECT_TRUE(obj.Driver()->Connected);
  EXPECT_EQ(Prop(propKLNum), TValue::Int(17));
  EXPECT_EQ(Prop(propCheckNum), TValue::Int(345));
  EXPECT_EQ(Texts().front(), A("Начало установки связи с ККМ"));
  TValueParams none;
  EXPECT_EQ(obj.CallAsProc(mFreePort, none), 0);
  EXPECT_FALSE(obj.Driver()->Connected);
  EXPECT_FALSE(line().IsOpen());
}

// Each case replaces the whole settings file, so no key carries over from the case before. "COM"
// with no digits, "COMX" and an absent key all open port 1.
TEST_F(PelarcomDevice, PortNumberComesFromTheSetting) {
  struct Case {
    const char* value;  // nullptr: key absent
    std::int32_t port;
  } cases[] = {{"COM12", 12}, {"COM", 1}, {"COMX", 1}, {nullptr, 1}, {"COM3", 3}};
  for (const auto& c : cases) {
    // An empty file stands for the absent key; otherwise the file holds one section with
    // PortNumber, in CRLF lines.
    fs::ReplaceFileContents(iniPath, c.value ? "[" + settings::Section() + "]\r\nPortNumber=" + c.value + "\r\n" : "");
    portsOpened.clear();
    EXPECT_EQ(Call(mTakePort), TValue::Int(1)) << (c.value ? c.value : "(absent)");
    ASSERT_EQ(portsOpened.size(), 1u);
    EXPECT_EQ(portsOpened[0], c.port) << (c.value ? c.value : "(absent)");
    EXPECT_EQ(obj.Driver()->ComNumber, c.port);
  }
}

// TakePort reads the model code before refusing the model. The call answers 0 with error 3 and the
// unsupported-version text, and closes again the line it opened.
TEST_F(PelarcomDevice, ModelWithoutReceiptOnlineIsRefusedAndThePortClosed) {
  UseRegister("100");  // model code 7
  EXPECT_EQ(Call(mTakePort), TValue::Int(0));
  EXPECT_EQ(obj.Driver()->ModelCode, 7);
  EXPECT_EQ(LastError(), 3);
  EXPECT_EQ(Call(mGetFrErrMsg), TValue::Text(u"Данная версия ПО ККМ не поддерживается."));
  EXPECT_FALSE(line().IsOpen());
}

// A silent register fails the open, and the driver's code 2 and its interface-error text become
// the object's last error.
TEST_F(PelarcomDevice, FailedOpenCopiesTheDriverError) {
  reg->Silent = true;
  EXPECT_EQ(Call(mTakePort), TValue::Int(0));
  EXPECT_EQ(LastError(), 2);
  EXPECT_EQ(Call(mGetFrErrMsg), TValue::Text(u"Ошибка интерфейса с ККМ."));
}

// Tracing slot 12: the slot number stays in the first parameter, and hour 0x09 and minute 0x05
// become "09:05". Cashier 3 and section 2 go to the fourth and sixth parameters, and 15000 cents
// becomes 150.0 in the eighth.
TEST_F(PelarcomDevice, JournalSlotGoesToTheOutParameters) {
  TJournalEntry e;
  e.Kind = 0;  // a sale
  e.Cashier = 3;
  e.Section = 2;
  e.Cents = 15000;
  e.Hour = 0x09;
  e.Minute = 0x05;
  reg->WriteSlot(12, e);
  ASSERT_EQ(Call(mTakePort), TValue::Int(1));
  TValueParams p({TValue::Int(12), TValue(), TValue(), TValue(), TValue(), TValue(), TValue(), TValue()});
  EXPECT_EQ(Call(mGetSlotEJ, p), TValue::Int(1));
  const std::vector<TValue> expected = {TValue::Int(12), TValue::Text(u"09:05"), TValue::Int(1), TValue::Int(3),
                                        TValue::Int(0),  TValue::Int(2),         TValue::Int(0), TValue::Double(150.0)};
  EXPECT_EQ(p.Values(), expected);

  // An empty slot fails with 11 and leaves the host's values alone.
  TValueParams empty({TValue::Int(13), TValue::Text(u"keep"), TValue(), TValue(), TValue(), TValue(), TValue(), TValue()});
  EXPECT_EQ(Call(mGetSlotEJ, empty), TValue::Int(0));
  EXPECT_EQ(LastError(), 11);
  EXPECT_EQ(empty.Values()[1], TValue::Text(u"keep"));

  // A later success leaves the error state of the failure in place.
  TValueParams clock6(std::vector<TValue>(6));
  EXPECT_EQ(Call(mGetTimeKKM, clock6), TValue::Int(1));
  EXPECT_EQ(LastError(), 11);
}

// Reading the BCD bytes: year 0x09 gives 2009, month 0x07 gives 7 and day 0x14 gives 14, then hour
// 15, minute 16 and second 17. The weekday byte reaches none of the six outputs.
TEST_F(PelarcomDevice, ClockYearIsTwoDigitsPlus2000) {
  reg->ClockBytes = {0x17, 0x16, 0x15, 0x02, 0x14, 0x07, 0x09};  // ss nn hh weekday dd mm yy, BCD
  ASSERT_EQ(Call(mTakePort), TValue::Int(1));
  TValueParams p(std::vector<TValue>(6));
  EXPECT_EQ(Call(mGetTimeKKM, p), TValue::Int(1));
  const std::vector<TValue> expected = {TValue::Int(2009), TValue::Int(7),  TValue::Int(14),
                                        TValue::Int(15),   TValue::Int(16), TValue::Int(17)};
  EXPECT_EQ(p.Values(), expected);
}

// GetKkmNumber loads the serial into the KkmNumber property; LockKKM and UnlockKKM set and clear
// the emulator's Locked flag.
TEST_F(PelarcomDevice, SerialLockAndUnlock) {
  reg->SetSerial(12345678);
  ASSERT_EQ(Call(mTakePort), TValue::Int(1));
  EXPECT_EQ(Call(mGetKkmNumber), TValue::Int(1));
  EXPECT_EQ(Prop(propKkmNumber), TValue::Int(12345678));
  EXPECT_EQ(Call(mLockKKM), TValue::Int(1));
  EXPECT_TRUE(reg->Locked);
  EXPECT_EQ(Call(mUnlockKKM), TValue::Int(1));
  EXPECT_FALSE(reg->Locked);
}

TEST_F(PelarcomDevice, PrintStrPrintsTheTextProperty) {
  ASSERT_EQ(Call(mTakePort), TValue::Int(1));
  ASSERT_EQ(obj.SetPropVal(propStrForPrint, TValue::Text(u"Спасибо за покупку")), 0);
  EXPECT_EQ(Call(mPrintStr), TValue::Int(1));
  EXPECT_EQ(reg->Tape.Lines().back(), A("Спасибо за покупку"));
  EXPECT_EQ(Texts().back(), A("Спасибо за покупку"));

  // A silent register fails the line with the link's code, neither 0 nor a code left by an
  // earlier call.
  reg->Faults.push_back(TFault{0xA1, 2, 2, TFaultKind::NoEcho});
  EXPECT_EQ(Call(mPrintStr), TValue::Int(0));
  EXPECT_EQ(LastError(), 2);
  // This call is here only to leave code 11 behind, so the next PrintStr shows that a link failure
  // writes its own code 2 over it.
  TValueParams p({TValue::Int(13), TValue(), TValue(), TValue(), TValue(), TValue(), TValue(), TValue()});
  EXPECT_EQ(Call(mGetSlotEJ, p), TValue::Int(0));  // empty slot: code 11
  EXPECT_EQ(Call(mPrintStr), TValue::Int(0));
  EXPECT_EQ(LastError(), 2);
  EXPECT_EQ(LastErrorText(), u"Ошибка интерфейса с ККМ.");
}

// FreePort with no port taken is not an error: it returns 0, leaves code 0 and never opens the
// line.
TEST_F(PelarcomDevice, FreePortWithoutAPortDoesNothing) {
  TValueParams none;
  EXPECT_EQ(obj.CallAsProc(mFreePort, none), 0);
  EXPECT_EQ(LastError(), 0);
  EXPECT_EQ(line().OpenCount, 0);
}

// A fresh object that never got Init: both call paths answer 1, and the result keeps its preset 5,
// so nothing was written to it.
TEST_F(PelarcomDevice, CallsBeforeInitEndThroughTheWrapper) {
  TPelarcomObject fresh(ctx);
  TValueParams none;
  TValue result = TValue::Int(5);
  EXPECT_EQ(fresh.CallAsFunc(mTakePort, result, none), 1);
  EXPECT_EQ(result, TValue::Int(5));
  EXPECT_EQ(fresh.CallAsProc(mFreePort, none), 1);
}

}  // namespace
