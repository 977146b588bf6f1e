// The receipt model: validation and rounding of sales, the header and end lines, discount,
// cash, return flag and the total.
#include "Check.h"

#include "FixedPoint.h"
#include "driver/Decoding.h"
#include "driver/DeviceErrors.h"
#include "driver/Identification.h"
#include "driver/ZTV100KClass.h"
#include "driver/DriverContext.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kMaxCash = 999999999.99;
constexpr int kMaxPercent = 99;
// Costs in hundredths for quantities other than 1: with a third decimal, and without one.
constexpr std::int64_t kCostLimitFine = 40000 * 100;
constexpr std::int64_t kCostLimit = 400000 * 100;
// A product of hundredths and thousandths above this is a cost beyond any purchase limit the
// register can hold (its limit has at most 40 bits of hundredths), and near the end of 64 bits.
constexpr double kProductBeyondAnyLimit = 1e18;
// The commands' numeric fields: four signed bytes on the plain models, 40 bits on the MK ones.
constexpr std::int64_t kPlainFieldMax = 0x7FFFFFFF;
constexpr std::int64_t kMKFieldMax = (std::int64_t{1} << 40) - 1;

const std::string kNoLine;

std::string Normalised(const std::string& text) {
  std::string line = text.substr(0, ReceiptLineWidth);
  line.resize(ReceiptLineWidth, ' ');
  return line;
}

}  // namespace

TCheck::TCheck(TZTV100K& device) : device_(device) { sales_.reserve(MaxSales); }

TCheck::~TCheck() {
  if (device_.ReceiptListener == this) device_.ReceiptListener = nullptr;
}

void TCheck::OnIdentified() {
  // Another register may be on the line now: its record is found by its own serial number.
  serial_ = -1;
  // The discount mode may have changed since the total was computed.
  if (Count() > 0) RecalcTotal();
}

bool TCheck::Refuse(std::int32_t code) {
  device_.Context().LastErrorCode = code;
  device_.ReportError();
  return false;
}

void TCheck::ClearSales() {
  sales_.clear();
  total_ = 0;
}

bool TCheck::CostRefused(std::int64_t hundredths, std::int64_t thousandths) const {
  // Negative values would travel in two's complement and print as absurd sums.
  if (hundredths <= 0 || thousandths <= 0) return true;
  if (static_cast<double>(hundredths) * static_cast<double>(thousandths) > kProductBeyondAnyLimit) return true;
  const std::int64_t cost = DivRoundEven(hundredths * thousandths, 1000);  // hundredths
  if (thousandths == 1000) {
    if (cost > device_.MaxPurchaseCost * 100) return true;
  } else if (cost > (thousandths % 10 != 0 ? kCostLimitFine : kCostLimit)) {
    return true;
  }
  // The register must receive the very numbers of the receipt, not their low bytes.
  const std::int64_t fieldMax = IsMKModel(device_.ModelCode) ? kMKFieldMax : kPlainFieldMax;
  const std::int64_t quantityDigits = thousandths % 10 == 0 ? thousandths / 10 : thousandths;
  return hundredths > fieldMax || quantityDigits > fieldMax;
}

bool TCheck::Admit(const TSaleSlot& slot, int position, TSaleSlot& rounded) {
  if (!device_.Connected) return Refuse(err::NotConnected);
  // Rounded in the units the register takes; scaled back only once the values are known to be
  // small, since the rounding of a number near the end of 64 bits would not fit them.
  const std::int64_t hundredths = DivRoundEven(slot.Price, 100);
  const std::int64_t thousandths = DivRoundEven(slot.Quantity, 10);
  if (position > MaxSales) return Refuse(err::PurchasesFull);
  if (CostRefused(hundredths, thousandths)) return Refuse(err::BadCost);
  if (slot.Section < 1 || slot.Section > 8) return Refuse(err::BadSection);
  rounded = slot;
  rounded.Price = hundredths * 100;
  rounded.Quantity = thousandths * 10;
  device_.Context().LastErrorCode = err::Ok;
  return true;
}

bool TCheck::AddSale(const TSaleSlot& slot) {
  TSaleSlot s;
  if (!Admit(slot, Count() + 1, s)) return false;
  sales_.push_back(std::move(s));
  RecalcTotal();
  return true;
}

bool TCheck::WouldTake(const std::vector<TSaleSlot>& lines) {
  TSaleSlot rounded;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!Admit(lines[i], static_cast<int>(i) + 1, rounded)) return false;
  return true;
}

bool TCheck::AddSale(const std::string& name, double price, double quantity, std::int32_t section) {
  if (!device_.Connected) return Refuse(err::NotConnected);
  if (Count() + 1 > MaxSales) return Refuse(err::PurchasesFull);
  TSaleSlot s{name, 0, 0, section};
  if (!FixedFromDouble(price, s.Price) || !FixedFromDouble(quantity, s.Quantity)) return Refuse(err::BadCost);
  return AddSale(s);
}

bool TCheck::GetSale(int index, TSaleSlot& slot) {
  if (index < 1 || index > Count()) return Refuse(err::NoSuchPurchase);
  slot = sales_[static_cast<std::size_t>(index - 1)];
  return true;
}

void TCheck::ClearHeader() {
  header_.fill(std::string());
  headerCount_ = 0;
}

bool TCheck::AddHeaderLine(const std::string& text) {
  if (headerCount_ >= MaxReceiptLines) return Refuse(err::HeaderFull);
  header_[static_cast<std::size_t>(headerCount_++)] = Normalised(text);
  return true;
}

void TCheck::ClearFooter() {
  footer_.fill(std::string());
  footerCount_ = 0;
}

bool TCheck::AddFooterLine(const std::string& text) {
  if (footerCount_ >= MaxReceiptLines) return Refuse(err::FooterFull);
  footer_[static_cast<std::size_t>(footerCount_++)] = Normalised(text);
  return true;
}

const std::string& TCheck::Header(int n) const {
  return n >= 1 && n <= headerCount_ ? header_[static_cast<std::size_t>(n - 1)] : kNoLine;
}

const std::string& TCheck::Footer(int n) const {
  return n >= 1 && n <= footerCount_ ? footer_[static_cast<std::size_t>(n - 1)] : kNoLine;
}

bool TCheck::SetDiscount(int percent) {
  if (device_.DiscountMode) {
    if (percent < -kMaxPercent || percent > kMaxPercent) return Refuse(err::BadDiscount);
    discountPercent_ = percent;
    RecalcTotal();
  }
  device_.Context().LastErrorCode = err::Ok;
  return true;
}

bool TCheck::SetCash(double amount) {
  // Written so that NaN fails the test too.
  if (!(amount >= 0 && amount <= kMaxCash)) return Refuse(err::BadCash);
  cash_ = amount;
  device_.Context().LastErrorCode = err::Ok;
  return true;
}

void TCheck::SetReturn(bool flag) {
  if (total_ != 0) total_ = flag ? -std::fabs(total_) : std::fabs(total_);
  isReturn_ = flag;
}

void TCheck::RecalcTotal() {
  const bool markups = device_.DiscountMode && !isReturn_;
  double amounts = 0, adjustments = 0;
  for (const TSaleSlot& s : sales_) {
    const double amount = RoundHalfUp(2, FixedToDouble(s.Price) * FixedToDouble(s.Quantity));
    amounts += amount;
    if (markups) adjustments += RoundHalfUp(2, amount / 100 * discountPercent_);
  }
  total_ = amounts + adjustments;
}
