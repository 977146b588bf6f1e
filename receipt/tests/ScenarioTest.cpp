// Whole receipts on the emulated register, judged by its paper tape and the trace.
#include "ScenarioFixture.h"

#include "driver/DeviceErrors.h"
#include "driver/MemoryMap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// A tape row as the emulated register prints it: label on the left, amount on the right of 24.
std::string Row(const std::string& labelUtf8, const std::string& amount) {
  // The width is measured on A(labelUtf8), not on the UTF-8 bytes. For example, a 4-column label
  // with "148.22" uses 10 of the 24 columns and gets 14 spaces. A row already 24 or wider still
  // gets one space.
  const std::size_t used = A(labelUtf8).size() + amount.size();
  return labelUtf8 + std::string(used < 24 ? 24 - used : 1, ' ') + amount;
}

// Each test runs once for each profile in the Models instantiation. The constructor opens the
// driver, so a failed open is recorded as a failure before the body runs.
struct Scenario : TScenarioFixture, ::testing::TestWithParam<const char*> {
  Scenario() : TScenarioFixture(GetParam()) { Open(); }
};

// Uses the default profile "100K-1001", the firmware whose purchase-buffer comparison is tested
// below.
struct Plain : TScenarioFixture, ::testing::Test {
  Plain() { Open(); }
};

TEST_F(Plain, SaleReceiptWithHeaderEndLinesAndDiscount) {
  Sale("Молоко", 45.90, 1, 2);
  Sale("Хлеб", 20.50, 1.5, 1);
  Sale("Сыр российский", 512.30, 0.125, 3);
  Sale("Соль", 12.00, 2, 4);
  ASSERT_TRUE(r.AddHeaderLine(A("ООО Ромашка")));
  ASSERT_TRUE(r.AddHeaderLine(A("Касса 1")));
  ASSERT_TRUE(r.AddFooterLine(A("Спасибо!")));
  ASSERT_TRUE(r.SetCash(500));
  ASSERT_TRUE(r.SetDiscount(-10));
  // Read before Execute, because Execute empties the receipt, as the checks below show.
  const double total = r.Total();
  // Sets 1000.00 in the drawer, so after the cash payment it holds 1000.00 + 148.22 = 1148.22.
  reg.SetCashCents(100000);
  EXPECT_TRUE(r.Execute(true)) << ctx.LastErrorCode;

  // 45.90 + 30.75 + 64.04 (64.0375) + 24.00 = 164.69; discounts 4.59 + 3.08 + 6.40 + 2.40 = 16.47.
  EXPECT_EQ(Tape(), (Lines{"ООО Ромашка", "Касса 1",
                           "Молоко", "1 x 45.90", Row("ОТД2", "45.90"),
                           "Хлеб", "1.50 x 20.50", Row("ОТД1", "30.75"),
                           "Сыр российский", "0.125 x 512.30", Row("ОТД3", "64.04"),
                           "Соль", "2.00 x 12.00", Row("ОТД4", "24.00"),
                           Row("СКИДКА 10%", "-16.47"), Row("ИТОГ", "148.22"), Row("НАЛИЧНЫМИ", "148.22"),
                           "Спасибо!"}));
  EXPECT_DOUBLE_EQ(total, 148.22) << "the computer's total is the register's";
  EXPECT_EQ(reg.Dialogue.ReceiptsPrinted, 1);
  // The streamed front() is evaluated only when the expectation fails, that is, only when
  // Violations is not empty.
  EXPECT_TRUE(reg.Dialogue.Violations.empty()) << reg.Dialogue.Violations.front();
  // The trace numbers the sales from 1.
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(Traced("Добавлена покупка " + std::to_string(i))) << i;
  EXPECT_TRUE(Traced("Добавлена скидка -10"));
  EXPECT_TRUE(Traced("Вывод чека завершен"));
  // The link mode returns to 0 after a receipt. CloseNeverReportedIsNotRunAgain shows the case
  // where it stays 2.
  EXPECT_EQ(reg.LinkMode, 0);

  // Emptied for the next receipt; the lines stay.
  EXPECT_EQ(r.Count(), 0);
  // Cash and discount are cleared together with the sales, while the header and footer lines are
  // kept.
  EXPECT_EQ(r.Cash(), 0);
  EXPECT_EQ(r.DiscountPercent(), 0);
  EXPECT_EQ(r.HeaderCount(), 2);
  EXPECT_EQ(r.FooterCount(), 1);
  std::int32_t number = 0;
  ASSERT_TRUE(drv.GetCheckNumber(number));
  // One printed receipt moves the next receipt number to 2.
  EXPECT_EQ(number, 2);
  double cash = 0;
  ASSERT_TRUE(drv.GetCashInDrawer(cash));
  EXPECT_DOUBLE_EQ(cash, 1148.22);
  TSlotEJ slot;
  // Slot 3 holds the third sale with its rounded sum, 64.04 rather than 64.0375.
  ASSERT_TRUE(drv.ReadSlotEJ(3, slot));
  EXPECT_EQ(slot.Section, 3);
  EXPECT_DOUBLE_EQ(slot.Sum, 64.04);
}

// Prices from one cent up to five integer digits, a long name and an empty one.
TEST_F(Plain, TapeCarriesEveryDigitAndTheNameAsSent) {
  Sale("Шоколад молочный с орехами", 0.01, 1.001, 8);
  Sale("Телевизор", 12345.67, 1, 1);
  Sale("", 99.99, 3, 2);
  ASSERT_TRUE(r.Execute(true)) << ctx.LastErrorCode;
  // The long name keeps its first 18 characters. 1.001 x 0.01 rounds to 0.01, 3 x 99.99 = 299.97,
  // and 0.01 + 12345.67 + 299.97 = 12645.65. A quantity of exactly 1 prints as "1"; other
  // quantities print with at least two decimals.
  EXPECT_EQ(Tape(), (Lines{"Шоколад молочный с", "1.001 x 0.01", Row("ОТД8", "0.01"),
                           "Телевизор", "1 x 12345.67", Row("ОТД1", "12345.67"),
                           "", "3.00 x 99.99", Row("ОТД2", "299.97"),
                           Row("ИТОГ", "12645.65"), Row("НАЛИЧНЫМИ", "12645.65")}));
}

TEST_F(Plain, ReturnReceipt) {
  Sale("Молоко", 45.90, 2, 2);
  ASSERT_TRUE(r.SetDiscount(-10));
  // The discount is set first but is not applied: the return totals the full 2 x 45.90 = 91.80.
  r.SetReturn(true);
  reg.SetCashCents(10000);
  ASSERT_TRUE(r.Execute(true)) << ctx.LastErrorCode;
  EXPECT_EQ(Tape(), (Lines{"Молоко", "2.00 x 45.90", Row("ОТД2", "91.80"), Row("ИТОГ", "91.80"),
                           Row("НАЛИЧНЫМИ", "91.80"), "ВОЗВРАТ"}));
  EXPECT_TRUE(Traced("Чек возврата"));
  EXPECT_EQ(reg.FramesOf(0x20), 0) << "no discount on a return";
  double cash = 0;
  ASSERT_TRUE(drv.GetCashInDrawer(cash));
  // 100.00 in the drawer, less the 91.80 paid back.
  EXPECT_DOUBLE_EQ(cash, 8.20);
  EXPECT_TRUE(r.IsReturn()) << "the flag stays for the caller to change";
}

TEST_F(Plain, ReceiptWithoutSales) {
  ASSERT_TRUE(r.AddHeaderLine("HEAD"));
  ASSERT_TRUE(r.AddFooterLine("END"));
  ASSERT_TRUE(r.Execute(true)) << ctx.LastErrorCode;
  EXPECT_EQ(Tape(), (Lines{"HEAD", Row("ИТОГ", "0.00"), Row("НАЛИЧНЫМИ", "0.00"), "END"}));
  // A receipt with no sales sends none of these three commands.
  EXPECT_EQ(reg.FramesOf(0x10) + reg.FramesOf(0x13) + reg.FramesOf(0x20), 0);
  std::vector<std::uint8_t> keys;
  // Collects, in order, every payload byte sent with command 0x11; the expected bytes fix the
  // exact key sequence for an empty receipt.
  for (const auto& f : reg.Frames)
    if (f.Command == 0x11) keys.insert(keys.end(), f.Payload.begin(), f.Payload.end());
  EXPECT_EQ(keys, (std::vector<std::uint8_t>{23, 23, 22, 31}));
}

TEST_F(Plain, NoDiscountWithTheModeOff) {
  Sale("A", 10, 1, 1);
  ASSERT_TRUE(r.SetDiscount(-10));
  // Turned off after SetDiscount: Execute honours the mode as it stands at that point, so the 10%
  // is dropped and 10.00 is paid in full.
  drv.DiscountMode = false;
  ASSERT_TRUE(r.Execute(true));
  EXPECT_EQ(reg.FramesOf(0x20), 0);
  EXPECT_EQ(Tape().back(), Row("НАЛИЧНЫМИ", "10.00"));
}

TEST_P(Scenario, NonCashReceipt) {
  Sale("Молоко", 45.90, 1, 2);
  r.NonCash = true;
  // 5.00 in the drawer, which must be unchanged after a non-cash payment.
  reg.SetCashCents(500);
  ASSERT_TRUE(r.Execute(true)) << ctx.LastErrorCode;
  EXPECT_EQ(Tape(), (Lines{"Молоко", "1 x 45.90", Row("ОТД2", "45.90"), Row("ИТОГ", "45.90"),
                           Row("БЕЗНАЛИЧНЫМИ", "45.90")}));
  EXPECT_TRUE(Traced("Безналичный чек"));
  // Exactly one frame of command 0x19 is sent.
  EXPECT_EQ(reg.FramesOf(0x19), 1);
  EXPECT_TRUE(reg.Dialogue.Violations.empty());
  double cash = 0;
  ASSERT_TRUE(drv.GetCashInDrawer(cash));
  EXPECT_DOUBLE_EQ(cash, 5.00) << "no cash moves";
}

TEST_P(Scenario, ProgressFromZeroToHundred) {
  for (int i = 0; i < 3; ++i) Sale("A", 1, 1, 1);
  std::vector<int> seen;
  drv.OnProgress = [&](TZTV100K&, int value) { seen.push_back(value); };
  ASSERT_TRUE(r.Execute(true));
  // Three purchases give integer percents: 0, then 100/3 = 33, 200/3 = 66, then 100.
  EXPECT_EQ(seen, (std::vector<int>{0, 33, 66, 100}));
}

// All five register profiles; every Scenario test runs on each of them.
INSTANTIATE_TEST_SUITE_P(Models, Scenario, ::testing::Values("100K-1001", "100MK", "100K-1002", "100M-01", "100F"));

// ---- The purchase-buffer comparison (ЗТВ-100К, firmware 1001) ----

TEST_F(Plain, CountMismatchCancelsAndRunsAgain) {
  // Two sales, and the register's buffer drops one purchase on the first run only.
  Sale("A", 1, 1, 1);
  Sale("B", 2, 1.5, 1);
  reg.Dialogue.Faults.BufferLosesPurchase = 1;
  ASSERT_TRUE(r.Execute(true)) << ctx.LastErrorCode;
  // The register's count of 1 is compared with the receipt's 2, so that run is cancelled and
  // repeated. The counts below show that neither name was printed twice.
  EXPECT_TRUE(Traced("Число покупок не совпадает. В кассе 1, а должно быть 2"));
  EXPECT_EQ(reg.Dialogue.ReceiptsCancelled, 1);
  EXPECT_EQ(reg.Dialogue.ReceiptsPrinted, 1) << "printed once, by the second run";
  const Lines tape = Tape();
  EXPECT_EQ(std::count(tape.begin(), tape.end(), "A"), 1);
  EXPECT_EQ(std::count(tape.begin(), tape.end(), "B"), 1);
  // The error 10 line stays in the trace even though the receipt ends in success.
  EXPECT_TRUE(Traced("ERROR (10) ККМ не готова к проведению операции."));
}

TEST_F(Plain, ValueMismatchTracesBothSides) {
  // The register holds 2.51 instead of 2.50. The trace gives both quantities and both prices on
  // the two lines after the mismatch line.
  Sale("A", 2.5, 1.5, 1);
  reg.Dialogue.Faults.BufferWrongPrice = 1;
  ASSERT_TRUE(r.Execute(true)) << ctx.LastErrorCode;
  const Lines t = Trace();
  const auto at = std::find(t.begin(), t.end(), "Данные компоненты и кассы разные!");
  ASSERT_NE(at, t.end());
  ASSERT_LT(at + 2, t.end());
  EXPECT_EQ(at[1], "Кол-во ориг=1.500   Кол-во в ККМ=1.500");
  EXPECT_EQ(at[2], "Цена ориг=2.50   Цена в ККМ=2.51");
  EXPECT_TRUE(Traced("00 00 00 96 02 00 00 00 FB 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "));
  EXPECT_EQ(reg.Dialogue.ReceiptsPrinted, 1);
}

// Five faults are armed but only three runs are made. The driver gives up with NotReady after the
// third cancellation, leaving two faults unused and the sale in the receipt.
TEST_F(Plain, ThreeCancellationsEndWithTen) {
  Sale("A", 1, 1, 1);
  reg.Dialogue.Faults.BufferLosesPurchase = 5;
  EXPECT_FALSE(r.Execute(true));
  EXPECT_EQ(ctx.LastErrorCode, err::NotReady);
  EXPECT_EQ(reg.Dialogue.ReceiptsCancelled, 3);
  EXPECT_EQ(reg.Dialogue.Faults.BufferLosesPurchase, 2) << "three runs, no more";
  EXPECT_TRUE(Tape().empty());
  EXPECT_EQ(r.Count(), 1) << "kept for another try";
}

TEST_F(Plain, MoreThanFortySalesAreComparedToTheLast) {
  // 44 sales plus LAST make 45. The 45th line after the dump heading, the one for LAST, is the one
  // checked.
  for (int i = 0; i < 44; ++i) Sale("A", 1, 1, 1);
  Sale("LAST", 3, 1, 1);
  // No price fault is armed, so the comparison passes and the receipt prints.
  reg.Dialogue.Faults.BufferWrongPrice = 0;
  ASSERT_TRUE(r.Execute(true)) << ctx.LastErrorCode;
  const Lines t = Trace();
  const auto dump = std::find(t.begin(), t.end(), "Дамп памяти покупок в ККМ перед выводом чека");
  ASSERT_NE(dump, t.end());
  ASSERT_LT(dump + 45, t.end());
  EXPECT_EQ(dump[45], "00 00 01 2C 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ");
  EXPECT_EQ(reg.Dialogue.ReceiptsPrinted, 1);
}

TEST_F(Plain, ThePurchaseBufferHoldsFortyFive) {
  // 46 sales: the trace shows the 45th added, then a purchase refused, and the run fails with
  // Interface before any paper.
  for (int i = 0; i < 46; ++i) Sale("A", 1, 1, 1);
  EXPECT_FALSE(r.Execute(true));
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  EXPECT_TRUE(Traced("Добавлена покупка 45"));
  EXPECT_TRUE(Traced("ERROR Покупка не добавлена в чековый буфер кассы"));
  EXPECT_TRUE(Tape().empty());
}

TEST_F(Plain, UnreadablePurchaseBufferAbandonsWithTwo) {
  Sale("A", 1, 1, 1);
  // The count is read once per comparison; from then on external RAM stops answering.
  reg.Faults.push_back({0x06, reg.FramesOf(0x06) + 5, 1000, TFaultKind::NoEcho});
  EXPECT_FALSE(r.Execute(true));
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  EXPECT_TRUE(Tape().empty());
  // The link mode is restored to 0 even though the run failed.
  EXPECT_EQ(reg.LinkMode, 0);
  EXPECT_EQ(r.Count(), 1);
}

TEST_F(Plain, PurchasesTheRegisterStillHoldsStopTheReceipt) {
  Sale("A", 1, 1, 1);
  reg.Ram[0x4A9F] = 2;  // the buffer's count: two purchases of a receipt the keys did not empty
  EXPECT_FALSE(r.Execute(true));
  EXPECT_EQ(ctx.LastErrorCode, err::NotInitialCashMode);
  EXPECT_TRUE(Traced("В кассе остались покупки незакрытого чека: 2"));
  EXPECT_TRUE(Traced("ERROR (6) ККМ не в исходном состоянии режима \"Касса\"."));
  EXPECT_EQ(reg.FramesOf(0x10) + reg.FramesOf(0x13), 0) << "no purchase is passed";
  EXPECT_EQ(reg.LinkMode, 0);
  EXPECT_TRUE(Tape().empty());
  EXPECT_EQ(r.Count(), 1);
}

struct OtherFirmware : TScenarioFixture, ::testing::Test {
  // Firmware 1002, which has no purchase-buffer comparison.
  OtherFirmware() : TScenarioFixture("100K-1002") { Open(); }
};

TEST_F(OtherFirmware, NoComparison) {
  Sale("A", 1, 1, 1);
  reg.Dialogue.Faults.BufferLosesPurchase = 1;  // the register keeps no buffer to lose it from
  ASSERT_TRUE(r.Execute(true));
  EXPECT_FALSE(Traced("Дамп памяти покупок в ККМ перед выводом чека"));
  // The fault is armed but nothing is cancelled: no comparison ran.
  EXPECT_EQ(reg.Dialogue.ReceiptsCancelled, 0);
}

// ---- Failures: each with its code; the receipt is kept ----

struct Failure {
  // Names the case in every failure message.
  const char* What;
  // Applied to the fixture after the two sales and before Execute.
  std::function<void(TScenarioFixture&)> Arrange;
  // The LastErrorCode that Execute must leave.
  std::int32_t Code;
  const char* TraceLine;  // nullptr: none in particular
};

struct Failures : TScenarioFixture, ::testing::TestWithParam<Failure> {
  Failures() { Open(); }
};

// Every row shares this frame: two sales totalling 5 + 2 x 7 = 19.00, the arrangement, then a
// failed Execute. That failure must leave no paper, keep both sales and leave tracing on.
TEST_P(Failures, EndWithTheirCode) {
  const Failure& f = GetParam();
  Sale("A", 5, 1, 1);
  Sale("B", 7, 2, 2);
  f.Arrange(*this);
  EXPECT_FALSE(r.Execute(true)) << f.What;
  EXPECT_EQ(ctx.LastErrorCode, f.Code) << f.What;
  if (f.TraceLine) {
    EXPECT_TRUE(Traced(f.TraceLine)) << f.What;
  }
  EXPECT_TRUE(Tape().empty()) << f.What;
  EXPECT_EQ(r.Count(), 2) << f.What;
  // Tracing is on after a failed run; TraceStaysOffWhenItWasOff checks the opposite case.
  EXPECT_TRUE(ctx.TraceEnabled);
}

const Failure kFailures[] = {
    {"header never acknowledged", [](TScenarioFixture& s) { s.reg.Faults.push_back({0x21, 1, 100, TFaultKind::NoEcho}); },
     err::Interface, "ERROR SendTitleBottom ошибка вызова ф-ции"},
    {"purchase not taken", [](TScenarioFixture& s) { s.reg.Dialogue.Faults.PurchasesNotTaken = 1; }, err::Interface,
     "ERROR Покупка не добавлена в чековый буфер кассы"},
    {"no PLU request for the second sale",
     [](TScenarioFixture& s) {
       s.reg.Dialogue.Faults.PLUsBeforeNoRequest = 3;  // two opening keys and the first sale
       s.reg.Dialogue.Faults.NoRequestAfterPLU = 1;
     },
     err::Interface, "Добавлена покупка 1"},
    {"memory read fails in the readiness check",
     [](TScenarioFixture& s) { s.reg.Faults.push_back({0x06, s.reg.FramesOf(0x06) + 1, 100, TFaultKind::NoEcho}); },
     err::Interface, "ERROR Ошибка чтения внешнего ОЗУ $47E5"},
    {"non-cash close never answered and not taken",
     [](TScenarioFixture& s) {
       s.r.NonCash = true;
       // Ignored rather than NoEcho, as the case's name asks: the close is neither answered nor
       // taken.
       s.reg.Faults.push_back({0x19, 1, 100, TFaultKind::Ignored});
     },
     err::Interface, "ERROR CloseCreditCheck ошибка вызова ф-ции"},
    {"not in the initial state of the cash mode", [](TScenarioFixture& s) { s.reg.SetMode(3); }, err::NotInitialCashMode,
     "ERROR (6) ККМ не в исходном состоянии режима \"Касса\"."},
    {"control tape state 3", [](TScenarioFixture& s) { s.reg.Ram[0x5930] = 3; }, err::ControlTape,
     "ERROR (8) Необходимо вывести контрольную ленту."},
    {"control tape flag 1", [](TScenarioFixture& s) { s.reg.Ram[0x5865] = 1; }, err::ControlTape, nullptr},
    {"control tape flag 2", [](TScenarioFixture& s) { s.reg.Ram[0x5950] = 1; }, err::ControlTape, nullptr},
    {"journal full",
     [](TScenarioFixture& s) {
       for (int k = 1; k <= 50; ++k) s.reg.Eeprom[static_cast<std::uint16_t>(0x2500 + 440 * k)] = 0;
     },
     err::ControlTape, nullptr},
    {"non-cash close refused three times",
     [](TScenarioFixture& s) {
       s.r.NonCash = true;
       // Three refused non-cash closes end with NotReady, not Interface.
       s.reg.Dialogue.Faults.CreditClosesRefused = 3;
     },
     err::NotReady, "ERROR CloseCreditCheck ошибка вызова ф-ции"},
    {"return beyond the cash in the drawer",
     [](TScenarioFixture& s) {
       s.r.SetReturn(true);
       // 18.99 in the drawer against a 19.00 return, one cent short. ReturnWithinTheCashPasses
       // gives exactly 19.00 and succeeds.
       s.reg.SetCashCents(1899);
     },
     err::NotEnoughCash, "ERROR (19) Недостаточно наличных в кассе."},
    {"close never reported", [](TScenarioFixture& s) { s.reg.Dialogue.Faults.ClosesNotReported = 1; },
     err::ReceiptNotPrinted, "Нет закрытия чека на кассе"},
};

INSTANTIATE_TEST_SUITE_P(Table, Failures, ::testing::ValuesIn(kFailures));

// A close the register never reports is not run again: the receipt's frames are followed only by
// the reads counted below.
TEST_F(Plain, CloseNeverReportedIsNotRunAgain) {
  Sale("A", 1, 1, 1);
  reg.Dialogue.Faults.ClosesNotReported = 1;
  EXPECT_FALSE(r.Execute(true));
  EXPECT_EQ(ctx.LastErrorCode, err::ReceiptNotPrinted);
  EXPECT_EQ(reg.FramesOf(0x0E) > 0, true);
  EXPECT_EQ(reg.FramesOf(0x11) - 2 - 1 - 1, 10) << "СБ, СБ, =, ВВ, then a transit after each of ten reads";
  EXPECT_EQ(reg.LinkMode, 2) << "the online mode stays on";
}

TEST_F(Plain, ReturnWithinTheCashPasses) {
  Sale("A", 19, 1, 1);
  r.SetReturn(true);
  // 1900 cents equals the 19.00 return, so the cash check passes at the boundary.
  reg.SetCashCents(1900);
  EXPECT_TRUE(r.Execute(true)) << ctx.LastErrorCode;
}

TEST_F(Plain, FailedJournalSearchIsPassedOver) {
  Sale("A", 1, 1, 1);
  reg.Faults.push_back({0x16, 1, 10, TFaultKind::NoEcho});  // the first probe of the search
  // A failing journal search does not fail the receipt, which still prints.
  EXPECT_TRUE(r.Execute(true)) << ctx.LastErrorCode;
  EXPECT_EQ(reg.Dialogue.ReceiptsPrinted, 1);
}

// A register that stops answering once it has taken the close cannot confirm the receipt: the run
// fails with 2 and keeps its record, which the next print resolves once the register answers.
TEST_F(Plain, SilenceAfterTheCloseIsNoSuccessAndTheRecordStays) {
  Sale("A", 1, 1, 1);
  Sale("B", 1, 1, 1);
  reg.Dialogue.Faults.SilentAfterClose = true;
  const auto start = Now();
  EXPECT_FALSE(r.Execute(true));
  EXPECT_EQ(ctx.LastErrorCode, err::Interface);
  EXPECT_GT(Now() - start, 13300u) << "the wait for the end of printing: 1300 + 12000 ms";
  EXPECT_EQ(r.Count(), 2) << "not emptied";
  EXPECT_TRUE(ctx.TraceEnabled);
  EXPECT_FALSE(Traced("Вывод чека завершен"));
  EXPECT_EQ(reg.Dialogue.ReceiptsPrinted, 1);
  // While the register is silent, no read of address $0000 is traced.
  for (const std::string& t : Trace()) EXPECT_EQ(t.find("ERROR Ошибка чтения внешнего ОЗУ $0000"), std::string::npos);
  // Once the register answers again, CheckEarlierClose finds the earlier close printed.
  // ReceiptsPrinted staying 1 shows the receipt was not printed a second time.
  reg.DeafUntilMs = 0;
  reg.Dialogue.Faults.SilentAfterClose = false;
  EXPECT_EQ(r.CheckEarlierClose(), TCheck::TEarlierClose::Printed);
  EXPECT_EQ(reg.Dialogue.ReceiptsPrinted, 1);
}

TEST_F(Plain, TraceStaysOffWhenItWasOff) {
  Sale("A", 1, 1, 1);
  // Execute leaves the trace flag as it found it.
  ctx.TraceEnabled = false;
  EXPECT_TRUE(r.Execute(true));
  EXPECT_FALSE(ctx.TraceEnabled);
}

TEST_F(Plain, PrintingKeepsTheRegisterFromAnswering) {
  Sale("A", 1, 1, 1);
  // While printing, the register stays silent for at least 6000 ms; Execute waits it out and still
  // finishes the receipt.
  reg.Dialogue.PrintBaseMs = 6000;
  const auto start = Now();
  ASSERT_TRUE(r.Execute(true));
  EXPECT_GT(Now() - start, 6000u);
  EXPECT_TRUE(Traced("Вывод чека завершен"));
  EXPECT_EQ(r.Count(), 0);
}

TEST_F(Plain, OpenRecomputesTheTotalOfAHeldReceipt) {
  Sale("A", 10, 1, 1);
  ASSERT_TRUE(r.SetDiscount(-10));
  EXPECT_DOUBLE_EQ(r.Total(), 9.0);
  // With setting 4 at 0, the next Open turns discount mode off and recomputes the held receipt: 10
  // with 10% off is 9.0, then 10.0.
  reg.SetSetting(4, 0);
  drv.CloseDevice();
  Open();
  EXPECT_FALSE(drv.DiscountMode);
  EXPECT_DOUBLE_EQ(r.Total(), 10.0);
}

}  // namespace
