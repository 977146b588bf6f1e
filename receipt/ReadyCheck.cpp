// Whether the register can take a receipt: its mode, its control tape, room in its journal and,
// for a return, the cash in its drawer.
#include "Check.h"

#include "driver/DeviceErrors.h"
#include "driver/Journal.h"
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

bool TCheck::RegisterHoldsNoReceipt(bool modeChecked) {
  TDriverContext& ctx = device_.Context();
  // The purchases of an earlier run that the register still holds would print with this one's.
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
