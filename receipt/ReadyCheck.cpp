// Whether the register can take a receipt: its mode, its control tape, room in its journal and,
// for a return, the cash in its drawer.
#include "Check.h"

#include "driver/DeviceErrors.h"
#include "driver/Journal.h"
#include "driver/Status.h"
#include "driver/ZTV100KClass.h"
#include "driver/DriverContext.h"
#include "context/Trace.h"
#include "platform/CodePage.h"

#include <cmath>

namespace {

constexpr std::uint8_t kTapeMustBePrinted = 3;

bool ChecksCashMode(std::uint8_t model) {
  switch (model) {
    case 1: case 2: case 5: case 6: case 7: case 10: case 11: return true;
    default: return false;
  }
}

// The states in which the register holds no receipt: idle, or its last receipt reported closed.
// Every other state is a receipt begun (a purchase requested or taken, the total shown, a close
// waiting for its sanction) or a state no receipt may start from.
bool NoReceiptState(std::uint8_t state) { return state == 0 || state == 1 || state == 9 || state == 13; }

bool WaitsForSanction(std::uint8_t state) { return state == 7 || state == 8 || state == 20 || state == 21; }

bool ClosedWaitingForSanction(std::uint8_t state) { return state == 8 || state == 20 || state == 21; }

constexpr int kStatusCalls = 3;
constexpr std::uint32_t kAfterCancelMs = 100;

constexpr std::uint8_t kBufferModel = 2;
constexpr std::uint16_t kBufferFirmware = 0x1001;

}  // namespace

bool TCheck::CheckReadyForReceipt() {
  TDriverContext& ctx = device_.Context();
  if (ChecksCashMode(device_.ModelCode) && !device_.CheckCashMode()) return false;
  std::vector<std::uint8_t> b;
  if (!device_.ReadOZU(ctx.MemoryMap.TapeStateAddr, 1, b)) return false;
  if (b[0] == kTapeMustBePrinted) {
    ctx.LastErrorCode = err::ControlTape;
    return false;
  }
  for (std::uint16_t flag : {ctx.MemoryMap.TapeFlag1Addr, ctx.MemoryMap.TapeFlag2Addr}) {
    if (!device_.ReadOZU(flag, 1, b)) return false;
    if (b[0] != 0) {
      ctx.LastErrorCode = err::ControlTape;
      return false;
    }
  }
  std::int32_t freeSlot = 0;
  freeSlotSeen_ = 0;
  // A search that fails says nothing about the journal: the check is passed over.
  if (device_.FindFreeSlotEJ(freeSlot)) {
    if (freeSlot > JournalSlots) {
      ctx.LastErrorCode = err::ControlTape;
      return false;
    }
    freeSlotSeen_ = freeSlot;
  }
  if (isReturn_) {
    double cash = 0;
    if (!device_.GetCashInDrawer(cash)) return false;
    if (std::fabs(total_) > cash) {
      ctx.LastErrorCode = err::NotEnoughCash;
      return false;
    }
  }
  return true;
}

bool TCheck::ReleaseSanctionWait() {
  TDriverContext& ctx = device_.Context();
  TKKMStatus status;
  bool read = false;
  for (int call = 0; call < kStatusCalls && !read; ++call) read = device_.GetKKMStatus(status);
  if (!read) return Abandon();
  if (!WaitsForSanction(status.State)) return true;
  // A purchase taken, or a closed receipt, whose sanction never got through: the register takes
  // no key until it has it. A closed receipt is the register's: the sanction prints it.
  WriteTrace(ctx, A("Касса ждет разрешения работы (состояние ") + std::to_string(status.State) +
                      A("), разрешение отправлено"));
  // A sanction the register acknowledges and ignores is sent again, three rounds at most.
  for (int round = 0; round < kStatusCalls && WaitsForSanction(status.State); ++round) {
    if (ClosedWaitingForSanction(status.State)) {
      LetClosedReceiptPrint();
    } else if (!device_.SanctionOfWork()) {
      return Abandon();
    }
    read = false;
    for (int call = 0; call < kStatusCalls && !read; ++call) read = device_.GetKKMStatus(status);
    if (!read) return Abandon();
  }
  if (!WaitsForSanction(status.State)) return true;
  WriteTrace(ctx, A("Касса не выходит из ожидания разрешения работы (состояние ") + std::to_string(status.State) +
                      A("): выключите и включите кассу, затем повторите печать"));
  device_.SetLinkMode(0);
  ctx.LastErrorCode = err::NotInitialCashMode;
  device_.ReportError();
  return false;
}

bool TCheck::StatusShowsNoReceipt() {
  TDriverContext& ctx = device_.Context();
  TKKMStatus status;
  for (int pass = 0; pass < 2; ++pass) {
    bool read = false;
    for (int call = 0; call < kStatusCalls && !read; ++call) read = device_.GetKKMStatus(status);
    if (!read) {
      device_.SetLinkMode(0);
      ctx.LastErrorCode = err::Interface;
      device_.ReportError();
      return false;
    }
    if (NoReceiptState(status.State)) return true;
    if (pass > 0 || !OpeningKeysCancel(device_.ModelCode)) break;
    // The opening keys were pressed at the start of the run; a receipt still open gets them again.
    if (!device_.PressKeys(A("СБ,СБ"))) return Abandon();
    ctx.Clock->Sleep(kAfterCancelMs);
  }
  WriteTrace(ctx, A("На кассе открыт чек (состояние ") + std::to_string(status.State) +
                      A("): отмените его на кассе и повторите печать"));
  device_.SetLinkMode(0);
  ctx.LastErrorCode = err::NotInitialCashMode;
  device_.ReportError();
  return false;
}

bool TCheck::RegisterHoldsNoReceipt(bool modeChecked) {
  TDriverContext& ctx = device_.Context();
  // The purchases of an earlier run that the register still holds would print with this one's.
  // Its status has been read already; its mode byte and purchase buffer show them on some models.
  if (!modeChecked && ChecksCashMode(device_.ModelCode) && !device_.CheckCashMode()) {
    device_.ReportError();
    return false;
  }
  if (device_.ModelCode != kBufferModel || device_.FirmwareId != kBufferFirmware) return true;
  int count = 0;
  if (!device_.ReadPurchaseCount(count)) {
    device_.SetLinkMode(0);
    return false;
  }
  if (count == 0) return true;
  WriteTrace(ctx, A("В кассе остались покупки незакрытого чека: ") + std::to_string(count));
  device_.SetLinkMode(0);
  ctx.LastErrorCode = err::NotInitialCashMode;
  device_.ReportError();
  return false;
}
