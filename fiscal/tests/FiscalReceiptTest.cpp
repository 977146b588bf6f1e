// Receipts built from the host's calls on the emulated register: the counters of OpenCheck, the
// lines of PrintFiscalString, CloseCheck in cash, by card and both, returns, non-fiscal receipts,
// cancelling, failures, and the methods that send nothing.
#include "fiscal/tests/FiscalFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fiscaltest {
namespace {

struct FiscalReceipt : ::testing::Test, TOpenedFixture {
  FiscalReceipt() { EXPECT_FALSE(id.empty()); }

  // The closing lines of the receipts on the tape: "НАЛИЧНЫМИ 30.00" or "БЕЗНАЛИЧНЫМИ 20.00".
  std::vector<std::string> Payments() const {
    std::vector<std::string> out;
    for (const std::string& l : Tape()) {
      const bool cash = l.rfind("НАЛИЧНЫМИ", 0) == 0, card = l.rfind("БЕЗНАЛИЧНЫМИ", 0) == 0;
      if (!cash && !card) continue;
      out.push_back(std::string(cash ? "НАЛИЧНЫМИ " : "БЕЗНАЛИЧНЫМИ ") + l.substr(l.find_last_of(' ') + 1));
    }
    return out;
  }
  // Two lines, 50.00 in all, the first in department 2.
  void TwoLines() {
    ASSERT_TRUE(OpenCheck());
    ASSERT_TRUE(Line(u"Молоко", 2, 10.00, 20.00, 2)) << LastErrorText();
    ASSERT_TRUE(Line(u"Хлеб", 1, 30.00, 30.00, 1)) << LastErrorText();
  }
};

TEST_F(FiscalReceipt, OpenCheckGivesTheNextReceiptNumberAndTheShift) {
  reg->SetReceiptNumber(41);
  reg->SetShift(7);
  TValueParams p({Id(), TValue::Bool(true), TValue::Bool(false), TValue::Bool(false), T(u"keep"), T(u"keep")});
  EXPECT_EQ(Call(mOpenCheck, p), TValue::Bool(true));
  EXPECT_EQ(p.Values()[4], TValue::Int(42));
  EXPECT_EQ(p.Values()[5], TValue::Int(7));
  EXPECT_TRUE(obj.Devices().front().IsFiscal);
  EXPECT_FALSE(obj.Devices().front().IsReturn);

  // A register that does not answer: the driver's code, and the outputs are left alone.
  reg->Silent = true;
  TValueParams q({Id(), TValue::Bool(true), TValue::Bool(true), TValue::Bool(false), T(u"keep"), T(u"keep")});
  EXPECT_EQ(Call(mOpenCheck, q), TValue::Bool(false));
  EXPECT_EQ(LastErrorText(), "(2) Ошибка интерфейса с ККМ");
  EXPECT_EQ(q.Values()[4], T(u"keep"));
  EXPECT_EQ(q.Values()[5], T(u"keep"));
}

TEST_F(FiscalReceipt, LineSoldAsGivenOrAsOneUnitAtItsAmount) {
  struct Case {
    double quantity, price, amount;
    std::int64_t soldPrice, soldQuantity;
    const char* traced;
  } cases[] = {
      {2, 10.00, 20.00, 100000, 20000, "Молоко 3  2.000 x 10.00"},
      {2, 10.00, 18.00, 180000, 10000, "Молоко 3  1.000 x 18.00"},
      {2, 10.00, 20.004, 100000, 20000, "Молоко 3  2.000 x 10.00"},
      {2, 10.00, 19.996, 100000, 20000, "Молоко 3  2.000 x 10.00"},
      {2, 10.00, 20.005, 200100, 10000, "Молоко 3  1.000 x 20.01"},
      {1.5, 19.99, 29.99, 299900, 10000, "Молоко 3  1.000 x 29.99"},
      {0.333, 3.00, 1.00, 30000, 3330, "Молоко 3  0.333 x 3.00"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(OpenCheck());
    EXPECT_TRUE(Line(u"Молоко", c.quantity, c.price, c.amount, 3)) << c.amount;
    ASSERT_EQ(Receipt().Count(), 1);
    TSaleSlot s;
    ASSERT_TRUE(Receipt().GetSale(1, s));
    EXPECT_EQ(s.Price, c.soldPrice) << c.amount;
    EXPECT_EQ(s.Quantity, c.soldQuantity) << c.amount;
    EXPECT_EQ(s.Section, 3);
    EXPECT_EQ(Trace().back(), c.traced);
  }
  EXPECT_TRUE(line->DataSent().size() > 0);
}

TEST_F(FiscalReceipt, LinesTheReceiptRefuses) {
  struct Case {
    const char* what;
    std::vector<TValue> params;  // after the identifier
    std::int32_t code;
  } cases[] = {
      {"department 9", {T(u"X"), TValue::Int(1), TValue::Int(5), TValue::Int(5), TValue::Int(9), TValue()}, 12},
      {"department not a number", {T(u"X"), TValue::Int(1), TValue::Int(5), TValue::Int(5), T(u"one"), TValue()}, 12},
      {"price 0", {T(u"X"), TValue::Int(1), TValue::Int(0), TValue::Int(0), TValue::Int(1), TValue()}, 14},
      {"quantity not a number", {T(u"X"), T(u"many"), TValue::Int(5), TValue::Int(5), TValue::Int(1), TValue()}, 14},
      {"amount an object", {T(u"X"), TValue::Int(1), TValue::Int(5), TValue::Object(ListOf({})), TValue::Int(1), TValue()}, 14},
      {"price NaN", {T(u"X"), TValue::Int(1), TValue::Double(std::nan("")), TValue::Int(5), TValue::Int(1), TValue()}, 14},
      {"price 1e300", {T(u"X"), TValue::Int(1), TValue::Double(1e300), TValue::Double(1e300), TValue::Int(1), TValue()}, 14},
  };
  ASSERT_TRUE(OpenCheck());
  for (const Case& c : cases) {
    std::vector<TValue> params{Id()};
    params.insert(params.end(), c.params.begin(), c.params.end());
    EXPECT_EQ(Call(mPrintFiscalString, params), TValue::Bool(false)) << c.what;
    EXPECT_EQ(LastError(), c.code) << c.what;
    EXPECT_EQ(Receipt().Count(), 0) << c.what;
  }
  // The next line goes in.
  EXPECT_TRUE(Line(u"Хлеб", 1, 30, 30));
  EXPECT_EQ(LastError(), 0);
}

TEST_F(FiscalReceipt, CloseCheckPaysInCashByCardOrBoth) {
  struct Case {
    const char* what;
    double cash, card1, card2;
    std::vector<std::string> payments;
  } cases[] = {
      {"cash", 100, 0, 0, {"НАЛИЧНЫМИ 50.00"}},
      {"card", 0, 50, 0, {"БЕЗНАЛИЧНЫМИ 50.00"}},
      {"two card amounts", 0, 20, 30, {"БЕЗНАЛИЧНЫМИ 50.00"}},
      {"mixed, exact", 30, 20, 0, {"НАЛИЧНЫМИ 30.00", "БЕЗНАЛИЧНЫМИ 20.00"}},
      // The change goes back to the customer: the cash receipt holds what the card left.
      {"mixed with change", 100, 20, 0, {"НАЛИЧНЫМИ 30.00", "БЕЗНАЛИЧНЫМИ 20.00"}},
      {"mixed, too little cash", 10, 20, 0, {"НАЛИЧНЫМИ 10.00", "БЕЗНАЛИЧНЫМИ 20.00"}},
      {"mixed, the card pays everything", 100, 50, 0, {"БЕЗНАЛИЧНЫМИ 50.00"}},
  };
  for (const Case& c : cases) {
    reg->Tape.Clear();
    TwoLines();
    EXPECT_TRUE(CloseCheck(c.cash, c.card1, c.card2)) << c.what << " " << LastErrorText();
    EXPECT_EQ(Payments(), c.payments) << c.what << ::testing::PrintToString(Tape());
    EXPECT_EQ(Receipt().Count(), 0) << c.what;
    if (c.card1 != 0 && c.cash != 0) {
      // Each part is one unnamed line in the department of the receipt's first line.
      EXPECT_FALSE(OnTape("Молоко")) << c.what;
      EXPECT_FALSE(OnTape("ОТД1               30.00")) << c.what;
      const std::string card = "ОТД2               " + c.payments.back().substr(c.payments.back().find(' ') + 1);
      EXPECT_TRUE(OnTape(card)) << c.what << ::testing::PrintToString(Tape());
    } else {
      EXPECT_TRUE(OnTape("Молоко")) << c.what;
      EXPECT_TRUE(OnTape("ОТД1               30.00")) << c.what;
    }
  }
}

TEST_F(FiscalReceipt, NegativeAmountsAndAmountsThatAreNoNumbersPrintNothing) {
  struct Case {
    std::vector<TValue> amounts;
    std::int32_t code;
  } cases[] = {
      {{TValue::Int(-1), TValue::Int(0), TValue::Int(0)}, 319},
      {{TValue::Int(0), TValue::Double(-0.01), TValue::Int(0)}, 319},
      {{TValue::Int(0), TValue::Int(0), TValue::Int(-5)}, 319},
      {{T(u"сто"), TValue::Int(0), TValue::Int(0)}, 13},
      {{TValue::Double(1e12), TValue::Int(0), TValue::Int(0)}, 13},
      {{TValue::Int(0), TValue::Other(), TValue::Int(0)}, 13},
  };
  TwoLines();
  const int frames = static_cast<int>(reg->Frames.size());
  for (const Case& c : cases) {
    std::vector<TValue> params{Id()};
    params.insert(params.end(), c.amounts.begin(), c.amounts.end());
    EXPECT_EQ(Call(mCloseCheck, params), TValue::Bool(false));
    EXPECT_EQ(LastError(), c.code);
  }
  EXPECT_EQ(static_cast<int>(reg->Frames.size()), frames);
  EXPECT_EQ(Receipt().Count(), 2);
  EXPECT_TRUE(CloseCheck(50));
  EXPECT_EQ(Payments(), std::vector<std::string>{"НАЛИЧНЫМИ 50.00"});
}

TEST_F(FiscalReceipt, ReturnInCashAndNeverToACard) {
  // The drawer must hold the money handed back.
  EXPECT_TRUE(OpenCheck(true, true));
  ASSERT_TRUE(Line(u"Молоко", 1, 45.90, 45.90, 2));
  EXPECT_FALSE(CloseCheck(45.90));
  EXPECT_EQ(LastErrorText(), "(331) Недостаточно наличных в кассе.");
  reg->SetCashCents(10000);

  ASSERT_TRUE(OpenCheck(true, true));
  ASSERT_TRUE(Line(u"Молоко", 1, 45.90, 45.90, 2));
  // This register cannot refund to a card: refused, nothing printed, the receipt kept.
  EXPECT_FALSE(CloseCheck(0, 45.90));
  EXPECT_EQ(LastErrorText(), "(319) Для данной кассы не возможен безналичный возврат");
  EXPECT_TRUE(Tape().empty());
  EXPECT_EQ(Receipt().Count(), 1);
  EXPECT_TRUE(CloseCheck(45.90)) << LastErrorText();
  EXPECT_TRUE(OnTape("ВОЗВРАТ")) << ::testing::PrintToString(Tape());
  EXPECT_EQ(Payments(), std::vector<std::string>{"НАЛИЧНЫМИ 45.90"});
}

TEST_F(FiscalReceipt, NonFiscalReceiptOnlyEndsThePrintOut) {
  ASSERT_TRUE(OpenCheck(false));
  const std::size_t before = reg->Frames.size();
  EXPECT_TRUE(CloseCheck(10));
  ASSERT_EQ(reg->Frames.size(), before + 1);
  EXPECT_EQ(reg->Frames.back().Command, 0xA1);
  EXPECT_EQ(reg->Frames.back().Payload, (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 0);
}

TEST_F(FiscalReceipt, CancelCheckDropsTheLines) {
  TwoLines();
  EXPECT_EQ(Call(mCancelCheck, {Id()}), TValue::Bool(true));
  EXPECT_EQ(Receipt().Count(), 0);
  ASSERT_TRUE(Line(u"Хлеб", 1, 30.00, 30.00, 1));
  EXPECT_TRUE(CloseCheck(30));
  EXPECT_EQ(Payments(), std::vector<std::string>{"НАЛИЧНЫМИ 30.00"});
}

TEST_F(FiscalReceipt, ReportsAndCashInOutSendNothingAndSayItInTheTrace) {
  struct Case {
    int method;
    const char* traced;
  } cases[] = {
      {mPrintXReport, "Отчет без гашения: команда не поддерживается ККМ, на ККМ ничего не отправлено"},
      {mPrintZReport, "Отчет с гашением: команда не поддерживается ККМ, на ККМ ничего не отправлено"},
      {mCashInOutcome, "Чек внесения/выемки: команда не поддерживается ККМ, на ККМ ничего не отправлено"},
  };
  for (const Case& c : cases) {
    const std::size_t sent = line->Sent.size();
    EXPECT_EQ(Call(c.method, {Id(), TValue::Double(100)}), TValue::Bool(true));
    EXPECT_EQ(LastError(), 0);
    EXPECT_EQ(line->Sent.size(), sent);
    EXPECT_EQ(Trace().back(), c.traced);
  }
  EXPECT_EQ(Call(mOpenMoneyBox, {Id()}), TValue::Bool(false));
  EXPECT_EQ(LastErrorText(), "(327) Операция не поддерживается устройством");
}

TEST_F(FiscalReceipt, ReceiptThatCannotPrintGives331AndPrintsOnceOnTheNextClose) {
  TwoLines();
  reg->Silent = true;
  EXPECT_FALSE(CloseCheck(50));
  EXPECT_EQ(LastErrorText(), "(331) Ошибка интерфейса с ККМ.");
  EXPECT_EQ(Receipt().Count(), 2);  // kept for another try
  // The text of 331 belongs to the library: another object shows it too.
  Truvivuzer0282 other(ctx, texts);
  EXPECT_EQ(texts.Text(331), A("Ошибка интерфейса с ККМ."));
  reg->Silent = false;
  EXPECT_TRUE(CloseCheck(50)) << LastErrorText();
  EXPECT_EQ(Payments(), std::vector<std::string>{"НАЛИЧНЫМИ 50.00"});
  // A repeated close prints no second receipt, not even an empty one.
  EXPECT_TRUE(CloseCheck(50));
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1);
}

TEST_F(FiscalReceipt, CloseWhoseOutcomeWentUnseenIsNotPrintedAgainByTheNextClose) {
  struct Case {
    const char* what;
    double cash, card;
    std::vector<std::string> payments;
  } cases[] = {
      {"cash", 50, 0, {"НАЛИЧНЫМИ 50.00"}},
      // The line dies after the cash part's close: it is not printed again, the card part follows.
      {"mixed", 30, 20, {"НАЛИЧНЫМИ 30.00", "БЕЗНАЛИЧНЫМИ 20.00"}},
  };
  for (const Case& c : cases) {
    UseRegister("100K-1100");
    ASSERT_FALSE(Open().empty());
    // The register prints, then stops answering before it has told the close.
    reg->Dialogue.SanctionBeforeClose = true;
    reg->Dialogue.Faults.SilentAfterClose = true;
    reg->Dialogue.Faults.SilentAfterCloseMs = 20000;
    TwoLines();
    EXPECT_FALSE(CloseCheck(c.cash, c.card)) << c.what;
    EXPECT_EQ(LastError(), 331) << c.what;
    EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1) << c.what;
    reg->Dialogue.Faults.SilentAfterClose = false;  // the line is mended
    clock.Sleep(30000);
    EXPECT_TRUE(CloseCheck(c.cash, c.card)) << c.what << " " << LastErrorText();
    EXPECT_EQ(Payments(), c.payments) << c.what;
    EXPECT_EQ(Receipt().Count(), 0) << c.what;
  }
}

// The register closes a card receipt and its answer is lost; the frame sent again is refused, as
// there is no receipt left to close. Each payment prints once and the close succeeds.
TEST_F(FiscalReceipt, LostAnswerToACardCloseIsOneReceipt) {
  struct Case {
    const char* what;
    double cash, card;
    std::vector<std::string> payments;
  } cases[] = {
      {"card", 0, 50, {"БЕЗНАЛИЧНЫМИ 50.00"}},
      {"mixed", 30, 20, {"НАЛИЧНЫМИ 30.00", "БЕЗНАЛИЧНЫМИ 20.00"}},
  };
  for (const Case& c : cases) {
    reg->Tape.Clear();
    const int printed = reg->Dialogue.ReceiptsPrinted;
    TwoLines();
    reg->Faults.push_back(TFault{0x19, reg->FramesOf(0x19) + 1, 1, TFaultKind::NoReply});
    EXPECT_TRUE(CloseCheck(c.cash, c.card)) << c.what << " " << LastErrorText();
    EXPECT_EQ(Payments(), c.payments) << c.what << ::testing::PrintToString(Tape());
    EXPECT_EQ(reg->Dialogue.ReceiptsPrinted - printed, static_cast<int>(c.payments.size())) << c.what;
  }
}

TEST_F(FiscalReceipt, MixedPaymentSplitsTheTotalTheRegisterCharges) {
  // 1.599 x 1.01 = 1.61499: the register charges 1.61, so cash pays 0.61 beside the card's 1.00.
  ASSERT_TRUE(OpenCheck());
  ASSERT_TRUE(Line(u"Соль", 1.599, 1.01, 1.599 * 1.01, 1));
  EXPECT_TRUE(CloseCheck(10, 1)) << LastErrorText();
  EXPECT_EQ(Payments(), (std::vector<std::string>{"НАЛИЧНЫМИ 0.61", "БЕЗНАЛИЧНЫМИ 1.00"}));
}

TEST_F(FiscalReceipt, MixedPaymentRetriedPrintsOnlyThePartStillMissing) {
  TwoLines();
  reg->Dialogue.Faults.CreditClosesRefused = 3;  // the card part is refused on every run
  EXPECT_FALSE(CloseCheck(100, 20));
  EXPECT_EQ(LastError(), 331);
  EXPECT_EQ(Payments(), std::vector<std::string>{"НАЛИЧНЫМИ 30.00"});
  EXPECT_TRUE(CloseCheck(100, 20)) << LastErrorText();
  EXPECT_EQ(Payments(), (std::vector<std::string>{"НАЛИЧНЫМИ 30.00", "БЕЗНАЛИЧНЫМИ 20.00"}));
}

TEST_F(FiscalReceipt, PartOfAMixedPaymentTheRegisterCannotTakePrintsNoPartAtAll) {
  struct Case {
    const char* what;
    double linePrice, cash, card;
  } cases[] = {
      {"both parts beyond the limit", 45000, 50000, 40000},
      // 300 in cash would go, 1200 by card would not: a failure must leave no receipt behind.
      {"the card part beyond the limit", 750, 300, 1200},
  };
  for (const Case& c : cases) {
    UseRegister("100K-1001");
    ASSERT_FALSE(Open().empty());
    ASSERT_TRUE(OpenCheck());
    ASSERT_TRUE(Line(u"Шуба", 1, c.linePrice, c.linePrice, 1));
    ASSERT_TRUE(Line(u"Шапка", 1, c.linePrice, c.linePrice, 1));
    reg->SetLimit(1000);  // the register now takes no purchase above 1000
    ASSERT_FALSE(Open().empty());
    EXPECT_FALSE(CloseCheck(c.cash, c.card)) << c.what;
    EXPECT_EQ(LastError(), 14) << c.what;
    EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 0) << c.what;
    // The receipt's lines are kept for a close the register can take.
    EXPECT_EQ(Receipt().Count(), 2) << c.what;
  }
  EXPECT_TRUE(CloseCheck(1500)) << LastErrorText();
  EXPECT_EQ(Payments(), std::vector<std::string>{"НАЛИЧНЫМИ 1500.00"});
}

TEST_F(FiscalReceipt, ParametersOfAWrongKindFailTheCall) {
  // A flag that is an object: the call fails without touching the receipt.
  TwoLines();
  EXPECT_EQ(Call(mOpenCheck, {Id(), TValue::Object(ListOf({})), TValue::Bool(false), TValue(), TValue(), TValue()}),
            TValue::Bool(false));
  EXPECT_EQ(Receipt().Count(), 2);
  // A failure always carries a code and a text that says what went wrong.
  EXPECT_EQ(LastError(), 330);
  EXPECT_NE(LastErrorText().find("Ошибка вызова метода OpenCheck"), std::string::npos) << LastErrorText();
  EXPECT_EQ(Call(mOpenCheck, {Id(), T(u"да"), TValue::Int(0), TValue(), TValue(), TValue()}), TValue::Bool(false));
  EXPECT_EQ(LastError(), 330);
  EXPECT_EQ(Call(mOpenCheck, {Id(), T(u"TRUE"), TValue::Int(0), TValue(), TValue(), TValue()}), TValue::Bool(true));
  EXPECT_TRUE(obj.Devices().front().IsFiscal);
  // Too few parameters: the method fails, the next call works.
  EXPECT_EQ(Call(mCloseCheck, {Id()}), TValue::Bool(false));
  EXPECT_TRUE(Line(u"Хлеб", 1, 30.00, 30.00, 1));
}

}  // namespace
}  // namespace fiscaltest
