// A close whose outcome went unseen: the record made before the close, how the register tells
// whether it printed the receipt (its receipt counter and journal), and how a later print on the
// same register resolves a record left behind.
#include "Check.h"

#include "context/DataFolder.h"
#include "context/Trace.h"
#include "driver/DeviceErrors.h"
#include "driver/DriverContext.h"
#include "driver/Journal.h"
#include "driver/Status.h"
#include "driver/ZTV100KClass.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSaleOper = 1, kReturnOper = 2;  // the journal's operation kinds of a sale and a return
constexpr std::int32_t kCounterModulus = 0x10000;  // the receipt counter is two bytes
constexpr int kReadCalls = 3;                    // a counter or status read is tried three times
constexpr std::int32_t kDefaultRetryMinutes = 10;
const char kRetryKey[] = "ReceiptRetryMinutes";

// The cost of a sale in hundredths, half up, as the register writes it into its journal.
std::int64_t CostCents(const TSaleSlot& s) {
  const std::int64_t cents = s.Price / 100, milli = s.Quantity / 10;
  return (cents * milli + 500) / 1000;
}

std::int64_t LocalMs(const TDateTime& t) {
  return ((DaysFromCivil(t.Year, t.Month, t.Day) * 24 + t.Hour) * 60 + t.Minute) * 60000LL + t.Second * 1000LL +
         t.Millisecond;
}

template <class Read>
bool UpToThree(Read read) {
  for (int i = 0; i < kReadCalls; ++i)
    if (read()) return true;
  return false;
}

}  // namespace

void TCheck::EmptyAfterPrint() {
  ClearSales();
  cash_ = 0;
  discountPercent_ = 0;
}

std::int64_t TCheck::RetryWindowMs() const {
  const TDriverContext& ctx = device_.Context();
  std::int32_t minutes = kDefaultRetryMinutes;
  if (ctx.Settings) minutes = ctx.Settings->ReadInteger(settings::Section(), kRetryKey, kDefaultRetryMinutes);
  if (minutes < 0) minutes = 0;
  return static_cast<std::int64_t>(minutes) * 60000;
}

bool TCheck::KnowSerial() {
  if (serial_ >= 0) return true;
  std::int64_t serial = 0;
  if (!UpToThree([&] { return device_.GetSerialNumber(serial); })) {
    device_.Context().LastErrorCode = err::Interface;
    return false;
  }
  serial_ = serial;
  return true;
}

std::string TCheck::RecordPath() const {
  return serial_ < 0 ? std::string() : CloseRecordPath(device_.Context().DataFolder, serial_);
}

TCloseRecord TCheck::AsRecord() const {
  TCloseRecord r;
  r.Sales = sales_;
  r.Header = header_;
  r.Footer = footer_;
  r.HeaderCount = headerCount_;
  r.FooterCount = footerCount_;
  r.DiscountPercent = discountPercent_;
  r.NonCash = NonCash;
  r.IsReturn = isReturn_;
  return r;
}

bool TCheck::RecordBeforeClose() {
  TDriverContext& ctx = device_.Context();
  std::int32_t number = 0;
  if (!KnowSerial() || !UpToThree([&] { return device_.GetCheckNumber(number); })) return false;
  TCloseRecord r = AsRecord();
  r.ReceiptNumber = number;
  r.FirstFreeSlot = freeSlotSeen_;
  r.WrittenMs = LocalMs(ctx.Clock->Now());
  pending_ = r;
  hasPending_ = true;
  const std::string path = RecordPath();
  pendingSaved_ = SaveCloseRecord(path, serial_, r);
  // Without the data folder the record lives in this object only: a crash now could not be
  // resolved by the next process, but the sale is not refused for it.
  if (!pendingSaved_)
    WriteTrace(ctx, A("Отметка о закрытии чека не записана в папку данных (") + path +
                        A("): повтор после перезапуска 1С не будет распознан"));
  return true;
}

void TCheck::DropRecord() {
  if (hasPending_ && pendingSaved_) RemoveCloseRecord(RecordPath());
  hasPending_ = false;
  pendingSaved_ = false;
}

bool TCheck::LoadRecordOfRegister() {
  TDriverContext& ctx = device_.Context();
  const std::string path = RecordPath();
  TCloseRecord r;
  switch (LoadCloseRecord(path, serial_, r)) {
    case TRecordLoad::Loaded:
      pending_ = r;
      hasPending_ = true;
      pendingSaved_ = true;
      return true;
    case TRecordLoad::Damaged:
      // Written as one step, a record is whole or absent; a damaged one is no record of ours.
      WriteTrace(ctx, A("Отметка о закрытии чека повреждена и не учитывается: ") + path);
      RemoveCloseRecord(path);
      break;
    case TRecordLoad::None:
      break;
  }
  // A record this object saved and no longer finds was resolved by another object.
  if (hasPending_ && pendingSaved_) hasPending_ = pendingSaved_ = false;
  return hasPending_;
}

TCheck::TCounted TCheck::CountedSinceRecord(bool byJournal) {
  TDriverContext& ctx = device_.Context();
  std::int32_t number = 0;
  if (!UpToThree([&] { return device_.GetCheckNumber(number); })) return TCounted::Unknown;
  const std::int32_t counted = (number - pending_.ReceiptNumber + kCounterModulus) % kCounterModulus;
  // Not counted: the close never took. Counted more than once: the receipts since are not this
  // one's to judge.
  if (counted != 1) return TCounted::None;
  // Within the call that sent the close nothing else can have been counted since.
  if (!byJournal) return TCounted::One;
  // The journal's last slot of the receipt holds its last sale (as far as the journal had room).
  const std::int32_t first = pending_.FirstFreeSlot;
  const int count = static_cast<int>(pending_.Sales.size());
  if (count == 0 || first <= 0) return TCounted::One;
  const std::int32_t last = std::min<std::int32_t>(first + count - 1, JournalSlots);
  if (last < first) return TCounted::One;
  TSlotEJ slot;
  if (!device_.ReadSlotEJ(last, slot)) {
    // Nothing written there: another receipt was counted.
    return ctx.LastErrorCode == err::NoSuchPurchase ? TCounted::None : TCounted::Unknown;
  }
  const TSaleSlot& sale = pending_.Sales[static_cast<std::size_t>(last - first)];
  const bool ours = slot.Oper == (pending_.IsReturn ? kReturnOper : kSaleOper) &&
                    slot.Credit == (pending_.NonCash ? 1 : 0) && std::llround(slot.Sum * 100) == CostCents(sale);
  return ours ? TCounted::One : TCounted::None;
}

bool TCheck::FinishClosedReceiptIfAny() {
  TKKMStatus status;
  if (!UpToThree([&] { return device_.GetKKMStatus(status); })) return false;
  switch (status.State) {
    // Closed, or closed and waiting for its sanction: the sanction sends it to the paper, and a
    // register that counts a receipt only when it prints it has counted it afterwards.
    case 1: case 9: case 13: case 8: case 20: case 21:
      LetClosedReceiptPrint();
      break;
    default:
      break;
  }
  return true;
}

TCheck::TEarlierClose TCheck::CheckEarlierClose() {
  TDriverContext& ctx = device_.Context();
  if (!KnowSerial()) {
    // Without the register's number its record cannot be found: nothing is printed blind.
    WriteTrace(ctx, A("Не удалось прочитать заводской номер кассы; чек не печатается"));
    device_.ReportError();
    return TEarlierClose::Unknown;
  }
  if (!LoadRecordOfRegister()) return TEarlierClose::None;
  const std::string counter = A("Чек прошлого вызова ") + (pending_.Sales.empty() ? A("(без покупок) ") : "") +
                              A("напечатан кассой (счетчик чеков ") + std::to_string(pending_.ReceiptNumber + 1) + ")";
  const bool stateKnown = FinishClosedReceiptIfAny();
  switch (CountedSinceRecord(true)) {
    case TCounted::Unknown:
      ctx.LastErrorCode = err::Interface;
      device_.ReportError();
      WriteTrace(ctx, A("Не удалось узнать у кассы, напечатан ли чек прошлого вызова; чек не печатается"));
      return TEarlierClose::Unknown;
    case TCounted::None:
      DropRecord();
      WriteTrace(ctx, A("Чек прошлого вызова кассой не напечатан"));
      return TEarlierClose::NotPrinted;
    case TCounted::One:
      // Counted while its state could not be read: it may still wait for its sanction.
      if (!stateKnown) LetClosedReceiptPrint();
      break;
  }
  const bool same = pending_.SameReceipt(AsRecord());
  const std::int64_t age = LocalMs(ctx.Clock->Now()) - pending_.WrittenMs;
  const std::int64_t window = RetryWindowMs();
  DropRecord();
  if (!same) {
    WriteTrace(ctx, counter + A("; таблицы описывают другой чек"));
    return TEarlierClose::PrintedOther;
  }
  // A clock set back makes the age negative: it is still the same sitting at the register.
  if (age > window) {
    WriteTrace(ctx, counter + A("; с тех пор прошло больше ") + std::to_string(window / 60000) +
                        A(" мин., тот же чек печатается как новая продажа"));
    return TEarlierClose::PrintedLongAgo;
  }
  WriteTrace(ctx, counter + A(", повторно не печатается"));
  return TEarlierClose::Printed;
}

bool TCheck::ResolveUnsureClose(std::int32_t code) {
  TDriverContext& ctx = device_.Context();
  const bool stateKnown = FinishClosedReceiptIfAny();
  switch (CountedSinceRecord(false)) {
    case TCounted::One:
      // Counted while its state could not be read: it may still wait for its sanction.
      if (!stateKnown) LetClosedReceiptPrint();
      DropRecord();
      WriteTrace(ctx, A("Касса напечатала чек, хотя ответ на его закрытие не получен (счетчик чеков ") +
                          std::to_string(pending_.ReceiptNumber + 1) + ")");
      EmptyAfterPrint();
      ctx.LastErrorCode = err::Ok;
      return true;
    case TCounted::None:
      // Certainly not printed: the failure stands as it came, and code 10 may run the receipt again.
      DropRecord();
      ctx.LastErrorCode = code;
      return false;
    case TCounted::Unknown:
      break;
  }
  WriteTrace(ctx, A("Не удалось узнать у кассы, напечатан ли чек; он не будет напечатан повторно, пока касса не ответит"));
  device_.SetLinkMode(0);
  ctx.LastErrorCode = err::Interface;
  device_.ReportError();
  return false;
}

bool TCheck::ConfirmCounted() {
  TDriverContext& ctx = device_.Context();
  switch (CountedSinceRecord(false)) {
    case TCounted::One:
      DropRecord();
      ctx.LastErrorCode = err::Ok;
      return true;
    case TCounted::None:
      DropRecord();
      WriteTrace(ctx, A("Касса не засчитала чек: счетчик чеков не изменился"));
      device_.SetLinkMode(0);
      ctx.LastErrorCode = err::ReceiptNotPrinted;
      device_.ReportError();
      return false;
    case TCounted::Unknown:
      break;
  }
  WriteTrace(ctx, A("Не удалось прочитать счетчик чеков после закрытия чека; чек не будет напечатан повторно, пока касса не ответит"));
  ctx.LastErrorCode = err::Interface;
  device_.ReportError();
  return false;
}

std::string TCheck::Description() const { return FormatCloseRecord(AsRecord(), 0); }

namespace {

std::string PartPath(const std::string& closeRecordPath) {
  return closeRecordPath.empty() ? std::string() : closeRecordPath.substr(0, closeRecordPath.rfind('.')) + ".part";
}

}  // namespace

bool TCheck::SavePartPrinted(const std::string& key) {
  if (!KnowSerial()) return false;
  const std::string path = PartPath(RecordPath());
  TCloseRecord r;
  r.WrittenMs = LocalMs(device_.Context().Clock->Now());
  // The record's own file format carries the key as a sale's name, in hexadecimal digits.
  r.Sales.push_back(TSaleSlot{key, 0, 0, 0});
  return SaveCloseRecord(path, serial_, r);
}

bool TCheck::PartPrintedBefore(const std::string& key) {
  if (!KnowSerial()) return false;
  TCloseRecord r;
  if (LoadCloseRecord(PartPath(RecordPath()), serial_, r) != TRecordLoad::Loaded || r.Sales.size() != 1) return false;
  const std::int64_t age = LocalMs(device_.Context().Clock->Now()) - r.WrittenMs;
  return r.Sales[0].Name == key && age <= RetryWindowMs();
}

void TCheck::DropPartPrinted() {
  if (serial_ >= 0) RemoveCloseRecord(PartPath(RecordPath()));
}
