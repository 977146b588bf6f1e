// The receipt-online object's print methods: a sale, a return and an empty receipt, each built
// from the receipt tables that the 1C configuration writes before the call, then run once on
// the register by the receipt session.
#include "PelarcomObject.h"

#include "dbf/TbDBF.h"
#include "driver/DeviceErrors.h"
#include "driver/DriverContext.h"
#include "context/DataFolder.h"
#include "context/Trace.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "receipt/ReceiptSession.h"

#include <cstdio>

using namespace pelarcom;

namespace {

constexpr std::int32_t kErrBodyFile = 100;
constexpr std::int32_t kErrDiscountRange = 103;
constexpr std::int32_t kErrHeaderFile = 104;
constexpr std::int32_t kErrFooterFile = 105;
constexpr std::int32_t kErrDiscountOff = 106;

// Closes the table however the reading ends, so the next print can open the next file.
class TTableCloser {
 public:
  explicit TTableCloser(TTbDBF& table) : table_(table) {}
  ~TTableCloser() {
    try {
      table_.Close();
    } catch (...) {
    }
  }

 private:
  TTbDBF& table_;
};

// Visits the live records of an open table in file order, until the end of the table. The
// cursor passes over records marked deleted (a table the configuration emptied row by row without
// packing it keeps them), while the header's record count includes them: the count only bounds
// the walk, since every step passes at least one record. False as soon as `visit` says stop.
template <class TVisit>
bool ForEachLiveRecord(TTbDBF& table, TVisit visit) {
  table.First();
  const int bound = table.RecordCount();
  for (int i = 0; i < bound && !table.Eof(); ++i) {
    if (!visit()) return false;
    table.Next();
  }
  return true;
}

}  // namespace

std::string TPelarcomObject::TablesFolder() const {
  std::string folder = ctx_.DataFolder;
  if (ctx_.Settings) folder = ctx_.Settings->ReadString(settings::Section(), settings::PathToDBF, ctx_.DataFolder);
  if (!folder.empty() && !fs::IsPathDelim(folder.back())) folder += fs::PathDelim;
  return folder;
}

TTbDBF& TPelarcomObject::Table() {
  if (!table_) throw std::logic_error(A("Компонента не инициализирована"));
  return *table_;
}

bool TPelarcomObject::OpenTable(const std::string& folder, const char* fileName, std::int32_t errorCode,
                                const char* errorTextUtf8) {
  TTbDBF& table = Table();
  try {
    table.Close();
    table.SetTableName(folder + fileName);
    table.Open();
  } catch (const std::exception&) {
    // Missing file, wrong folder, damaged header: the receipt cannot be built.
    try {
      table.Close();
    } catch (...) {
    }
    SetError(errorCode, A(errorTextUtf8));
    return false;
  }
  return true;
}

bool TPelarcomObject::ReadBody(const std::string& folder, bool traced) {
  if (!OpenTable(folder, "Check.dbf", kErrBodyFile, "Ошибка открытия файла тела чека (Check.dbf)")) return false;
  TTbDBF& table = Table();
  TTableCloser closer(table);
  TReceiptSession& session = Session();
  session.Receipt().ClearSales();
  if (traced) WriteTrace(ctx_, A("Данные из Check.dbf"));
  const TReceiptSession::TSaleTrace trace = traced ? TReceiptSession::TSaleTrace::Traced : TReceiptSession::TSaleTrace::Silent;
  return ForEachLiveRecord(table, [&] {
    const std::string name = table.FieldByName("NAME").AsString();
    const double price = table.FieldByName("PRICE").AsFloat();
    const double quantity = table.FieldByName("KOLVO").AsFloat();
    const std::int32_t section = table.FieldByName("OTDEL").AsInteger();
    return session.AddSale(name, price, quantity, section, trace) || FailWithDriverError();
  });
}

bool TPelarcomObject::ReadLines(const std::string& folder, bool header) {
  const bool opened =
      header ? OpenTable(folder, "CheckZG.dbf", kErrHeaderFile, "Ошибка открытия файла заголовка чека (CheckZG.dbf)")
             : OpenTable(folder, "CheckKN.dbf", kErrFooterFile, "Ошибка открытия файла конца чека (CheckKN.dbf)");
  if (!opened) return false;
  TTbDBF& table = Table();
  TTableCloser closer(table);
  TCheck& receipt = Session().Receipt();
  header ? receipt.ClearHeader() : receipt.ClearFooter();
  // A fourth line is refused (and reported) by the receipt, which prints without it. The lines
  // after it would only be refused again, each with its own report line: the table ends there.
  ForEachLiveRecord(table, [&] {
    const std::string text = table.FieldByName("NAME").AsString();
    return header ? receipt.AddHeaderLine(text) : receipt.AddFooterLine(text);
  });
  return true;
}

bool TPelarcomObject::ExecuteReceipt() {
  // A receipt printed by an earlier call that lost its answer counts as this call's print.
  if (Session().RunOnce() == TReceiptSession::TRun::Failed) return FailWithDriverErrorAndClose();
  return FinishPrintedReceipt();
}

bool TPelarcomObject::FinishPrintedReceipt() {
  // The register has reported the receipt closed: it is printed, and a cashier told otherwise
  // would print it again. Counters that cannot be read now stay 0.
  if (!ReadCounters()) {
    klNum_ = 0;
    checkNum_ = 0;
    WriteTrace(ctx_, A("Чек закрыт на кассе, но номера смены и чека не прочитаны: (") +
                         std::to_string(ctx_.LastErrorCode) + ") " + ErrorText(ctx_));
  }
  return true;
}

bool TPelarcomObject::PrnCheck(IParams& params) {
  WriteTrace(ctx_, A("Начало формирования чека"));
  if (discount_ < -99 || discount_ > 99) {
    SetError(kErrDiscountRange, A("Не верное значение скидки. Значение должно лежать в диапазоне -99..99"));
    return false;
  }
  TReceiptSession& session = Session();
  if (discount_ != 0 && !session.Register().DiscountMode) {
    SetError(kErrDiscountOff, A("На кассе не включен параметр \"Разрешение скидки\""));
    return false;
  }
  const std::string folder = TablesFolder();
  if (!ReadBody(folder, true) || !ReadLines(folder, true) || !ReadLines(folder, false)) return false;

  double cash = 0;
  if (!ValueToDouble(params.Get(0), cash)) throw std::invalid_argument(A("Сумма наличных должна быть числом"));
  TCheck& receipt = session.Receipt();
  receipt.SetCash(cash);
  receipt.SetDiscount(-discount_);  // a discount of 10 % is the receipt's percentage -10
  receipt.NonCash = credit_ != 0;
  receipt.SetReturn(false);
  if (!session.GoOnline()) return FailWithDriverErrorAndClose();
  WriteTrace(ctx_, A("Начало печати чека"));
  return ExecuteReceipt();
}

bool TPelarcomObject::PrnVozv() {
  const std::string folder = TablesFolder();
  if (!ReadBody(folder, false) || !ReadLines(folder, true) || !ReadLines(folder, false)) return false;
  TCheck& receipt = Session().Receipt();
  receipt.SetCash(0);
  receipt.SetDiscount(0);
  receipt.NonCash = false;
  receipt.SetReturn(true);
  WriteTrace(ctx_, A("Начало печати чека"));
  return ExecuteReceipt();
}

bool TPelarcomObject::PrnP() {
  const std::string folder = TablesFolder();
  if (!ReadLines(folder, true) || !ReadLines(folder, false)) return false;
  TCheck& receipt = Session().Receipt();
  receipt.SetCash(0);
  receipt.SetDiscount(0);
  receipt.NonCash = false;
  receipt.SetReturn(false);
  receipt.ClearSales();
  return ExecuteReceipt();
}
