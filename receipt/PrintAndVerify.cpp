// Execution of the receipt, second half: the comparison of the register's purchase buffer with
// the receipt (one firmware), the close, the wait for the register to report it, and the wait
// for the end of its printing.
#include "Check.h"

#include "FixedPoint.h"
#include "driver/Deadline.h"
#include "driver/DeviceErrors.h"
#include "driver/PurchaseBuffer.h"
#include "driver/Status.h"
#include "driver/ZTV100KClass.h"
#include "driver/DriverContext.h"
#include "context/Trace.h"
#include "platform/CodePage.h"
#include "platform/LocaleFormats.h"
#include "platform/Hex.h"

#include <cstdio>

namespace {

constexpr std::uint8_t kComparedModel = 2;
constexpr std::uint16_t kComparedFirmware = 0x1001;
constexpr int kCloseReads = 10;
constexpr std::uint32_t kClosePauseMs = 200;
constexpr std::uint32_t kBeforeSanctionMs = 300;
constexpr int kSanctions = 3;
constexpr int kSanctionRounds = 4;
constexpr std::uint32_t kRepeatProbeMs = 300;  // the first probe after a sanction sent again

// A closed receipt still waiting for its work sanction before it prints.
bool WaitsForItsSanction(std::uint8_t state) { return state == 8 || state == 20 || state == 21; }
constexpr std::uint32_t kPrintProbeMs = 1000;
constexpr std::int64_t kPrintBaseMs = 12000;
constexpr std::int64_t kPrintPerSaleMs = 1300;
constexpr int kLinkOffCalls = 3;
constexpr std::uint32_t kBeforeLinkOffMs = 200;



// Gives the trace switch back on every way out of the end-of-printing wait.
class TTracePause {
 public:
  explicit TTracePause(TContext& ctx) : ctx_(ctx), was_(ctx.TraceEnabled) { ctx_.TraceEnabled = false; }
  ~TTracePause() { ctx_.TraceEnabled = was_; }
  TTracePause(const TTracePause&) = delete;
  TTracePause& operator=(const TTracePause&) = delete;

 private:
  TContext& ctx_;
  bool was_;
};

}  // namespace

bool TCheck::CancelReceipt() {
  if (!device_.PressKeys(A("СБ,СБ"))) return Abandon();
  device_.SetLinkMode(0);
  device_.Context().LastErrorCode = err::NotReady;
  device_.ReportError();
  return false;
}

bool TCheck::ComparePurchaseBuffer() {
  TDriverContext& ctx = device_.Context();
  int count = 0;
  // A buffer that cannot be read proves nothing: the receipt must not be printed unchecked.
  if (!device_.ReadPurchaseCount(count)) {
    device_.SetLinkMode(0);
    ctx.LastErrorCode = err::Interface;
    return false;
  }
  if (count != Count()) {
    WriteTrace(ctx, A("Число покупок не совпадает. В кассе ") + std::to_string(count) + A(", а должно быть ") +
                        std::to_string(Count()));
    return CancelReceipt();
  }
  std::vector<TPurchaseRecord> records;
  std::vector<std::uint8_t> raw;
  if (!device_.ReadPurchaseRecords(count, records, &raw)) {
    device_.SetLinkMode(0);
    ctx.LastErrorCode = err::Interface;
    return false;
  }
  WriteTrace(ctx, A("Дамп памяти покупок в ККМ перед выводом чека"));
  for (int i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    WriteTrace(ctx, HexBytes(&raw[at * PurchaseRecordSize], PurchaseRecordSize, " ", true));
    const TSaleSlot& sale = sales_[at];
    if (records[at].Price != sale.Price || records[at].Quantity != sale.Quantity) {
      WriteTrace(ctx, A("Данные компоненты и кассы разные!"));
      const char sep = ctx.Formats.DecimalSeparator;
      WriteTrace(ctx, A("Кол-во ориг=") + FormatDecimal(FixedToDouble(sale.Quantity), 3, sep) + A("   Кол-во в ККМ=") +
                          FormatDecimal(FixedToDouble(records[at].Quantity), 3, sep));
      WriteTrace(ctx, A("Цена ориг=") + FormatDecimal(FixedToDouble(sale.Price), 2, sep) + A("   Цена в ККМ=") +
                          FormatDecimal(FixedToDouble(records[at].Price), 2, sep));
      return CancelReceipt();
    }
  }
  WriteTrace(ctx, "");
  return true;
}

bool TCheck::WaitForClose() {
  TDriverContext& ctx = device_.Context();
  WriteTrace(ctx, A("Ожидание вывода чека на кассе"));
  for (int read = 0; read < kCloseReads; ++read) {
    TKKMStatus status;
    if (!device_.GetKKMStatus(status)) {
      ctx.Clock->Sleep(kClosePauseMs);
      continue;
    }
    switch (status.State) {
      case 1: case 9: case 13:
        WriteTrace(ctx, A("Чек закрыт на кассе"));
        return true;
      case 20: case 21:
        device_.SanctionOfWork();
        break;
      default:
        device_.TransitPLU();
        break;
    }
    ctx.Clock->Sleep(kClosePauseMs);
  }
  WriteTrace(ctx, A("Нет закрытия чека на кассе"));
  ctx.LastErrorCode = err::ReceiptNotPrinted;
  device_.ReportError();
  return false;
}

bool TCheck::PrintAndVerify() {
  TDriverContext& ctx = device_.Context();
  if (device_.ModelCode == kComparedModel && device_.FirmwareId == kComparedFirmware && !ComparePurchaseBuffer())
    return false;
  if (!RecordBeforeClose()) return Abandon();
  // From the close on, a failure does not say the receipt was not printed: the register may have
  // taken the close and lost only its answer, or refused a repeated close frame because it had
  // closed the receipt already. Its receipt counter tells.
  if (NonCash) {
    WriteTrace(ctx, A("Безналичный чек"));
    if (!device_.CloseCreditCheck()) {
      const std::int32_t code = ctx.LastErrorCode;
      device_.ReportError();
      device_.SetLinkMode(0);
      return ResolveUnsureClose(code);
    }
  } else {
    WriteTrace(ctx, A("Вывод чека"));
    if (!device_.PressKeys(A("ВВ"))) return ResolveUnsureClose(err::Interface);
  }
  if (!WaitForClose()) return ResolveUnsureClose(err::ReceiptNotPrinted);
  // A register that shows its idle state as a closed one is not taken at its word: the receipt
  // is printed when the register has counted it.
  const bool printed = LetClosedReceiptPrint();
  if (!ConfirmCounted()) return false;
  if (printed) EmptyAfterPrint();
  return true;
}

bool TCheck::LetClosedReceiptPrint() {
  TDriverContext& ctx = device_.Context();
  // The register has closed the receipt: from here on nothing turns the result into a failure.
  ctx.LastErrorCode = err::Ok;
  ctx.Clock->Sleep(kBeforeSanctionMs);
  // A sanction the register acknowledged and ignored leaves it waiting: it is sent again. A
  // non-cash close of the MK models takes one sanction to be reported closed and one to print; a
  // register whose closed state is also its state at rest shows no change either way, and gets
  // more sanctions (four rounds in all), each of which prints a receipt still waiting and does
  // nothing to a printed one.
  TKKMStatus status;
  int before = device_.GetKKMStatus(status) ? status.State : -1;
  for (int round = 0; round < kSanctionRounds; ++round) {
    bool sanctioned = false;
    for (int call = 0; call < kSanctions && !sanctioned; ++call) {
      sanctioned = device_.SanctionOfWork();
      if (!sanctioned) ctx.Clock->Sleep(kBeforeSanctionMs);
    }
    if (!sanctioned || !WaitForPrintingEnd(round == 0 ? kPrintProbeMs : kRepeatProbeMs)) {
      device_.SetLinkMode(0);
      device_.UnlockRegister();
      return false;
    }
    if (!device_.GetKKMStatus(status)) break;
    const bool wasWaiting = before >= 0 && WaitsForItsSanction(static_cast<std::uint8_t>(before));
    const bool unchanged = status.State == before;
    before = status.State;
    if (!wasWaiting && !WaitsForItsSanction(status.State) && !unchanged) break;
  }
  WriteTrace(ctx, A("Вывод чека завершен"));
  for (int call = 0; call < kLinkOffCalls; ++call) {
    ctx.Clock->Sleep(kBeforeLinkOffMs);
    if (device_.SetLinkMode(0)) break;
  }
  return true;
}

bool TCheck::WaitForPrintingEnd(std::uint32_t firstProbeMs) {
  TDriverContext& ctx = device_.Context();
  // The register does not answer while it prints; the probes' failures are no news for the log.
  TTracePause pause(ctx);
  const TDeadline deadline(*ctx.Clock, static_cast<std::uint32_t>((Count() - 1) * kPrintPerSaleMs + kPrintBaseMs),
                           kDriverWaitEnd);
  // Bounded by the deadline: every pass sleeps first.
  for (std::uint32_t pause = firstProbeMs;; pause = kPrintProbeMs) {
    ctx.Clock->Sleep(pause);
    if (deadline.Expired()) return false;
    std::vector<std::uint8_t> b;
    if (device_.ReadOZU(0, 1, b)) return true;
  }
}
