// Execution of the receipt, first half: the runs of Execute and the passing of the purchases to
// the register, sale by sale, through its PLU requests.
#include "Check.h"

#include "FixedPoint.h"
#include "driver/DeviceErrors.h"
#include "driver/ZTV100KClass.h"
#include "driver/DriverContext.h"
#include "driver/Status.h"
#include "context/Trace.h"
#include "platform/CodePage.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRuns = 3;
constexpr std::uint32_t kAfterOpeningKeysMs = 100;
constexpr std::uint32_t kRequestWaitMs = 5000;
constexpr int kTakenReads = 20;
constexpr std::uint32_t kTakenPauseMs = 25;
constexpr std::uint8_t kRequestState = 2;
constexpr std::uint8_t kTakenState = 7;

// The keys that bring each model's keyboard to its initial state before a receipt.
const char* OpeningKeys(std::uint8_t model) {
  switch (model) {
    case 2: case 3: case 4: case 8: case 9: return "СБ,СБ";
    case 5: case 6: case 10: case 11: return "0,0";
    default: return nullptr;
  }
}

}  // namespace

bool OpeningKeysCancel(std::uint8_t model) {
  const char* keys = OpeningKeys(model);
  return keys && std::string(keys) == "СБ,СБ";
}

bool TCheck::Execute(bool checkState) {
  // Bounded: the register's cancellation (code 10) earns a new run, three runs in all.
  for (int run = 1; run <= kRuns; ++run) {
    if (!PassPurchases(checkState)) return false;
    if (PrintAndVerify()) return true;
    if (device_.Context().LastErrorCode != err::NotReady) return false;
    // A run begins on an empty receipt. Where the opening keys cannot cancel the purchases this
    // run left in the register, a new run would print them again with its own.
    if (!OpeningKeysCancel(device_.ModelCode)) return false;
  }
  return false;
}

bool TCheck::Abandon() {
  device_.SetLinkMode(0);
  device_.Context().LastErrorCode = err::Interface;
  device_.ReportError();
  return false;
}

void TCheck::Progress(int value) {
  if (device_.OnProgress) device_.OnProgress(device_, value);
}

bool TCheck::PassPurchases(bool checkState) {
  TDriverContext& ctx = device_.Context();
  cash_ = 0;
  if (!ReleaseSanctionWait()) return false;
  if (const char* keys = OpeningKeys(device_.ModelCode)) {
    if (!device_.PressKeys(A(keys))) return Abandon();
    ctx.Clock->Sleep(kAfterOpeningKeysMs);
  }
  if (!StatusShowsNoReceipt()) return false;
  if (checkState && !CheckReadyForReceipt()) {
    device_.ReportError();
    return false;
  }
  if (!RegisterHoldsNoReceipt(checkState)) return false;
  if (!device_.SetLinkMode(2)) return Abandon();
  if (!device_.SendTitleBottom(headerCount_, footerCount_, Header(1), Header(2), Header(3), Footer(1), Footer(2),
                               Footer(3)))
    return Abandon();
  if (Count() > 0) {
    // What the register shows before the return key (its state and mode byte), and whether the
    // key changed it: a register that shows a receipt begun shows the key taken.
    const TShown beforeReturnKey = isReturn_ ? Shown() : TShown{};
    bool returnKeyShown = false;
    if (isReturn_) {
      WriteTrace(ctx, A("Чек возврата"));
      if (!device_.PressKeys(A("ВТ"))) return Abandon();
      const TShown after = Shown();
      returnKeyShown = beforeReturnKey.Known && after.Known && !(after == beforeReturnKey);
    }
    const int step = static_cast<int>(DivRoundEven(100, Count()));
    int progress = 0;
    for (int i = 1; i <= Count(); ++i) {
      if (!PassSale(i)) return false;
      if (i == 1 && isReturn_ && beforeReturnKey.Known && !returnKeyShown) {
        // The register shows the purchase it took, and showed nothing at the return key: it
        // ignored the key, and the purchases would go onto a sale receipt.
        const TShown after = Shown();
        if (after.Known && !(after == beforeReturnKey)) {
          WriteTrace(ctx, A("Касса не приняла клавишу ВТ; чек возврата не печатается"));
          return Abandon();
        }
      }
      Progress(progress);
      progress += step;
      WriteTrace(ctx, A("Добавлена покупка ") + std::to_string(i));
    }
    if (device_.DiscountMode && discountPercent_ != 0 && !isReturn_) {
      WriteTrace(ctx, A("Добавлена скидка ") + std::to_string(discountPercent_));
      std::uint8_t reply = 0;
      if (!device_.SendDiscount(static_cast<std::uint8_t>(std::abs(discountPercent_)), discountPercent_ < 0, reply))
        return Abandon();
    }
    if (!device_.SanctionOfWork()) return Abandon();
  }
  WriteTrace(ctx, A("Переход в состояние ИТОГ"));
  if (!device_.PressKeys("=")) return Abandon();
  Progress(100);
  return true;
}

bool TCheck::PassSale(int index) {
  TDriverContext& ctx = device_.Context();
  const TSaleSlot& sale = sales_[static_cast<std::size_t>(index - 1)];
  if (!device_.ReturnPLU("1")) return Abandon();
  if (!device_.WaitForState(kRequestState, kRequestWaitMs)) return Abandon();
  const bool answered = sale.Quantity == FixedOne ? device_.AnswerOnPLU(sale) : device_.AnswerOnPLUQTY(sale);
  if (!answered) return Abandon();
  // The register echoed a check byte of a frame other than ours and then took ours again: it may
  // hold a purchase the line changed, which passed its check byte by chance.
  const bool unsure = device_.EchoMismatchSeen;
  bool taken = false;
  TKKMStatus status;
  // A failed read counts as one of the twenty.
  for (int read = 0; read < kTakenReads && !taken; ++read) {
    ctx.Clock->Sleep(kTakenPauseMs);
    taken = device_.GetKKMStatus(status) && status.State == kTakenState;
  }
  if (!taken) {
    device_.SetLinkMode(0);
    device_.UnlockRegister();
    WriteTrace(ctx, A("ERROR Покупка не добавлена в чековый буфер кассы"));
    ctx.LastErrorCode = err::Interface;
    device_.ReportError();
    return false;
  }
  if (unsure && !TakenAsSent(index, status)) {
    WriteTrace(ctx, A("Касса приняла покупку ") + std::to_string(index) + A(" искаженной линией; чек не печатается"));
    return Abandon();
  }
  if (!device_.SanctionOfWork()) return Abandon();
  return true;
}

TCheck::TShown TCheck::Shown() {
  TShown shown;
  TKKMStatus status;
  std::vector<std::uint8_t> mode;
  if (!device_.GetKKMStatus(status) || !device_.ReadOZU(device_.Context().MemoryMap.ModeAddr, 1, mode)) return shown;
  shown.Known = true;
  shown.State = status.State;
  shown.Mode = mode[0];
  return shown;
}

bool TCheck::TakenAsSent(int index, const TKKMStatus& taken) const {
  // Registers show either the purchase's cost or the receipt's running sum with it; a purchase
  // the line changed shows neither.
  std::int64_t cost = 0, sum = 0;
  for (int i = 1; i <= index; ++i) {
    const TSaleSlot& s = sales_[static_cast<std::size_t>(i - 1)];
    cost = (s.Price / 100 * (s.Quantity / 10) + 500) / 1000;
    sum += cost;
  }
  const std::int64_t shown = std::llround(taken.Amount1 * 100);
  return shown == cost || shown == sum;
}
