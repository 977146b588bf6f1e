// The fiscal-register object's receipts: OpenCheck, the lines of PrintFiscalString, CloseCheck in
// cash, by card or both, CancelCheck, and the report and drawer methods the register does not do
// on a computer's command.
#include "Truvivuzer0282.h"

#include "DeviceParams.h"
#include "EgaisLines.h"
#include "FiscalNames.h"
#include "MethodGuard.h"
#include "MethodParams.h"
#include "context/Trace.h"
#include "driver/DeviceErrors.h"
#include "driver/Decoding.h"
#include "driver/DriverContext.h"
#include "platform/CodePage.h"
#include "platform/LocaleFormats.h"
#include "receipt/FixedPoint.h"
#include "receipt/ReceiptSession.h"

#include <algorithm>
#include <cmath>
#include <exception>

using namespace fiscal;

namespace {

// The largest amount a receipt takes (the receipt's own limit for cash handed over).
constexpr double kMaxAmount = 999999999.99;

// Parameters of CloseCheck after the identifier.
constexpr int kCashParam = 1;
constexpr int kNonCashParam1 = 2;
constexpr int kNonCashParam2 = 3;

// The total the register charges for the receipt's lines: each line's cost in hundredths, half up,
// in whole numbers as the register counts (a double product would round twice at .xx495).
std::int64_t RegisterTotalCents(TCheck& receipt) {
  std::int64_t total = 0;
  for (int i = 1; i <= receipt.Count(); ++i) {
    TSaleSlot s;
    if (!receipt.GetSale(i, s)) continue;
    const std::int64_t cents = s.Price / 100, thousandths = s.Quantity / 10;
    total += (cents * thousandths + 500) / 1000;
  }
  return total;
}

// Hundredths of an amount already known to be finite and within kMaxAmount.
std::int64_t Cents(double amount) { return std::llround(RoundHalfUp(2, amount) * 100); }

}  // namespace


bool Truvivuzer0282::NothingToSend(IParams& params, std::int32_t method, const char* whatUtf8) {
  SetError(code::Ok);
  return Guarded(ctx_, method, CallFailure(method), [&] {
    if (!FindDevice(params, false)) return false;
    // 1C's workflows go on only when these answer true; the register itself is never asked.
    WriteTrace(ctx_, A(whatUtf8) + A(": команда не поддерживается ККМ, на ККМ ничего не отправлено"));
    return true;
  });
}

bool Truvivuzer0282::OpenMoneyBox(IParams& params) {
  SetError(code::Ok);
  return Guarded(ctx_, mOpenMoneyBox, CallFailure(mOpenMoneyBox), [&] {
    if (!FindDevice(params, false)) return false;
    SetError(code::NotSupported);
    return false;
  });
}

bool Truvivuzer0282::CancelCheck(IParams& params) {
  SetError(code::Ok);
  return Guarded(ctx_, mCancelCheck, CallFailure(mCancelCheck), [&] {
    TVovedItem* item = FindDevice(params, true);
    if (!item) return false;
    Session().Receipt().ClearSales();
    item->ReceiptPrinted = false;
    item->Mixed = TMixedPayment();
    return true;
  });
}

bool Truvivuzer0282::OpenCheck(IParams& params) {
  SetError(code::Ok);
  return Guarded(ctx_, mOpenCheck, CallFailure(mOpenCheck), [&] {
    TVovedItem* item = FindDevice(params, false);
    if (!item) return false;
    // What an earlier receipt left is discarded, its pending print-out included: the signature
    // lines of this receipt must not complete that one before this receipt is printed.
    item->Signature.clear();
    if (item->State != kDeviceOpened) {
      SetError(code::BadDeviceId);
      return false;
    }
    const bool isFiscal = FlagParam(params, 1);
    const bool isReturn = FlagParam(params, 2);
    item->QrPending = false;
    item->ReceiptPrinted = false;
    item->Mixed = TMixedPayment();
    TReceiptSession& session = Session();
    session.Receipt().ClearSales();
    std::int32_t shift = 0, number = 0;
    if (!session.ReadShiftNumber(shift)) return FailWithDriverError();
    item->IsFiscal = isFiscal;
    if (!session.ReadReceiptNumber(number)) return FailWithDriverError();
    item->IsReturn = isReturn;
    SetIfPresent(params, 4, TValue::Int(number + 1));
    SetIfPresent(params, 5, TValue::Int(shift));
    return true;
  });
}

bool Truvivuzer0282::PrintFiscalString(IParams& params) {
  SetError(code::Ok);
  return Guarded(ctx_, mPrintFiscalString, CallFailure(mPrintFiscalString), [&] {
    TVovedItem* item = FindDevice(params, true);
    if (!item) return false;
    const std::string name = TextParam(params, 1);
    const double quantity = NumberParam(params, 2);
    const double price = NumberParam(params, 3);
    const double amount = NumberParam(params, 4);
    const std::int32_t section = IntegerParam(params, 5);
    item->ReceiptPrinted = false;  // a new line makes a new receipt to print

    // A line whose amount is not price × quantity (a discount of the host's) is sold as one unit
    // at its amount, so that the receipt adds up to what the host charged.
    const double difference = amount - price * quantity;
    const bool numbers = std::isfinite(quantity) && std::isfinite(price) && std::isfinite(amount);
    const bool matches = numbers && std::isfinite(difference) && RoundHalfUp(2, difference) == 0;
    // A value that is no number makes no line at all, whichever way the line would be sold.
    const double unitPrice = numbers ? RoundHalfUp(2, matches ? price : amount) : std::nan("");
    const double units = matches ? quantity : 1.0;
    return Session().AddSale(name, unitPrice, units, section, TReceiptSession::TSaleTrace::Traced) ||
           FailWithDriverError();
  });
}

bool Truvivuzer0282::CloseCheck(IParams& params) {
  SetError(code::Ok);
  return Guarded(ctx_, mCloseCheck, CallFailure(mCloseCheck), [&] {
    const double cash = NumberParam(params, kCashParam);
    const double nonCash1 = NumberParam(params, kNonCashParam1);
    const double nonCash2 = NumberParam(params, kNonCashParam2);
    if (cash < 0 || nonCash1 < 0 || nonCash2 < 0) {
      SetError(code::NoNonCashReturn);
      return false;
    }
    const double nonCash = nonCash1 + nonCash2;
    // An amount that is no number, or more than any receipt takes, is refused before anything
    // prints.
    if (!(cash <= kMaxAmount && nonCash <= kMaxAmount)) {
      SetError(err::BadCash, ErrorMessage(err::BadCash));
      return false;
    }
    TVovedItem* item = FindDevice(params, false);
    if (!item) return false;
    // This register cannot refund to a card: the receipt stays for another close.
    if (item->IsReturn && nonCash > 0) {
      SetError(code::NoNonCashReturn);
      return false;
    }
    if (item->State != kDeviceOpened) {
      SetError(code::BadDeviceId);
      return false;
    }
    TCashRegister& d = Device();
    bool accepted = false;
    if (!item->IsFiscal) {
      d.PrintEnd(0, accepted);  // a non-fiscal receipt only ends the print-out
      return true;
    }
    // A receipt already printed is not printed again: a repeated close retries the print-out.
    if (!item->ReceiptPrinted) PrintReceipt(*item, cash, nonCash);
    if (errorCode_ == code::Ok) {
      if (item->Signature.size() >= kSignatureDigits)
        PrintEgais(*item);
      else
        item->QrPending = true;  // the signature lines follow the receipt
    }
    return errorCode_ == code::Ok;
  });
}

bool Truvivuzer0282::RunReceiptOnce() {
  // A receipt printed by an earlier close that lost its answer counts as printed now.
  if (Session().RunOnce() != TReceiptSession::TRun::Failed) return true;
  // The driver's text of this failure is what the table shows for 331 from now on.
  texts_.SetReceiptFailureText(ErrorText(ctx_));
  SetError(code::ReceiptFailed);
  return false;
}

void Truvivuzer0282::PrintReceipt(TVovedItem& item, double cash, double nonCash) {
  TCheck& receipt = Session().Receipt();
  receipt.SetReturn(false);
  if (item.IsReturn) receipt.SetReturn(true);
  if (cash != 0 && nonCash != 0) {
    item.ReceiptPrinted = PrintMixedPayment(item, cash, nonCash);
    return;
  }
  receipt.NonCash = nonCash > 0;
  item.ReceiptPrinted = RunReceiptOnce();
}

bool Truvivuzer0282::PrintMixedPayment(TVovedItem& item, double cash, double nonCash) {
  TCheck& receipt = Session().Receipt();
  TMixedPayment& m = item.Mixed;
  if (!m.Planned) {
    TSaleSlot first;
    m.Section = receipt.Count() > 0 && receipt.GetSale(1, first) ? first.Section : 1;
    // Cash pays what the card leaves of the total; the change handed back is no revenue.
    const std::int64_t total = RegisterTotalCents(receipt);
    m.NonCashCents = Cents(nonCash);
    m.CashCents = std::max<std::int64_t>(0, std::min(Cents(cash), total - m.NonCashCents));
    // Both parts must be purchases the register takes before either prints: a close that fails
    // must leave no receipt behind.
    if (!MixedPartsAccepted(m)) return false;
    m.Planned = true;
    m.Key = receipt.Description() + "cash=" + std::to_string(m.CashCents) + "\ncard=" + std::to_string(m.NonCashCents);
    // An object before this one (1C re-created it, or its process died) printed the cash part.
    if (m.CashCents > 0 && receipt.PartPrintedBefore(m.Key)) {
      WriteTrace(ctx_, A("Наличная часть оплаты уже напечатана кассой; печатается безналичная часть"));
      m.CashPrinted = true;
    }
  }
  if (m.CashCents > 0 && !m.CashPrinted) {
    if (!PrintSingleLine(m.CashCents, m.Section, false)) return false;
    m.CashPrinted = true;
    receipt.SavePartPrinted(m.Key);
  }
  if (!PrintSingleLine(m.NonCashCents, m.Section, true)) return false;
  receipt.DropPartPrinted();
  m = TMixedPayment();
  return true;
}

bool Truvivuzer0282::MixedPartsAccepted(const TMixedPayment& m) {
  // The two parts are tried as a receipt of their own: the host's lines stay as they are, even
  // ones the register's limit would no longer take.
  std::vector<TSaleSlot> parts;
  if (m.CashCents != 0) parts.push_back(TSaleSlot{std::string(), m.CashCents * 100, FixedOne, m.Section});
  parts.push_back(TSaleSlot{std::string(), m.NonCashCents * 100, FixedOne, m.Section});
  return Session().WouldTake(parts) || FailWithDriverError();
}

bool Truvivuzer0282::PrintSingleLine(std::int64_t cents, std::int32_t section, bool nonCash) {
  TCheck& receipt = Session().Receipt();
  receipt.ClearSales();
  // A line the receipt refuses stops here: an empty receipt must not print in its place.
  if (!receipt.AddSale(TSaleSlot{std::string(), cents * 100, FixedOne, section})) return FailWithDriverError();
  receipt.NonCash = nonCash;
  receipt.SetDiscount(0);
  return RunReceiptOnce();
}
