// The register as the add-in objects use it: the connection, the sale from the host's values,
// the single run of a receipt after the earlier-close check, and the counters.
#include "ReceiptSession.h"

#include "FixedPoint.h"
#include "context/Context.h"
#include "context/Trace.h"
#include "driver/DeviceErrors.h"
#include "driver/DriverContext.h"
#include "driver/Identification.h"
#include "platform/CodePage.h"
#include "platform/LocaleFormats.h"

namespace {

// A counter read, or the online mode, is asked three times before it is given up.
constexpr int kCalls = 3;

template <class TAsk>
bool UpToThreeTimes(TAsk ask) {
  bool ok = false;
  for (int i = 0; i < kCalls && !ok; ++i) ok = ask();
  return ok;
}

}  // namespace

std::int32_t FailureCode(TContext& ctx) {
  if (ctx.LastErrorCode == err::Ok) ctx.LastErrorCode = err::Interface;
  return ctx.LastErrorCode;
}

TReceiptSession::TReceiptSession(TDriverContext& ctx) : ctx_(ctx), register_(std::make_unique<TCashRegister>(ctx)) {}
TReceiptSession::~TReceiptSession() = default;

TReceiptSession::TConnect TReceiptSession::Connect(std::int32_t port) {
  TCashRegister& d = Register();
  WriteTrace(ctx_, A("Начало установки связи с ККМ"));
  d.CloseDevice();
  d.ComNumber = port;
  if (!d.OpenDevice()) return TConnect::NotOpened;
  if (!IsReceiptOnlineModel(d.ModelCode)) {
    d.CloseDevice();
    return TConnect::NotReceiptOnline;
  }
  return TConnect::Connected;
}

bool TReceiptSession::GoOnline() {
  TCashRegister& d = Register();
  if (!UpToThreeTimes([&] { return d.SetLinkMode(2); })) {
    ctx_.LastErrorCode = err::Interface;
    d.ReportError();
    return false;
  }
  d.UnlockRegister();
  return true;
}

bool TReceiptSession::AddSale(const std::string& name, double price, double quantity, std::int32_t section,
                              TSaleTrace trace) {
  TSaleSlot slot{name, 0, 0, section};
  const bool representable = FixedFromDouble(price, slot.Price) && FixedFromDouble(quantity, slot.Quantity);
  if (trace == TSaleTrace::Traced) {
    const char sep = ctx_.Formats.DecimalSeparator;
    WriteTrace(ctx_, name + " " + std::to_string(section) + "  " +
                         FormatDecimal(representable ? FixedToDouble(slot.Quantity) : quantity, 3, sep) + " x " +
                         FormatDecimal(representable ? FixedToDouble(slot.Price) : price, 2, sep));
  }
  TCheck& receipt = Receipt();
  return representable ? receipt.AddSale(slot) : receipt.AddSale(name, price, quantity, section);
}

bool TReceiptSession::WouldTake(const std::vector<TSaleSlot>& lines) { return Receipt().WouldTake(lines); }

TReceiptSession::TRun TReceiptSession::RunOnce() {
  TCheck& receipt = Receipt();
  // An earlier call, of this object or of one before it, may have failed after the register took
  // its close. Before a receipt goes to the register again, the register says whether it printed.
  switch (receipt.CheckEarlierClose()) {
    case TCheck::TEarlierClose::Printed:
      receipt.EmptyAfterPrint();
      return TRun::AlreadyPrinted;
    case TCheck::TEarlierClose::Unknown:
      FailureCode(ctx_);
      return TRun::Failed;
    case TCheck::TEarlierClose::PrintedOther:
    case TCheck::TEarlierClose::PrintedLongAgo:
    case TCheck::TEarlierClose::NotPrinted:
    case TCheck::TEarlierClose::None:
      break;
  }
  if (receipt.Execute(true)) return TRun::Printed;
  FailureCode(ctx_);
  return TRun::Failed;
}

bool TReceiptSession::ReadShiftNumber(std::int32_t& number) {
  return UpToThreeTimes([&] { return Register().GetShiftNumber(number); });
}

bool TReceiptSession::ReadReceiptNumber(std::int32_t& number) {
  return UpToThreeTimes([&] { return Register().GetCheckNumber(number); });
}

bool TReceiptSession::ReadCounters(std::int32_t& shift, std::int32_t& number) {
  shift = 0;
  if (!ReadShiftNumber(shift)) return false;
  number = 0;
  return ReadReceiptNumber(number);
}
