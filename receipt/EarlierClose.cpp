// A close whose outcome went unseen: what is kept before the close, and how the next print finds
// out whether the register printed the receipt all the same.
#include "Check.h"

#include "driver/DeviceErrors.h"
#include "driver/DriverContext.h"
#include "driver/Journal.h"
#include "driver/ZTV100KClass.h"

#include <cmath>

namespace {

constexpr int kSaleOper = 1, kReturnOper = 2;  // the journal's operation kinds of a sale and a return
constexpr std::int32_t kCounterModulus = 0x10000;  // the receipt counter is two bytes

// The cost of a sale in hundredths, half up, as the register writes it into its journal.
std::int64_t CostCents(const TSaleSlot& s) {
  const std::int64_t cents = s.Price / 100, milli = s.Quantity / 10;
  return (cents * milli + 500) / 1000;
}

}  // namespace

void TCheck::EmptyAfterPrint() {
  ClearSales();
  cash_ = 0;
  discountPercent_ = 0;
}

bool TCheck::RecordBeforeClose() {
  std::int32_t number = 0;
  if (!device_.GetCheckNumber(number)) return false;
  pending_.Pending = true;
  pending_.ReceiptNumber = number;
  pending_.FirstFreeSlot = freeSlotSeen_;
  pending_.Sales = sales_;
  pending_.Header = header_;
  pending_.Footer = footer_;
  pending_.HeaderCount = headerCount_;
  pending_.FooterCount = footerCount_;
  pending_.DiscountPercent = discountPercent_;
  pending_.NonCash = NonCash;
  pending_.IsReturn = isReturn_;
  return true;
}

bool TCheck::SameReceiptAsPending() const {
  const TPendingClose& p = pending_;
  if (p.Sales.size() != sales_.size() || p.HeaderCount != headerCount_ || p.FooterCount != footerCount_ ||
      p.Header != header_ || p.Footer != footer_ || p.DiscountPercent != discountPercent_ || p.NonCash != NonCash ||
      p.IsReturn != isReturn_)
    return false;
  for (std::size_t i = 0; i < sales_.size(); ++i) {
    const TSaleSlot &a = p.Sales[i], &b = sales_[i];
    if (a.Name != b.Name || a.Price != b.Price || a.Quantity != b.Quantity || a.Section != b.Section) return false;
  }
  return true;
}

TCheck::TEarlierClose TCheck::CheckEarlierClose() {
  if (!pending_.Pending) return TEarlierClose::None;
  TDriverContext& ctx = device_.Context();
  std::int32_t number = 0;
  if (!device_.GetCheckNumber(number)) return TEarlierClose::Unknown;
  const std::int32_t counted = (number - pending_.ReceiptNumber + kCounterModulus) % kCounterModulus;
  if (counted != 1) {
    // Not counted: the close never reached the register. Counted more than once: the receipts
    // since are not this one's to judge; this one is printed anew.
    pending_.Pending = false;
    return TEarlierClose::NotPrinted;
  }
  // The journal's last slot of the receipt: its last sale (as far as the journal had room).
  const std::int32_t first = pending_.FirstFreeSlot;
  const int count = static_cast<int>(pending_.Sales.size());
  if (count > 0 && first > 0) {
    const std::int32_t last = std::min<std::int32_t>(first + count - 1, JournalSlots);
    if (last >= first) {
      TSlotEJ slot;
      if (!device_.ReadSlotEJ(last, slot)) {
        if (ctx.LastErrorCode != err::NoSuchPurchase) return TEarlierClose::Unknown;
        pending_.Pending = false;  // nothing written there: another receipt was counted
        return TEarlierClose::NotPrinted;
      }
      const TSaleSlot& sale = pending_.Sales[static_cast<std::size_t>(last - first)];
      const bool ours = slot.Oper == (pending_.IsReturn ? kReturnOper : kSaleOper) &&
                        slot.Credit == (pending_.NonCash ? 1 : 0) && std::llround(slot.Sum * 100) == CostCents(sale);
      if (!ours) {
        pending_.Pending = false;
        return TEarlierClose::NotPrinted;
      }
    }
  }
  pending_.Pending = false;
  // Tables that describe another receipt are another sale: it prints after the earlier one.
  return SameReceiptAsPending() ? TEarlierClose::Printed : TEarlierClose::PrintedOther;
}
