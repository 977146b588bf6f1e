/*
 * Connects host calls to a cash-register session and its receipt tables. Init creates the
 * TReceiptSession and TTbDBF that later calls need, and Done releases them; Session and Table
 * throw while they are absent. Every property read first reloads the settings-backed fields from
 * the settings file, and writes to those properties go back to it. Enable, Disable and FreePort
 * run only through CallAsProc and every other method through CallAsFunc, both of which turn
 * exceptions into a trace line and a fault report. A failed step leaves its code and text in
 * errorCode_ and errorText_, which GetFrErr and GetFrErrMsg return.
 */
#include "PelarcomObject.h"
#include "hostapi/AddInIdentity.h"
#include "hostapi/AddInLoad.h"

#include "dbf/TbDBF.h"
#include "driver/DeviceErrors.h"
#include "driver/ZTV100KClass.h"
#include "driver/DriverContext.h"
#include "context/DataFolder.h"
#include "context/Trace.h"
#include "platform/CodePage.h"
#include "receipt/ReceiptSession.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

using namespace pelarcom;

namespace {

// These are the methods without a return value: CallAsProc accepts only them, and CallAsFunc
// refuses them.
bool IsProcedure(std::int32_t n) { return n == mEnable || n == mDisable || n == mFreePort; }

// Host texts are UTF-16, while the fields and the driver hold Windows-1251 text, so these two
// convert at that boundary.
std::u16string Wide(const std::string& text1251) { return cp::Win1251ToUtf16(text1251); }
std::string Narrow(const std::u16string& text) { return cp::Utf16ToWin1251(text); }

}  // namespace

// ctx_ is held by reference, so the driver context must outlive the object.
TPelarcomObject::TPelarcomObject(TDriverContext& ctx)
    : TAddInObject(identity::Pelarcom, kMethodList, kPropList), ctx_(ctx) {}
TPelarcomObject::~TPelarcomObject() = default;

// ---- Lifecycle ------------------------------------------------------------------------------

int TPelarcomObject::Init(IHostConnection* connection) {
  try {
    // An exception from any step, including fetching the main window, lands in the catch, which
    // reports it and returns kFalse.
    void* mainWindow = RequireMainWindow(connection);
    session_ = std::make_unique<TReceiptSession>(ctx_);
    table_ = std::make_unique<TTbDBF>();
    table_->SetFormatSettings(ctx_.Formats);
    PrepareDataFolder(ctx_, mainWindow, pathDBF_);
    discount_ = 0;
    credit_ = 0;
    // The version text is kept in the context, and the trace line that follows quotes it.
    ctx_.VersionText = RegisteredVersionText(identity::Pelarcom);
    WriteTrace(ctx_, A("Создание объекта компоненты. Версия ") + ctx_.VersionText);
    return kOk;
  } catch (const std::exception& e) {
    ReportLoadFailure(ctx_, e.what(), faultReport_);
    return kFalse;
  }
}

int TPelarcomObject::Done() {
  // Everything is caught, so Done returns kOk even if the trace write throws. Until Init runs
  // again, Session and Table throw.
  try {
    // The port stays as it is: it belongs to the library, and the next TakePort reopens it.
    session_.reset();
    table_.reset();
    WriteTrace(ctx_, A("Удаление объекта компоненты"));
  } catch (...) {
  }
  return kOk;
}

// ---- Names and counts -----------------------------------------------------------------------

int TPelarcomObject::GetNParams(std::int32_t number, std::int32_t& count) {
  // The count is zeroed first, so a bad number comes back with 0 as well as kFalse.
  count = 0;
  if (!IsMethod(number)) return kFalse;
  count = kMethods[number].params;
  return kOk;
}

int TPelarcomObject::HasRetVal(std::int32_t number, std::int32_t& flag) {
  // Unlike GetNParams, a bad number still answers kOk, with the flag 0.
  flag = IsMethod(number) && kMethods[number].hasRetVal ? 1 : 0;
  return kOk;
}

// ---- Properties -----------------------------------------------------------------------------

void TPelarcomObject::RefreshSettings() {
  // Without a settings file, the fields keep their in-memory values.
  if (!ctx_.Settings) return;
  const TIniSnapshot ini = ctx_.Settings->Read();  // one read of the file for the five keys
  const std::string& s = settings::Section();
  // When a key is absent its default applies: disabled, COM1, the context's data folder, 0 lines
  // and net number 0.
  isEnabled_ = ini.ReadInteger(s, settings::IsEnabled, 0);
  portNumber_ = 1;
  portNumber_ = PortNumberFromText(ini.ReadString(s, settings::PortNumber, "COM1"));
  pathDBF_ = ini.ReadString(s, settings::PathToDBF, ctx_.DataFolder);
  linesCount_ = ini.ReadInteger(s, settings::LinesCount, 0);
  netNum_ = ini.ReadInteger(s, settings::NetNum, 0);
}

// Only five properties have a settings key. The result is the ini write's result, and it is true
// when there is no file or the property has no key.
bool TPelarcomObject::WriteSetting(std::int32_t number) {
  if (!ctx_.Settings) return true;
  TIniFile& ini = *ctx_.Settings;
  const std::string& s = settings::Section();
  switch (number) {
    case propIsEnabled: return ini.WriteInteger(s, settings::IsEnabled, isEnabled_);
    // The port is stored as text, so 3 becomes "COM3", which RefreshSettings parses back through
    // PortNumberFromText.
    case propNomerPort: return ini.WriteString(s, settings::PortNumber, "COM" + std::to_string(portNumber_));
    case propPathDBF: return ini.WriteString(s, settings::PathToDBF, pathDBF_);
    case propLinesCount: return ini.WriteInteger(s, settings::LinesCount, linesCount_);
    case propKkmNetNum: return ini.WriteInteger(s, settings::NetNum, netNum_);
    default: return true;  // the other properties live in memory only
  }
}

int TPelarcomObject::GetPropVal(std::int32_t number, TValue& value) {
  // The value is cleared first, so a refused number leaves it empty.
  value = TValue();
  if (!IsProp(number)) return kFalse;
  // The reload happens on every read, so the settings-backed properties answer what the file holds
  // now, including changes made to the file since this object's last write.
  RefreshSettings();
  switch (number) {
    case propIsEnabled: value = TValue::Int(isEnabled_); break;
    case propNomerPort: value = TValue::Int(portNumber_); break;
    case propPathDBF: value = TValue::Text(Wide(pathDBF_)); break;
    case propLinesCount: value = TValue::Int(linesCount_); break;
    case propDiscount: value = TValue::Int(discount_); break;
    case propCredit: value = TValue::Int(credit_); break;
    case propKkmNumber: value = TValue::Int(kkmNumber_); break;
    case propStrForPrint: value = TValue::Text(Wide(strForPrint_)); break;
    case propKkmNetNum: value = TValue::Int(netNum_); break;
    case propKLNum: value = TValue::Int(klNum_); break;
    case propCheckNum: value = TValue::Int(checkNum_); break;
  }
  return kOk;
}

int TPelarcomObject::SetPropVal(std::int32_t number, const TValue& value) {
  if (!IsProp(number)) return kFalse;
  // These two are the only text properties; every other property is taken as an integer.
  if (number == propPathDBF || number == propStrForPrint) {
    std::u16string text;
    // A refused value leaves the property unchanged and writes nothing to the settings file.
    if (!ValueToText(value, text)) return kFalse;
    const std::string narrow = Narrow(text);
    if (number == propStrForPrint) {
      strForPrint_ = narrow;
      return kOk;
    }
    // A path with a line break could not be kept in the settings file without becoming other
    // keys; it is no folder anyway, so it is refused whole.
    if (narrow.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      WriteTrace(ctx_, A("Значение PathDBF отклонено: путь содержит перевод строки"));
      return kFalse;
    }
    // A character with no Windows-1251 byte would come out as '?', the name of another folder
    // (or of none): the tables would be looked for where 1C never put them.
    if (Wide(narrow) != text) {
      WriteTrace(ctx_, A("Значение PathDBF отклонено: путь содержит символы вне кодовой страницы 1251"));
      return kFalse;
    }
    pathDBF_ = narrow;
  } else {
    std::int32_t n = 0;
    if (!ValueToInt(value, n)) return kFalse;
    switch (number) {
      case propIsEnabled: isEnabled_ = n; break;
      case propNomerPort: portNumber_ = n; break;
      case propLinesCount: linesCount_ = n; break;
      case propDiscount: discount_ = n; break;
      case propCredit: credit_ = n; break;
      case propKkmNumber: kkmNumber_ = n; break;
      case propKkmNetNum: netNum_ = n; break;
      case propKLNum: klNum_ = n; break;
      case propCheckNum: checkNum_ = n; break;
    }
  }
  // This runs for every property, and WriteSetting skips the memory-only ones. Its result does not
  // change the kOk answer.
  WriteSetting(number);
  return kOk;
}

// ---- Calls ----------------------------------------------------------------------------------

void TPelarcomObject::SetError(std::int32_t code, const std::string& text) {
  errorCode_ = code;
  errorText_ = text;
}

// Enable and Disable persist IsEnabled at once. FreePort goes through Device, so it throws before
// Init.
void TPelarcomObject::RunProcedure(std::int32_t number) {
  switch (number) {
    case mEnable:
    case mDisable:
      isEnabled_ = number == mEnable ? 1 : 0;
      WriteSetting(propIsEnabled);
      break;
    case mFreePort:
      Device().CloseDevice();
      break;
  }
}

// With error code 2 and text T, the failure line reads failure + ": (2) T". The returned 1 or 0
// becomes the method's value.
int TPelarcomObject::TraceOutcome(bool ok, const std::string& success, const std::string& failure) {
  if (ok)
    WriteTrace(ctx_, success);
  else
    WriteTrace(ctx_, failure + ": (" + std::to_string(errorCode_) + ") " + errorText_);
  return ok ? 1 : 0;
}

int TPelarcomObject::TracePrintOutcome(bool ok) {
  // The success line quotes the shift and receipt numbers as the print left them in klNum_ and
  // checkNum_.
  return TraceOutcome(ok, A("Чек напечатан: смена ") + std::to_string(klNum_) + A(", чек ") + std::to_string(checkNum_),
                      A("Чек не напечатан"));
}

// Unlike Device, Driver returns null before Init instead of throwing.
TCashRegister* TPelarcomObject::Driver() { return session_ ? &session_->Register() : nullptr; }

TReceiptSession& TPelarcomObject::Session() {
  if (!session_) throw std::logic_error(A("Компонента не инициализирована"));
  return *session_;
}

TCashRegister& TPelarcomObject::Device() { return Session().Register(); }

bool TPelarcomObject::FailWithDriverError() {
  // The driver leaves its last failure in ctx_, and FailureCode and ErrorText read it from there.
  // Returning false lets callers write `return FailWithDriverError();`.
  SetError(FailureCode(ctx_), ErrorText(ctx_));
  return false;
}

bool TPelarcomObject::FailWithLinkError() {
  // The code is forced before ReportError, so the code copied afterwards is err::Interface and not
  // a stale one.
  ctx_.LastErrorCode = err::Interface;
  Device().ReportError();
  return FailWithDriverError();
}

bool TPelarcomObject::FailWithDriverErrorAndClose() {
  FailWithDriverError();
  // The device is closed after the failure, so the next TakePort opens the port afresh.
  Device().CloseDevice();
  return false;
}

bool TPelarcomObject::ReadCounters() { return Session().ReadCounters(klNum_, checkNum_); }

bool TPelarcomObject::TakePort() {
  TReceiptSession& session = Session();
  // Port and net number are reset and then read from the file only. Without a settings file, a
  // port set through NomerPort is replaced by 1.
  portNumber_ = 1;
  netNum_ = 0;
  if (ctx_.Settings) {
    const TIniSnapshot ini = ctx_.Settings->Read();
    portNumber_ = PortNumberFromText(ini.ReadString(settings::Section(), settings::PortNumber, "COM1"));
    netNum_ = ini.ReadInteger(settings::Section(), settings::NetNum, 0);
  }
  // There are three outcomes: the port did not open (driver error), the device is not
  // receipt-online (the object's own firmware code), or it is connected and the counters are read.
  const TReceiptSession::TConnect connect = session.Connect(portNumber_);
  if (connect == TReceiptSession::TConnect::NotOpened) return FailWithDriverError();
  if (connect == TReceiptSession::TConnect::NotReceiptOnline) {
    SetError(err::UnsupportedFirmware, ErrorMessage(err::UnsupportedFirmware));
    return false;
  }
  // ReadCounters runs first, and the failure path (set error, close) runs only if it returns
  // false, which that path also returns.
  return ReadCounters() || FailWithDriverErrorAndClose();
}

bool TPelarcomObject::GetSlotEJ(IParams& params) {
  std::int32_t number = 0;
  // A non-integer slot number throws, so CallAsFunc reports a fault and answers kFalse instead of
  // the method returning 0.
  if (!ValueToInt(params.Get(0), number)) throw std::invalid_argument(A("Номер слота должен быть целым числом"));
  TSlotEJ slot;
  slot.Oper = 0;  // an operation kind the journal does not name reads as 0
  // Numbers outside 1..2000 are refused by the driver without reading anything.
  if (!Device().ReadSlotEJ(number, slot)) return FailWithDriverError();
  char time[16];
  // The precision pads with zeros: Hour 9 and Minute 5 give "09:05".
  std::snprintf(time, sizeof time, "%.2d:%.2d", slot.Hour, slot.Minute);
  // Parameter 0 is the input; parameters 1..7 are written only after a successful read.
  params.Set(1, TValue::Text(cp::Win1251ToUtf16(time)));
  params.Set(2, TValue::Int(slot.Oper));
  params.Set(3, TValue::Int(slot.Cashier));
  params.Set(4, TValue::Int(slot.Credit));
  params.Set(5, TValue::Int(slot.Section));
  params.Set(6, TValue::Int(slot.Disc));
  params.Set(7, TValue::Double(slot.Sum));
  return true;
}

bool TPelarcomObject::GetTimeKKM(IParams& params) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!Device().ReadClock(year, month, day, hour, minute, second)) return FailWithDriverError();
  // The year is returned as year + 2000, so 24 from ReadClock becomes 2024.
  const int values[6] = {year + 2000, month, day, hour, minute, second};
  for (int i = 0; i < 6; ++i) params.Set(i, TValue::Int(values[i]));
  return true;
}

TValue TPelarcomObject::RunFunction(std::int32_t number, IParams& params) {
  switch (number) {
    case mFeedPaper:
      // This register cannot feed paper on request, whatever the line count.
      SetError(err::Interface, A("Не поддерживается в данной версии ККМ"));
      // This is a method value of 0 with the error set; CallAsFunc still answers kOk.
      return TValue::Int(0);
    case mGetFrErr:
      return TValue::Int(errorCode_);
    case mGetFrErrMsg:
      return TValue::Text(Wide(errorText_));
    case mTakePort:
      return TValue::Int(TraceOutcome(TakePort(), A("Связь с ККМ установлена"), A("Связь с ККМ не установлена")));
    case mPrnCheck:
      return TValue::Int(TracePrintOutcome(PrnCheck(params)));
    case mPrnVozv:
      return TValue::Int(TracePrintOutcome(PrnVozv()));
    case mPrnP:
      return TValue::Int(TracePrintOutcome(PrnP()));
    case mLockKKM:
      // On failure, the false from FailWithDriverError converts to 0.
      return TValue::Int(Device().LockRegister() ? 1 : FailWithDriverError());
    case mUnlockKKM:
      return TValue::Int(Device().UnlockRegister() ? 1 : FailWithDriverError());
    case mGetKkmNumber: {
      std::int64_t serial = 0;
      if (!Device().GetSerialNumber(serial)) return TValue::Int(FailWithDriverError());
      kkmNumber_ = static_cast<std::int32_t>(serial);  // eight BCD digits always fit
      return TValue::Int(1);
    }
    case mGetSlotEJ: {
      // The slot number is read before the register is asked.
      return TValue::Int(GetSlotEJ(params) ? 1 : 0);
    }
    case mGetTimeKKM:
      return TValue::Int(GetTimeKKM(params) ? 1 : 0);
    case mPrintStr: {
      // The register's verdict on the line is not looked at, only that it answered.
      // A print-out sets no code of its own: a failure is the link's.
      bool accepted = false;
      return TValue::Int(Device().PrintText(strForPrint_, accepted) ? 1 : FailWithLinkError());
    }
    default:
      throw std::logic_error(A("Метод недоступен в этой сборке компоненты"));
  }
}

void TPelarcomObject::MethodFault(std::int32_t number, const std::exception& e) {
  // Alias 0 is the English name, so the trace names the method, e.g. "PrnCheck", with the
  // exception text on the next line.
  const std::string text = A("Ошибка вызова метода ") + Narrow(NameForAlias(kMethods[number].names, 0)) + "\r\n" + e.what();
  WriteTrace(ctx_, text);
  // The host's fault report gets the same text only when one has been set.
  if (faultReport_) faultReport_->ReportFault(text);
}

int TPelarcomObject::CallAsProc(std::int32_t number, IParams& params) {
  // Function numbers and out-of-range numbers answer kFalse without running anything.
  if (!IsProcedure(number)) return kFalse;
  try {
    RunProcedure(number);
  } catch (const std::exception& e) {
    MethodFault(number, e);
    return kFalse;
  }
  return kOk;
}

int TPelarcomObject::CallAsFunc(std::int32_t number, TValue& result, IParams& params) {
  // Bad numbers and procedures are refused before any work, so RunFunction sees only
  // value-returning methods.
  if (!IsMethod(number) || IsProcedure(number)) return kFalse;
  try {
    // When RunFunction throws, result keeps whatever the caller passed in.
    result = RunFunction(number, params);
  } catch (const std::exception& e) {
    MethodFault(number, e);
    return kFalse;
  }
  return kOk;
}
