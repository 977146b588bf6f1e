// The print methods of the receipt-online object: the receipt tables, the discount rules, the
// traces, and what the emulated register puts on its paper tape.
#include "addin/tests/DeviceFixture.h"
#include "addin/tests/ReceiptTables.h"
#include "dbf/tests/TestTable.h"
#include "driver/ZTV100KClass.h"
#include "platform/CodePage.h"
#include "receipt/CashRegister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace pelarcom;
using dbftest::TTable;

using namespace receipttables;

// Every test here starts connected. The constructor writes a two-line body, a one-line header and
// a one-line footer into its own tables folder, points PathToDBF at it and takes the port.
struct PelarcomReceipt : PelarcomDevice {
  std::string tables = dir.Path() + "/tables";

  PelarcomReceipt() {
    fs::ForceDirectories(tables);
    SetSetting(settings::PathToDBF, tables);
    WriteBody(Body()
                  .Add({Dos("Молоко"), "45.90", "1", "2"})
                  .Add({Dos("Хлеб"), "19.99", "1.5", "1"}));
    WriteLines("CheckZG.dbf", Lines().Add({Dos("МАГАЗИН")}));
    WriteLines("CheckKN.dbf", Lines().Add({Dos("СПАСИБО")}));
    EXPECT_EQ(Call(mTakePort), TValue::Int(1));
  }

  void WriteBody(const TTable& t) { dbftest::WriteFile(tables + "/Check.dbf", t.Bytes()); }
  void WriteLines(const char* name, const TTable& t) { dbftest::WriteFile(tables + "/" + name, t.Bytes()); }

  // The default cash of 1000 covers the default tables' total of 75.89.
  TValue PrnCheck(double cash = 1000) {
    TValueParams p({TValue::Double(cash)});
    return Call(mPrnCheck, p);
  }
  std::vector<std::string> Tape() const { return reg->Tape.Utf8Lines(); }
  bool OnTape(const std::string& utf8) const {
    const auto t = Tape();
    return std::find(t.begin(), t.end(), utf8) != t.end();
  }
};

// Worked total: Хлеб at 1.5 x 19.99 = 29.985 prints as 29.99 under department 1. Adding Молоко at
// 45.90 gives 75.89, and the receipt counter goes from 41 to 42.
TEST_F(PelarcomReceipt, SaleReceiptGoesOnTheTapeAndTheCountersFollow) {
  reg->SetShift(7);
  reg->SetReceiptNumber(41);
  ASSERT_EQ(PrnCheck(), TValue::Int(1));
  EXPECT_TRUE(OnTape("МАГАЗИН"));
  EXPECT_TRUE(OnTape("Молоко"));
  // The quantity prints with two decimals, 1.50, before the price.
  EXPECT_TRUE(OnTape("1.50 x 19.99")) << ::testing::PrintToString(Tape());
  EXPECT_TRUE(OnTape("ОТД1               29.99"));
  EXPECT_TRUE(OnTape("ИТОГ               75.89"));
  EXPECT_TRUE(OnTape("СПАСИБО"));
  EXPECT_EQ(Prop(propKLNum), TValue::Int(7));
  EXPECT_EQ(Prop(propCheckNum), TValue::Int(42));  // the register counted the receipt
  EXPECT_EQ(obj.Driver()->Receipt->Count(), 0);     // emptied after a complete print
}

// A tape row: the label on the left, the amount on the right of 24 characters.
std::string Row(const std::string& labelUtf8, const std::string& amount) {
  // Pads with spaces to 24 columns; for example, Row("ИТОГ", "75.89") gives the 15-space row the
  // sale test expects. When the label and amount already fill 24 or more, one space still
  // separates them.
  const std::size_t used = A(labelUtf8).size() + amount.size();
  return labelUtf8 + std::string(used < 24 ? 24 - used : 1, ' ') + amount;
}

// Records marked deleted are skipped in the body, the header and the footer alike. With every sale
// deleted the receipt still prints, with a zero total.
TEST_F(PelarcomReceipt, RecordsMarkedDeletedAreNotPrinted) {
  // A configuration that deletes a row without packing the table leaves it there, marked.
  const std::vector<std::string> milk = {Dos("Молоко"), "45.90", "1", "2"}, bread = {Dos("Хлеб"), "19.99", "1.5", "1"},
                                 salt = {Dos("Соль"), "12.00", "2", "4"};
  const TTable header = Lines().Add({Dos("МАГАЗИН")}), footer = Lines().Add({Dos("СПАСИБО")});
  struct Case {
    const char* what;
    TTable body, header, footer;
    std::vector<std::string> tape;  // what the receipt prints, in order
  };
  const Case cases[] = {
      {"first sale deleted", Body().AddDeleted(milk).Add(bread).Add(salt), header, footer,
       {"МАГАЗИН", "Хлеб", "1.50 x 19.99", Row("ОТД1", "29.99"), "Соль", "2.00 x 12.00", Row("ОТД4", "24.00"),
        Row("ИТОГ", "53.99"), Row("НАЛИЧНЫМИ", "53.99"), "СПАСИБО"}},
      {"middle sale deleted", Body().Add(milk).AddDeleted(bread).Add(salt), header, footer,
       {"МАГАЗИН", "Молоко", "1 x 45.90", Row("ОТД2", "45.90"), "Соль", "2.00 x 12.00", Row("ОТД4", "24.00"),
        Row("ИТОГ", "69.90"), Row("НАЛИЧНЫМИ", "69.90"), "СПАСИБО"}},
      {"last sale deleted", Body().Add(milk).Add(bread).AddDeleted(salt), header, footer,
       {"МАГАЗИН", "Молоко", "1 x 45.90", Row("ОТД2", "45.90"), "Хлеб", "1.50 x 19.99", Row("ОТД1", "29.99"),
        Row("ИТОГ", "75.89"), Row("НАЛИЧНЫМИ", "75.89"), "СПАСИБО"}},
      {"every sale deleted", Body().AddDeleted(milk).AddDeleted(bread), header, footer,
       {"МАГАЗИН", Row("ИТОГ", "0.00"), Row("НАЛИЧНЫМИ", "0.00"), "СПАСИБО"}},
      {"header lines deleted", Body().Add(milk),
       Lines().AddDeleted({Dos("СТАРЫЙ")}).Add({Dos("МАГАЗИН")}).AddDeleted({Dos("УДАЛЁН")}), footer,
       {"МАГАЗИН", "Молоко", "1 x 45.90", Row("ОТД2", "45.90"), Row("ИТОГ", "45.90"), Row("НАЛИЧНЫМИ", "45.90"),
        "СПАСИБО"}},
      {"end lines deleted", Body().Add(milk), header,
       Lines().Add({Dos("СПАСИБО")}).AddDeleted({Dos("ЖДЁМ ВАС")}).AddDeleted({Dos("СНОВА")}),
       {"МАГАЗИН", "Молоко", "1 x 45.90", Row("ОТД2", "45.90"), Row("ИТОГ", "45.90"), Row("НАЛИЧНЫМИ", "45.90"),
        "СПАСИБО"}},
  };
  for (const Case& c : cases) {
    WriteBody(c.body);
    WriteLines("CheckZG.dbf", c.header);
    WriteLines("CheckKN.dbf", c.footer);
    // Only the lines this receipt adds are compared, since the tape keeps the lines of earlier
    // cases.
    const std::size_t before = reg->Tape.Lines().size();
    ASSERT_EQ(PrnCheck(), TValue::Int(1)) << c.what;
    const auto tape = Tape();
    EXPECT_EQ(std::vector<std::string>(tape.begin() + static_cast<std::ptrdiff_t>(before), tape.end()), c.tape)
        << c.what;
  }
}

// The last trace line of each call states its outcome: the shift and receipt number on success, or
// the code in parentheses and its text on failure.
TEST_F(PelarcomReceipt, EveryCallEndsItsTraceWithHowItEnded) {
  reg->SetShift(7);
  reg->SetReceiptNumber(41);
  ASSERT_EQ(PrnCheck(), TValue::Int(1));
  EXPECT_EQ(Texts().back(), A("Чек напечатан: смена 7, чек 42"));
  // With no cash in the drawer the return fails with code 19.
  reg->SetCashCents(0);
  EXPECT_EQ(Call(mPrnVozv), TValue::Int(0));
  EXPECT_EQ(Texts().back(), A("Чек не напечатан: (19) Недостаточно наличных в кассе."));
  EXPECT_EQ(Call(mTakePort), TValue::Int(1));
  EXPECT_EQ(Texts().back(), A("Связь с ККМ установлена"));
  reg->Silent = true;
  EXPECT_EQ(Call(mTakePort), TValue::Int(0));
  EXPECT_EQ(Texts().back(), A("Связь с ККМ не установлена: (2) Ошибка интерфейса с ККМ."));
}

// The four lines must appear in this order after those already traced, with other lines allowed
// between them. Each search starts just past the previous match.
TEST_F(PelarcomReceipt, TraceOfOneReceiptInOrder) {
  WriteBody(Body().Add({Dos("Хлеб"), "19.99", "1.5", "2"}));
  const std::size_t before = Texts().size();
  ASSERT_EQ(PrnCheck(), TValue::Int(1));
  const auto texts = Texts();
  // The body row is traced as the name padded to 40 characters, then the department, the quantity
  // with three decimals and the price with two.
  const std::vector<std::string> expected = {A("Начало формирования чека"), A("Данные из Check.dbf"),
                                             A("Хлеб") + std::string(36, ' ') + " 2  1.500 x 19.99",
                                             A("Начало печати чека")};
  std::size_t at = before;
  for (const std::string& line : expected) {
    const auto it = std::find(texts.begin() + static_cast<std::ptrdiff_t>(at), texts.end(), line);
    ASSERT_NE(it, texts.end()) << cp::Win1251ToUtf8(line);
    at = static_cast<std::size_t>(it - texts.begin()) + 1;
  }
  // The price and quantity reached the register as 19.99 and 1.5.
  EXPECT_TRUE(OnTape("1.50 x 19.99")) << ::testing::PrintToString(Tape());
}

// The separator from ctx.Formats replaces the point in the traced quantity and price, giving 1,500
// and 19,99.
TEST_F(PelarcomReceipt, SaleTraceUsesTheRegionalDecimalSeparator) {
  ctx.Formats.DecimalSeparator = ',';
  WriteBody(Body().Add({Dos("Хлеб"), "19.99", "1.5", "2"}));
  ASSERT_EQ(PrnCheck(), TValue::Int(1));
  const auto texts = Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), A("Хлеб") + std::string(36, ' ') + " 2  1,500 x 19,99"), texts.end());
}

// With the register's discount setting on, 99, -99 and 10 print, while 100 and -100 fail with 103.
// With the setting off, a nonzero discount fails with 106 while 0 prints. A failure puts nothing
// on the tape.
TEST_F(PelarcomReceipt, DiscountRules) {
  struct Case {
    int discount;
    bool discountSetting;
    std::int32_t code;  // 0: printed
  } cases[] = {
      {100, true, 103}, {-100, true, 103}, {99, true, 0}, {-99, true, 0}, {5, false, 106}, {0, false, 0}, {10, true, 0},
  };
  for (const auto& c : cases) {
    reg->SetSetting(4, c.discountSetting ? 1 : 0);
    ASSERT_EQ(Call(mTakePort), TValue::Int(1));
    ASSERT_EQ(obj.SetPropVal(propDiscount, TValue::Int(c.discount)), 0);
    const std::size_t printed = reg->Tape.Lines().size();
    EXPECT_EQ(PrnCheck(), TValue::Int(c.code == 0 ? 1 : 0)) << c.discount;
    if (c.code != 0) {
      EXPECT_EQ(LastError(), c.code) << c.discount;
      EXPECT_EQ(reg->Tape.Lines().size(), printed) << c.discount;
    }
  }
  const auto tape = Tape();
  // Only the 10% case can leave a line starting with "СКИДКА 10%".
  EXPECT_TRUE(std::any_of(tape.begin(), tape.end(), [](const std::string& l) { return l.rfind("СКИДКА 10%", 0) == 0; }))
      << ::testing::PrintToString(tape);
}

// The range check comes before the tables are opened: with the folder missing, the code is still
// 103, not 100.
TEST_F(PelarcomReceipt, DiscountRangeIsCheckedBeforeAnyTable) {
  SetSetting(settings::PathToDBF, dir.Path() + "/no-such-folder");
  ASSERT_EQ(obj.SetPropVal(propDiscount, TValue::Int(-100)), 0);
  EXPECT_EQ(PrnCheck(), TValue::Int(0));
  EXPECT_EQ(LastError(), 103);
  EXPECT_EQ(LastErrorText(), u"Не верное значение скидки. Значение должно лежать в диапазоне -99..99");
}

// Each case removes one table and restores it afterwards. PrnP prints without the body table, and
// a table failure prints nothing and leaves the port open.
TEST_F(PelarcomReceipt, MissingTables) {
  struct Case {
    const char* remove;
    Method method;
    std::int32_t code;  // 0: printed
    std::u16string text;
  } cases[] = {
      {"Check.dbf", mPrnCheck, 100, u"Ошибка открытия файла тела чека (Check.dbf)"},
      {"Check.dbf", mPrnVozv, 100, u"Ошибка открытия файла тела чека (Check.dbf)"},
      {"Check.dbf", mPrnP, 0, u""},
      {"CheckZG.dbf", mPrnCheck, 104, u"Ошибка открытия файла заголовка чека (CheckZG.dbf)"},
      {"CheckKN.dbf", mPrnP, 105, u"Ошибка открытия файла конца чека (CheckKN.dbf)"},
  };
  for (const auto& c : cases) {
    const std::string saved = dbftest::ReadFile(tables + "/" + c.remove);
    std::remove((tables + "/" + c.remove).c_str());
    const std::size_t printed = reg->Tape.Lines().size();
    // The cash goes as an Int here, not a Double.
    TValueParams cash({TValue::Int(100)});
    EXPECT_EQ(Call(c.method, cash), TValue::Int(c.code == 0 ? 1 : 0)) << c.remove << " " << c.method;
    if (c.code != 0) {
      EXPECT_EQ(LastError(), c.code);
      EXPECT_EQ(LastErrorText(), c.text);
      EXPECT_EQ(reg->Tape.Lines().size(), printed);
      EXPECT_TRUE(line().IsOpen());  // the port is untouched
    }
    dbftest::WriteFile(tables + "/" + c.remove, saved);
  }
}

// PrnCheck reports the body table (100), while PrnP, which needs no body, reports the header table
// (104). Setting the path back lets the receipt print again.
TEST_F(PelarcomReceipt, FolderThatDoesNotExist) {
  SetSetting(settings::PathToDBF, dir.Path() + "/no-such-folder");
  EXPECT_EQ(PrnCheck(), TValue::Int(0));
  EXPECT_EQ(LastError(), 100);
  EXPECT_EQ(Call(mPrnP), TValue::Int(0));
  EXPECT_EQ(LastError(), 104);
  SetSetting(settings::PathToDBF, tables);
  EXPECT_EQ(PrnCheck(), TValue::Int(1));
}

TEST_F(PelarcomReceipt, FolderWithOrWithoutFinalSeparatorOpensTheSameTables) {
  for (const std::string& folder : {tables, tables + "/"}) {
    SetSetting(settings::PathToDBF, folder);
    EXPECT_EQ(PrnCheck(), TValue::Int(1)) << folder;
  }
}

// An empty header is allowed, and the footer keeps its first three lines; the fourth is dropped
// without setting an error.
TEST_F(PelarcomReceipt, HeaderAndEndLines) {
  WriteLines("CheckZG.dbf", Lines());  // empty
  WriteLines("CheckKN.dbf", Lines().Add({Dos("ОДИН")}).Add({Dos("ДВА")}).Add({Dos("ТРИ")}).Add({Dos("ЧЕТЫРЕ")}));
  ASSERT_EQ(Call(mPrnP), TValue::Int(1));
  EXPECT_EQ(obj.Driver()->Receipt->HeaderCount(), 0);
  EXPECT_EQ(obj.Driver()->Receipt->FooterCount(), 3);
  EXPECT_TRUE(OnTape("ТРИ"));
  EXPECT_FALSE(OnTape("ЧЕТЫРЕ"));
  EXPECT_EQ(LastError(), 0);  // the dropped line does not fail the call
}

TEST_F(PelarcomReceipt, LinesBeyondTheThirdAreReportedOncePerTable) {
  TTable many = Lines();
  for (int i = 0; i < 1000; ++i) many.Add({Dos("СТРОКА ") + std::to_string(i)});
  WriteLines("CheckZG.dbf", many);
  WriteLines("CheckKN.dbf", many);
  ASSERT_EQ(Call(mPrnP), TValue::Int(1));
  const auto texts = Texts();
  for (const char* refusal : {"ERROR (22) Заголовок чека не может содержать более 3 строк.",
                              "ERROR (23) Окончание чека не может содержать более 3 строк."})
    EXPECT_EQ(std::count(texts.begin(), texts.end(), A(refusal)), 1) << refusal;
  EXPECT_TRUE(OnTape("СТРОКА 2"));
  EXPECT_FALSE(OnTape("СТРОКА 3"));
}

TEST_F(PelarcomReceipt, ReturnAndCashlessReceipts) {
  reg->SetCashCents(0);
  EXPECT_EQ(Call(mPrnVozv), TValue::Int(0));  // nothing in the drawer to pay back
  EXPECT_EQ(LastError(), 19);
  reg->SetCashCents(100000);
  ASSERT_EQ(Call(mTakePort), TValue::Int(1));
  ASSERT_EQ(Call(mPrnVozv), TValue::Int(1));
  EXPECT_TRUE(OnTape("ВОЗВРАТ"));
  // Credit set to 1 makes the next sale non-cash.
  ASSERT_EQ(obj.SetPropVal(propCredit, TValue::Int(1)), 0);
  ASSERT_EQ(PrnCheck(), TValue::Int(1));
  const auto tape = Tape();
  EXPECT_TRUE(std::any_of(tape.begin(), tape.end(), [](const std::string& l) { return l.rfind("БЕЗНАЛИЧНЫМИ", 0) == 0; }));
}

// A receipt failing on a silent register closes the port. Until TakePort, the next call fails with
// code 7 even though the register answers again.
TEST_F(PelarcomReceipt, FailedReceiptClosesThePortAndTheNextOneNeedsTakePort) {
  reg->Silent = true;  // the register stops answering before the receipt
  EXPECT_EQ(PrnCheck(), TValue::Int(0));
  EXPECT_FALSE(line().IsOpen());
  reg->Silent = false;
  EXPECT_EQ(PrnCheck(), TValue::Int(0));
  EXPECT_EQ(LastError(), 7);
  EXPECT_EQ(LastErrorText(), u"Необходимо произвести подключение к ККМ.");
  EXPECT_EQ(Call(mTakePort), TValue::Int(1));
  EXPECT_EQ(PrnCheck(), TValue::Int(1));
}

// A receipt is reported printed when the register has counted it. A register that goes silent
// as it prints cannot say so: the call fails, and the cashier's retry, once the register answers
// again, prints nothing and reports the receipt printed.
TEST_F(PelarcomReceipt, ReceiptTheRegisterCannotConfirmIsNotReportedPrintedAndItsRetryPrintsNothing) {
  reg->SetReceiptNumber(41);
  ASSERT_EQ(PrnCheck(), TValue::Int(1));
  ASSERT_EQ(Prop(propCheckNum), TValue::Int(42));
  reg->Dialogue.Faults.SilentAfterClose = true;  // it prints, then answers nothing any more
  // The register prints and then falls silent, so the call cannot read the counter. It answers 0
  // with code 2, although ReceiptsPrinted is already 2.
  EXPECT_EQ(PrnCheck(), TValue::Int(0));
  EXPECT_EQ(LastError(), 2);
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 2);
  const auto texts = Texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t.find(A("Не удалось прочитать счетчик чеков после закрытия чека")) != std::string::npos;
  }));
  reg->Dialogue.Faults.SilentAfterClose = false;
  reg->DeafUntilMs = 0;  // the line is mended
  ASSERT_EQ(Call(mTakePort), TValue::Int(1));
  // The retry answers 1 without a third print, and CheckNum 43 is the counter the second receipt
  // left.
  EXPECT_EQ(PrnCheck(), TValue::Int(1));
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 2);
  EXPECT_EQ(Prop(propCheckNum), TValue::Int(43));
}

TEST_F(PelarcomReceipt, OnlineModeRefusedIsALinkFailure) {
  // Three SetLinkMode calls of ten attempts each go unanswered.
  reg->Faults.push_back(TFault{0x12, reg->FramesOf(0x12) + 1, 30, TFaultKind::NoEcho});
  EXPECT_EQ(PrnCheck(), TValue::Int(0));
  EXPECT_EQ(LastError(), 2);
  EXPECT_EQ(LastErrorText(), u"Ошибка интерфейса с ККМ.");
  EXPECT_FALSE(line().IsOpen());
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 0);
}

// Purchases an earlier attempt left in the register never print with a later receipt. Where the
// opening keys ("СБ,СБ") empty the register's receipt, the next run starts afresh; on the models
// without such keys the call ends with a code until the cashier clears the register.
TEST_F(PelarcomReceipt, PurchasesLeftInTheRegisterNeverPrintWithTheNextReceipt) {
  // code is the error the first call is expected to report, except where the keys cancel a refused
  // close.
  struct Case {
    const char* what;
    bool nonCash;
    std::function<void(TRegisterModel&)> fault;
    std::int32_t code;        // of the call that meets the fault, 0: it succeeds where keys cancel
  };
  const Case faults[] = {
      {"non-cash close refused once", true, [](TRegisterModel& r) { r.Dialogue.Faults.CreditClosesRefused = 1; }, 10},
      {"second purchase never acknowledged", false,
       [](TRegisterModel& r) { r.Faults.push_back(TFault{0x13, r.FramesOf(0x13) + 1, 10, TFaultKind::NoEcho}); }, 2},
  };
  const std::string total = Row("ИТОГ", "75.89");
  for (const char* profile : {"100K-1001", "100K-1002", "100F", "100MK", "100MK-01"}) {
    for (const Case& c : faults) {
      const std::string what = std::string(profile) + ", " + c.what;
      UseRegister(profile);
      reg->SetCashCents(100000);
      ASSERT_EQ(Call(mTakePort), TValue::Int(1)) << what;
      ASSERT_EQ(obj.SetPropVal(propCredit, TValue::Int(c.nonCash ? 1 : 0)), 0);
      c.fault(*reg);
      // Here only the "100K" profiles count as models whose keys cancel a held receipt.
      const bool keysCancel = std::string(profile).rfind("100K", 0) == 0;
      const TValue first = PrnCheck();
      // A refused non-cash close on such a model is recovered inside the same call, so the first
      // call already succeeds.
      if (keysCancel && c.code == 10) {
        EXPECT_EQ(first, TValue::Int(1)) << what << ": run again after the keys cancelled";
      } else {
        EXPECT_EQ(first, TValue::Int(0)) << what;
        EXPECT_EQ(LastError(), c.code) << what;
        EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 0) << what;
        // The cashier tries again.
        ASSERT_EQ(Call(mTakePort), TValue::Int(1)) << what;
        const TValue again = PrnCheck();
        if (keysCancel) {
          EXPECT_EQ(again, TValue::Int(1)) << what;
        } else {
          EXPECT_EQ(again, TValue::Int(0)) << what;
          EXPECT_EQ(LastError(), 6) << what;
          EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 0) << what;
          // Until the register's own key clears what it holds.
          ASSERT_EQ(Call(mTakePort), TValue::Int(1)) << what;
          // PressKeys sends the register's own "СБ" key through the driver, clearing what the
          // register holds as a cashier would.
          ASSERT_TRUE(obj.Driver()->PressKeys(A("СБ"))) << what;
          EXPECT_EQ(PrnCheck(), TValue::Int(1)) << what;
        }
      }
      // Whichever path was taken, one receipt printed, and each purchase and the total appear once
      // on the tape.
      EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1) << what;
      const auto tape = Tape();
      EXPECT_EQ(std::count(tape.begin(), tape.end(), "Молоко"), 1) << what;
      EXPECT_EQ(std::count(tape.begin(), tape.end(), "Хлеб"), 1) << what;
      EXPECT_EQ(std::count(tape.begin(), tape.end(), total), 1) << what << ::testing::PrintToString(tape);
    }
  }
}

// A call fails after the register took its close (the line died before the register reported
// it). The cashier calls again with the same tables: the register's counter and journal say
// whether the receipt was printed, and it is printed once whatever happened.
TEST_F(PelarcomReceipt, ReceiptWhoseCloseWentUnseenIsPrintedOnce) {
  using K = TRegisterModel::TOutage::TKind;
  struct Case {
    const char* what;
    std::function<void(TRegisterModel&)> fault;
    bool closedByTheFailedCall;
    const char* traced;
  };
  const Case cases[] = {
      {"silent from the close on, after taking it",
       [](TRegisterModel& r) { r.Outages.push_back({K::SilentAfter, r.FramesTaken + 1, 20000, 0x19}); }, true,
       "повторно не печатается"},
      {"silent from the close on, before taking it",
       [](TRegisterModel& r) { r.Outages.push_back({K::SilentBefore, r.FramesTaken + 1, 20000, 0x19}); }, false,
       "Чек прошлого вызова кассой не напечатан"},
  };
  // Each case uses a fresh 100K-1002 register with credit on and receipt number 41.
  for (const Case& c : cases) {
    UseRegister("100K-1002");
    ASSERT_EQ(Call(mTakePort), TValue::Int(1)) << c.what;
    ASSERT_EQ(obj.SetPropVal(propCredit, TValue::Int(1)), 0);
    reg->SetReceiptNumber(41);
    c.fault(*reg);
    EXPECT_EQ(PrnCheck(), TValue::Int(0)) << c.what;
    EXPECT_EQ(LastError(), 2) << c.what;
    // The counter is read from two bytes of the emulator's RAM at CheckNo, high byte first; 0x00
    // and 0x2A give 42.
    std::int32_t counter = reg->Ram[reg->Layout().CheckNo] << 8 | reg->Ram[reg->Layout().CheckNo + 1];
    EXPECT_EQ(counter, c.closedByTheFailedCall ? 42 : 41) << c.what;
    // Advancing 30 s passes the 20 s outage, so the register answers the retry.
    clock.Advance(30000);
    ASSERT_EQ(Call(mTakePort), TValue::Int(1)) << c.what;
    // Both cases end with one receipt and CheckNum 42. A close already taken prints nothing more,
    // a close never taken prints now, and the trace says which.
    EXPECT_EQ(PrnCheck(), TValue::Int(1)) << c.what;
    const auto texts = Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [&](const std::string& t) { return t.find(A(c.traced)) != std::string::npos; }))
        << c.what;
    EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1) << c.what;
    EXPECT_EQ(Prop(propCheckNum), TValue::Int(42)) << c.what;
    const auto tape = Tape();
    EXPECT_EQ(std::count(tape.begin(), tape.end(), "Молоко"), 1) << c.what;
    EXPECT_EQ(obj.Driver()->Receipt->Count(), 0) << c.what << ": emptied as after a print";
  }
}

// The close is taken while the register is silent for 60 s. The retry cannot read the journal and
// must neither print nor claim success, while new tables after it still print.
TEST_F(PelarcomReceipt, UnseenCloseThatCannotBeCheckedPrintsNothingAndOtherTablesPrintAfterIt) {
  UseRegister("100K-1002");
  ASSERT_EQ(Call(mTakePort), TValue::Int(1));
  ASSERT_EQ(obj.SetPropVal(propCredit, TValue::Int(1)), 0);
  // The register takes the close and answers nothing for a minute.
  reg->Outages.push_back({TRegisterModel::TOutage::TKind::SilentAfter, reg->FramesTaken + 1, 60000, 0x19});
  EXPECT_EQ(PrnCheck(), TValue::Int(0));
  EXPECT_EQ(LastError(), 2);
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 0) << "closed, waiting for its sanction";
  clock.Advance(60000);
  // The register answers again, but its journal stays dark: the counter moved, and whether by
  // this receipt cannot be told.
  reg->Faults.clear();
  reg->Faults.push_back(TFault{0x16, reg->FramesOf(0x16) + 1, 1000, TFaultKind::NoEcho});
  ASSERT_EQ(Call(mTakePort), TValue::Int(1));
  // The retry answers 0 with code 2, yet it gives the waiting receipt its sanction, which is why
  // ReceiptsPrinted reaches 1.
  EXPECT_EQ(PrnCheck(), TValue::Int(0));
  EXPECT_EQ(LastError(), 2);
  const auto texts = Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      A("Не удалось узнать у кассы, напечатан ли чек прошлого вызова; чек не печатается")),
            texts.end());
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1) << "the closed receipt got its sanction";
  reg->Faults.clear();
  // Another receipt in the tables is another sale: it prints after the earlier one.
  WriteBody(Body().Add({Dos("Соль"), "12.00", "2", "4"}));
  ASSERT_EQ(Call(mTakePort), TValue::Int(1));
  // The changed body makes this call a new sale, traced as tables describing another receipt, and
  // it prints as the second receipt.
  EXPECT_EQ(PrnCheck(), TValue::Int(1));
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 2);
  const auto tape = Tape();
  EXPECT_EQ(std::count(tape.begin(), tape.end(), "Молоко"), 1);
  EXPECT_EQ(std::count(tape.begin(), tape.end(), "Соль"), 1);
  const auto after = Texts();
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const std::string& t) {
    return t.find(A("таблицы описывают другой чек")) != std::string::npos;
  }));
}

// Each case writes a bad body and checks that nothing printed. It then writes a good body and
// expects the next receipt to print.
TEST_F(PelarcomReceipt, BadTablesEndTheCallAndTheNextCallWorks) {
  struct Case {
    const char* what;
    TTable body;
    int result;          // CallAsFunc's answer: 0 with a value, 1 through the wrapper
    std::int32_t code;   // the error code when the value is 0
  };
  TTable many = Body();
  // 400 rows end the call with code 16.
  for (int i = 0; i < 400; ++i) many.Add({Dos("Товар"), "1.00", "1", "1"});
  const Case cases[] = {
      {"missing field", TTable({{"NAME", 'C', 40}, {"PRICE", 'N', 12, 2}, {"KOLVO", 'N', 10, 3}}).Add({"X", "1", "1"}), 1, 0},
      {"price not a number", Body().Add({Dos("Хлеб"), "abc", "1", "1"}), 0, 14},
      {"400 records", many, 0, 16},
      {"department 9", Body().Add({Dos("Хлеб"), "1.00", "1", "9"}), 0, 12},
  };
  for (const auto& c : cases) {
    WriteBody(c.body);
    const std::size_t printed = reg->Tape.Lines().size();
    TValueParams cash({TValue::Int(100)});
    // Preset to -1, so the check for 0 shows that the method wrote the result.
    TValue result = TValue::Int(-1);
    EXPECT_EQ(obj.CallAsFunc(mPrnCheck, result, cash), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(result, TValue::Int(0)) << c.what;
      EXPECT_EQ(LastError(), c.code) << c.what;
    } else {
      // When the call ends through the wrapper, the last trace line is the method-call error text
      // for PrnCheck followed by CRLF.
      EXPECT_EQ(Texts().back().rfind(A("Ошибка вызова метода PrnCheck\r\n"), 0), 0u) << c.what;
    }
    EXPECT_EQ(reg->Tape.Lines().size(), printed) << c.what << ": nothing may be printed";
    // The table is closed again: the next receipt reads the good tables.
    WriteBody(Body().Add({Dos("Молоко"), "45.90", "1", "2"}));
    EXPECT_EQ(PrnCheck(), TValue::Int(1)) << "after " << c.what;
  }
}

// A newline or carriage return inside a name or header line reaches the tape as a space.
TEST_F(PelarcomReceipt, ControlBytesInTextsPrintAsBlanks) {
  WriteBody(Body().Add({Dos("Мол\nоко"), "45.90", "1", "2"}));
  WriteLines("CheckZG.dbf", Lines().Add({Dos("МАГ\rАЗИН")}));
  ASSERT_EQ(PrnCheck(), TValue::Int(1));
  EXPECT_TRUE(OnTape("Мол око")) << ::testing::PrintToString(Tape());
  EXPECT_TRUE(OnTape("МАГ АЗИН")) << ::testing::PrintToString(Tape());
}

TEST_F(PelarcomReceipt, LongNamesAreSentAsTheirFirstEighteenCharacters) {
  WriteBody(TTable({{"NAME", 'C', 254}, {"PRICE", 'N', 12, 2}, {"KOLVO", 'N', 10, 3}, {"OTDEL", 'N', 2}})
                .Add({std::string(254, 'W'), "1.00", "1", "1"}));
  ASSERT_EQ(PrnCheck(), TValue::Int(1));
  EXPECT_TRUE(OnTape(std::string(18, 'W')));
}

TEST_F(PelarcomReceipt, CashParameterIsConvertedAsCOMConvertsIt) {
  // An omitted parameter arrives empty, which COM converts to 0: the receipt prints.
  TValueParams omitted({TValue()});
  EXPECT_EQ(Call(mPrnCheck, omitted), TValue::Int(1));
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1);
  // A text with a comma decimal converts, and the second receipt prints.
  TValueParams text({TValue::Text(u"100,50")});
  EXPECT_EQ(Call(mPrnCheck, text), TValue::Int(1));
  TValueParams words({TValue::Text(u"много")});
  TValue result = TValue::Int(-1);
  // "много" does not convert: CallAsFunc itself answers 1, and no third receipt prints.
  EXPECT_EQ(obj.CallAsFunc(mPrnCheck, result, words), 1);
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 2);
}

}  // namespace
