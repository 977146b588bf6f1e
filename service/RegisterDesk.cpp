#include "RegisterDesk.h"

#include "context/Trace.h"
#include "driver/DeviceErrors.h"
#include "driver/DriverContext.h"
#include "platform/CodePage.h"
#include "receipt/CashRegister.h"

#include "platform/FileSystem.h"

#include <cstdio>
#include <fstream>

namespace svc {
namespace {

// The receipt-online object's own codes and texts for the discount.
constexpr std::int32_t kErrDiscountRange = 103;
constexpr std::int32_t kErrDiscountOff = 106;
constexpr int kLinkModeCalls = 3;   // as PrnCheck: the online mode is asked for three times
constexpr int kCounterCalls = 3;    // a counter read is tried three times before it is given up

std::string Narrow(const std::string& utf8) { return cp::Utf8ToWin1251(utf8); }

}  // namespace

bool IsLinkFailure(std::int32_t code) {
  return code == err::PortInit || code == err::Interface || code == err::NotConnected ||
         code == err::ReceiptNotPrinted;
}

TRegisterDesk::TRegisterDesk(TDriverContext& ctx) : ctx_(ctx), reg_(std::make_unique<TCashRegister>(ctx)) {
  reg_->ComNumber = 1;
  // The engine reports 100 once the total key is taken, just before it closes the receipt.
  reg_->OnProgress = [this](TZTV100K&, int percent) {
    if (percent == 100 && OnPurchasesSent) OnPurchasesSent();
  };
}

TRegisterDesk::~TRegisterDesk() = default;

TOutcome TRegisterDesk::Fail(std::int32_t code, const std::string& message1251) {
  // A failure never reads as success: where the driver left no code of its own, the link failed.
  if (code == err::Ok) code = err::Interface;
  TOutcome o;
  o.Result = IsLinkFailure(code) ? TOutcome::TResult::Failed : TOutcome::TResult::Refused;
  o.Code = code;
  o.Message = cp::Win1251ToUtf8(message1251.empty() ? ErrorMessage(code) : message1251);
  if (IsLinkFailure(code)) ++lineErrors_;
  WriteTrace(ctx_, A("Чек не напечатан: (") + std::to_string(code) + ") " + Narrow(o.Message));
  lastFailure_ = o;
  return o;
}

bool TRegisterDesk::Open(TOutcome& failure) {
  if (reg_->Connected && ctx_.Port) return true;
  ctx_.LastErrorCode = err::Ok;
  if (!reg_->OpenDevice()) {
    failure = Fail(ctx_.LastErrorCode);
    return false;
  }
  // Only the cash registers (models 1 to 6) work in receipt-online mode.
  if (reg_->ModelCode < 1 || reg_->ModelCode > 6) {
    reg_->CloseDevice();
    failure = Fail(err::UnsupportedFirmware);
    return false;
  }
  return true;
}

bool TRegisterDesk::ReadCounters(TCounters& c) {
  c = TCounters{};
  bool ok = false;
  for (int i = 0; i < kCounterCalls && !ok; ++i) ok = reg_->GetShiftNumber(c.Shift);
  if (!ok) return false;
  ok = false;
  for (int i = 0; i < kCounterCalls && !ok; ++i) ok = reg_->GetCheckNumber(c.Number);
  c.Known = ok;
  return ok;
}

bool TRegisterDesk::Load(const TReceiptRequest& r, TOutcome& failure) {
  TCheck& receipt = *reg_->Receipt;
  receipt.ClearSales();
  receipt.ClearHeader();
  receipt.ClearFooter();
  for (const std::string& line : r.Header) receipt.AddHeaderLine(Narrow(line));
  for (const std::string& line : r.Footer) receipt.AddFooterLine(Narrow(line));
  for (const TLine& line : r.Lines) {
    // Department and the fixed-point values as the tables give them; the receipt refuses what
    // the register cannot take, with its own code.
    const std::int32_t section = line.Department < -1000000 || line.Department > 1000000
                                     ? 0 : static_cast<std::int32_t>(line.Department);
    const TSaleSlot slot{Narrow(line.Name), line.Price * 100, line.Quantity * 10, section};
    ctx_.LastErrorCode = err::Ok;
    if (!receipt.AddSale(slot)) {
      failure = Fail(ctx_.LastErrorCode);
      return false;
    }
  }
  if (r.Kind == TKind::Sale) {
    receipt.SetCash(static_cast<double>(r.Cash) / 100.0);
    receipt.SetDiscount(static_cast<int>(-r.Discount));  // a discount of 10 % is the receipt's -10
    receipt.NonCash = r.Card;
    receipt.SetReturn(false);
  } else {
    receipt.SetCash(0);
    receipt.SetDiscount(0);
    receipt.NonCash = false;
    receipt.SetReturn(r.Kind == TKind::Return);
    if (r.Kind == TKind::Empty) receipt.ClearSales();
  }
  return true;
}

TOutcome TRegisterDesk::Printed(std::int64_t total) {
  TOutcome o;
  o.Result = TOutcome::TResult::Printed;
  o.Total = total;
  // The register has counted the receipt: it is printed whatever the counters now say.
  if (!ReadCounters(o.After)) o.After = TCounters{};
  return o;
}

TOutcome TRegisterDesk::Print(const TReceiptRequest& r, const std::function<bool(const TCounters&)>& beforeClose) {
  WriteTrace(ctx_, A("Начало формирования чека"));
  if (r.Kind == TKind::Sale && (r.Discount < -99 || r.Discount > 99))
    return Fail(kErrDiscountRange, A("Не верное значение скидки. Значение должно лежать в диапазоне -99..99"));
  TOutcome failure;
  if (!Open(failure)) return failure;
  if (r.Kind == TKind::Sale && r.Discount != 0 && !reg_->DiscountMode)
    return Fail(kErrDiscountOff, A("На кассе не включен параметр \"Разрешение скидки\""));
  if (!Load(r, failure)) return failure;
  TCheck& receipt = *reg_->Receipt;
  if (r.Kind == TKind::Sale) {
    bool online = false;
    for (int i = 0; i < kLinkModeCalls && !online; ++i) online = reg_->SetLinkMode(2);
    if (!online) {
      ctx_.LastErrorCode = err::Interface;
      reg_->ReportError();
      reg_->CloseDevice();
      return Fail(err::Interface);
    }
    reg_->UnlockRegister();
  }
  WriteTrace(ctx_, A("Начало печати чека"));
  // A close left unseen by anyone before (an add-in on this register, say) is settled first; the
  // service's own receipts are settled by their keys before this one is taken.
  if (receipt.CheckEarlierClose() == TCheck::TEarlierClose::Unknown) {
    const std::int32_t code = ctx_.LastErrorCode;
    reg_->CloseDevice();
    return Fail(code);
  }
  receipt.RecalcTotal();
  const double total = receipt.Total();
  const std::int64_t hundredths = static_cast<std::int64_t>(total * 100.0 + (total < 0 ? -0.5 : 0.5));
  TCounters before;
  if (!ReadCounters(before)) {
    const std::int32_t code = ctx_.LastErrorCode;
    reg_->CloseDevice();
    return Fail(code);
  }
  if (!beforeClose(before)) {
    reg_->CloseDevice();
    return Fail(err::Interface);
  }
  ctx_.LastErrorCode = err::Ok;
  if (receipt.Execute(true)) return Printed(hundredths);
  const std::int32_t code = ctx_.LastErrorCode;
  reg_->CloseDevice();
  // The receipt is kept as it was: ask the register now whether this one went through, before
  // any other receipt could be taken for it.
  TOutcome o = Resolve(r, before);
  if (o.Result == TOutcome::TResult::Printed) {
    o.Total = hundredths;
    return o;
  }
  if (o.Result == TOutcome::TResult::Unknown || o.Result == TOutcome::TResult::Ambiguous) return o;
  return Fail(code);
}

TOutcome TRegisterDesk::Resolve(const TReceiptRequest& r, const TCounters& before) {
  TOutcome failure;
  TOutcome unknown;
  unknown.Result = TOutcome::TResult::Unknown;
  unknown.Code = err::Interface;
  unknown.Message = cp::Win1251ToUtf8(ErrorMessage(err::Interface));
  if (!Open(failure)) return unknown;
  if (!Load(r, failure)) return failure;  // it could not have gone to the register either
  TCheck& receipt = *reg_->Receipt;
  receipt.RecalcTotal();
  const double total = receipt.Total();
  const std::int64_t hundredths = static_cast<std::int64_t>(total * 100.0 + (total < 0 ? -0.5 : 0.5));
  TOutcome notPrinted;
  notPrinted.Result = TOutcome::TResult::Refused;
  notPrinted.Code = err::ReceiptNotPrinted;
  switch (receipt.CheckEarlierClose()) {
    case TCheck::TEarlierClose::Printed:
    case TCheck::TEarlierClose::PrintedLongAgo: {
      // The key names the receipt, not the retry window: printed is printed.
      receipt.EmptyAfterPrint();
      return Printed(hundredths);
    }
    case TCheck::TEarlierClose::Unknown:
      reg_->CloseDevice();
      return unknown;
    case TCheck::TEarlierClose::NotPrinted:
      return notPrinted;
    case TCheck::TEarlierClose::PrintedOther:
    case TCheck::TEarlierClose::None:
      break;
  }
  // No record of this receipt: either it never reached its close, or the engine saw it counted
  // and removed the record before the service wrote the outcome down. The counters tell.
  if (!before.Known) return notPrinted;
  TCounters now;
  if (!ReadCounters(now)) {
    reg_->CloseDevice();
    return unknown;
  }
  if (now.Shift == before.Shift && now.Number == before.Number) return notPrinted;
  if (now.Shift == before.Shift && now.Number == before.Number + 1) {
    TOutcome o;
    o.Result = TOutcome::TResult::Printed;
    o.After = now;
    o.Total = hundredths;
    return o;
  }
  TOutcome o;
  o.Result = TOutcome::TResult::Ambiguous;
  o.Code = err::Interface;
  o.Message = "the register counted other receipts since; whether this one printed is on its tape";
  return o;
}

bool TRegisterDesk::Info(nlohmann::json& out, std::int32_t& code, std::string& message) {
  TOutcome failure;
  if (!Open(failure)) {
    code = failure.Code;
    message = failure.Message;
    return false;
  }
  std::int64_t serial = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  TCounters c;
  if (!reg_->GetSerialNumber(serial) || !reg_->ReadClock(year, month, day, hour, minute, second) ||
      !ReadCounters(c)) {
    code = ctx_.LastErrorCode == err::Ok ? err::Interface : ctx_.LastErrorCode;
    message = cp::Win1251ToUtf8(ErrorMessage(code));
    if (IsLinkFailure(code)) ++lineErrors_;
    reg_->CloseDevice();
    return false;
  }
  char clock[32];
  std::snprintf(clock, sizeof clock, "%04d-%02d-%02dT%02d:%02d:%02d", year + 2000, month, day, hour, minute, second);
  out = nlohmann::json{{"model", cp::Win1251ToUtf8(reg_->ModelName)},
                       {"modelCode", reg_->ModelCode},
                       {"firmware", reg_->FirmwareId},
                       {"serial", serial},
                       {"clock", clock},
                       {"shift", c.Shift},
                       {"receipt", c.Number},
                       {"discountAllowed", reg_->DiscountMode}};
  return true;
}

nlohmann::json TRegisterDesk::State() const {
  const bool connected = reg_->Connected && ctx_.Port != nullptr;
  nlohmann::json state{{"connected", connected}, {"lineErrors", lineErrors_.load()}};
  if (reg_->ModelCode != 0) {
    state["model"] = cp::Win1251ToUtf8(reg_->ModelName);
    state["modelCode"] = reg_->ModelCode;
    state["firmware"] = reg_->FirmwareId;
  }
  if (reg_->NetworkNumber != 255) state["network"] = reg_->NetworkNumber;
  if (lastFailure_.Code != 0) state["lastFailure"] = {{"code", lastFailure_.Code}, {"message", lastFailure_.Message}};
  return state;
}

namespace {

constexpr std::size_t kTraceLinesKept = 500;

std::string TodaysTrace(TDriverContext& ctx) {
  const TDateTime day = ctx.Clock->Now();
  char name[32];
  std::snprintf(name, sizeof name, "%04d.%02d.%02d.log", day.Year, day.Month, day.Day);
  return fs::SystemPath(ctx.TraceFolder + name);
}

std::uint64_t FileSize(const std::string& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  return f ? static_cast<std::uint64_t>(f.tellg()) : 0;
}

// The lines of `path` from byte `offset` on, Windows-1251 to UTF-8, the line ends dropped.
void ReadLines(const std::string& path, std::uint64_t offset, std::vector<std::string>& lines) {
  std::ifstream f(path, std::ios::binary);
  if (!f || !f.seekg(static_cast<std::streamoff>(offset))) return;
  for (std::string line; lines.size() < kTraceLinesKept && std::getline(f, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(cp::Win1251ToUtf8(line));
  }
}

}  // namespace

void TRegisterDesk::MarkTrace() {
  traceFile_ = TodaysTrace(ctx_);
  traceOffset_ = FileSize(traceFile_);
}

std::vector<std::string> TRegisterDesk::TraceSinceMark() const {
  std::vector<std::string> lines;
  if (traceFile_.empty()) return lines;
  ReadLines(traceFile_, traceOffset_, lines);
  const std::string today = TodaysTrace(ctx_);
  if (today != traceFile_) ReadLines(today, 0, lines);
  return lines;
}

}  // namespace svc
