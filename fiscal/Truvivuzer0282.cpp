// The fiscal-register object: its life, its method table and the routing of calls, and the
// methods that open, test and close devices and report errors.
#include "Truvivuzer0282.h"

#include "DeviceId.h"
#include "DeviceParams.h"
#include "FiscalNames.h"
#include "MethodGuard.h"
#include "context/DataFolder.h"
#include "context/Trace.h"
#include "driver/DeviceErrors.h"
#include "driver/DriverContext.h"
#include "hostapi/AddInIdentity.h"
#include "hostapi/AddInLoad.h"
#include "hostapi/NameTable.h"
#include "platform/CodePage.h"
#include "platform/WorkingFolder.h"
#include "receipt/ReceiptSession.h"

#include <exception>
#include <stdexcept>

using namespace fiscal;

namespace {

std::u16string Wide(const std::string& text1251) { return cp::Win1251ToUtf16(text1251); }

// The host's device-parameter list given as parameter 0; anything else cannot be read as one.
std::shared_ptr<IParams> DeviceList(const IParams& params) {
  // Only an object value with a non-null pointer passes. An empty, text or numeric parameter 0
  // throws EParamError, which Open and DeviceTest catch and turn into their own failure codes.
  TValue v = params.Get(0);
  if (v.kind != TValue::Kind::Object || !v.object) throw EParamError(A("Параметры устройства не переданы списком"));
  return v.object;
}

// What a connected device tells the host in its list: no status to give, and the serial number.
void ReportSerial(IParams& list, std::int64_t serial) {
  SetIfPresent(list, element::Status, TValue::Text(Wide(A("НЕ УКАЗАН"))));
  SetIfPresent(list, element::SerialNumber, TValue::Text(Wide(std::to_string(serial))));
}

// The description of a device that answered the test.
std::string TestDescription(const std::string& modelName, std::int64_t serial, std::int32_t shift) {
  // For example, serial 123 and shift 7 give the model name followed by " (НМ 123). Номер смены
  // 7.".
  return modelName + A(" (НМ ") + std::to_string(serial) + A("). Номер смены ") + std::to_string(shift) + ".";
}

}  // namespace

Truvivuzer0282::Truvivuzer0282(TDriverContext& ctx, TFiscalErrorTable& texts)
    : TAddInObject(identity::Fiscal, kMethodList), ctx_(ctx), texts_(texts) {}
Truvivuzer0282::~Truvivuzer0282() = default;

// ---- Lifecycle ------------------------------------------------------------------------------

int Truvivuzer0282::Init(IHostConnection* connection) {
  // The session is made before the data folder is looked up. An exception from any step is shown
  // through ReportLoadFailure and answered with kFalse, and session_ may stay set then.
  try {
    void* mainWindow = RequireMainWindow(connection);
    session_ = std::make_unique<TReceiptSession>(ctx_);
    // This object keeps no settings: the data folder only holds the trace, which is always on.
    FindDataFolder(ctx_, mainWindow);
    ctx_.TraceEnabled = true;
    PrepareTraceFolder(ctx_);
    ctx_.VersionText = RegisteredVersionText(identity::Fiscal);
    WriteTrace(ctx_, A("Создание объекта компоненты. Версия ") + ctx_.VersionText);
    return kOk;
  } catch (const std::exception& e) {
    ReportLoadFailure(ctx_, e.what());
    return kFalse;
  }
}

int Truvivuzer0282::Done() {
  // Done swallows every exception and always answers kOk. After the reset, Session() throws and
  // Driver() returns null.
  try {
    // The port stays as it is: it belongs to the library.
    session_.reset();
    WriteTrace(ctx_, A("Удаление объекта компоненты"));
  } catch (...) {
  }
  return kOk;
}

// ---- Names and counts -----------------------------------------------------------------------

int Truvivuzer0282::GetNParams(std::int32_t number, std::int32_t& count) {
  // The IsMethod check guards the index into kMethodTable.
  if (!IsMethod(number)) return kFalse;
  count = kMethodTable[number].ParamCount;
  return kOk;
}

int Truvivuzer0282::HasRetVal(std::int32_t number, std::int32_t& flag) {
  // Every number not above the last method index reports a return value, which matches CallAsProc
  // refusing every call.
  if (number > kMethodCount - 1) return kFalse;
  flag = 1;
  return kOk;
}

// Every method returns a value: none runs as a procedure.
int Truvivuzer0282::CallAsProc(std::int32_t, IParams&) { return kFalse; }

int Truvivuzer0282::CallAsFunc(std::int32_t number, TValue& result, IParams& params) {
  // The host finds its own current folder again after every call, however the call ends.
  fs::TWorkingFolderKeeper keeper;
  fs::SetWorkingFolder(ctx_.TraceFolder);
  if (!IsMethod(number)) return kFalse;
  // An escaping exception leaves result untouched and errorCode_ as the method left it. Only the
  // trace line records the message.
  try {
    result = RunFunction(number, params);
  } catch (const std::exception& e) {
    WriteTrace(ctx_, CallFailureLine(number, e.what()));
    return kFalse;
  }
  return kOk;
}

TValue Truvivuzer0282::RunFunction(std::int32_t number, IParams& params) {
  switch (number) {
    // Each device method's bool is wrapped as a host value. The default's logic_error reaches
    // CallAsFunc, which traces it and answers kFalse.
    case mGetVersion: return TValue::Text(Wide(ctx_.VersionText));
    case mGetLastError: return TValue::Int(GetLastError(params));
    case mOpen: return TValue::Bool(Open(params));
    case mClose: return TValue::Bool(Close(params));
    // The three reports share NothingToSend; only the label passed differs.
    case mPrintXReport: return TValue::Bool(NothingToSend(params, number, "Отчет без гашения"));
    case mPrintZReport: return TValue::Bool(NothingToSend(params, number, "Отчет с гашением"));
    case mCashInOutcome: return TValue::Bool(NothingToSend(params, number, "Чек внесения/выемки"));
    case mOpenCheck: return TValue::Bool(OpenCheck(params));
    case mPrintFiscalString: return TValue::Bool(PrintFiscalString(params));
    case mCloseCheck: return TValue::Bool(CloseCheck(params));
    case mCancelCheck: return TValue::Bool(CancelCheck(params));
    case mPrintNonFiscalString: return TValue::Bool(PrintNonFiscalString(params));
    case mDeviceTest: return TValue::Bool(DeviceTest(params));
    case mOpenMoneyBox: return TValue::Bool(OpenMoneyBox(params));
    default: throw std::logic_error(A("Метод недоступен в этой сборке компоненты"));
  }
}

// ---- Error state ----------------------------------------------------------------------------

TCashRegister* Truvivuzer0282::Driver() { return session_ ? &session_->Register() : nullptr; }

TReceiptSession& Truvivuzer0282::Session() {
  // Before Init or after Done, any device method ends here, and CallAsFunc turns the throw into a
  // traced kFalse.
  if (!session_) throw std::logic_error(A("Компонента не инициализирована"));
  return *session_;
}

TCashRegister& Truvivuzer0282::Device() { return Session().Register(); }

void Truvivuzer0282::SetError(std::int32_t code, const std::string& text) {
  errorCode_ = code;
  errorText_ = text;
}

std::function<void(const std::string&)> Truvivuzer0282::CallFailure(std::int32_t method) {
  // The callback captures this, so it must not be called after the object is gone.
  return [this, method](const std::string& message) {
    SetError(code::CallFailed, A("Ошибка вызова метода ") + MethodName(method) + ": " + message);
  };
}

bool Truvivuzer0282::FailWithDriverError() {
  // It always returns false, so callers can write return FailWithDriverError().
  SetError(FailureCode(ctx_), ErrorText(ctx_));
  return false;
}

std::string Truvivuzer0282::ErrorDescription() const {
  std::string text;
  // The branches are checked in order: no error, a call failure with its own text, a code from the
  // table, the two fixed port texts, and otherwise the stored text. For example, code 0 gives "(0)
  // Нет ошибок".
  if (errorCode_ == code::Ok)
    text = A("Нет ошибок");
  else if (errorCode_ == code::CallFailed && !errorText_.empty())
    text = errorText_;  // which method, and why
  else if (errorCode_ >= code::First)
    text = texts_.Text(errorCode_);
  else if (errorCode_ == code::PortInit)
    text = A("Ошибка инициализации порта");
  else if (errorCode_ == code::Interface)
    text = A("Ошибка интерфейса с ККМ");
  else
    text = errorText_;
  return "(" + std::to_string(errorCode_) + ") " + text;
}

std::int32_t Truvivuzer0282::GetLastError(IParams& params) {
  // The description goes to parameter 0 as UTF-16; the code itself is the function's value.
  SetIfPresent(params, 0, TValue::Text(Wide(ErrorDescription())));
  return errorCode_;
}

TVovedItem* Truvivuzer0282::FindDevice(const IParams& params, bool opened) {
  std::u16string id;
  ValueToText(params.Get(0), id);
  // The host's UTF-16 identifier is converted to Windows-1251 so it compares byte for byte with
  // the stored DeviceId.
  const std::string wanted = cp::Utf16ToWin1251(id);
  for (TVovedItem& item : devices_) {
    if (item.DeviceId != wanted) continue;
    // The first entry with the identifier decides. If it is not opened, the search stops and fails
    // with BadDeviceId rather than looking further.
    if (opened && item.State != kDeviceOpened) break;
    return &item;
  }
  SetError(code::BadDeviceId);
  return nullptr;
}

// ---- Devices --------------------------------------------------------------------------------

bool Truvivuzer0282::Connect(std::int32_t port) {
  // NotReceiptOnline leaves the switch and falls to the UnsupportedFirmware code below.
  switch (Session().Connect(port)) {
    case TReceiptSession::TConnect::Connected: return true;
    case TReceiptSession::TConnect::NotOpened: return FailWithDriverError();
    case TReceiptSession::TConnect::NotReceiptOnline: break;
  }
  SetError(code::UnsupportedFirmware, A("Данная версия ПО ККМ не поддерживается."));
  return false;
}

TDeviceParams Truvivuzer0282::CheckedList(IParams& params, std::shared_ptr<IParams>& list) {
  // Parameter 1 is emptied first, so a failed call returns no stale identifier or description.
  SetIfPresent(params, 1, TValue::Text(u""));
  list = DeviceList(params);
  const TDeviceParams p = CheckDeviceParams(*list);
  // This sets the check's code with an empty text, replacing whatever the previous call left.
  SetError(p.Code);
  return p;
}

bool Truvivuzer0282::Open(IParams& params) {
  SetError(code::Ok);
  try {
    std::shared_ptr<IParams> list;
    const TDeviceParams p = CheckedList(params, list);
    // Refused, or valid but not a model this driver speaks to (code 0 then).
    if (!p.Connects()) return false;
    if (!Connect(p.Port)) return false;
    std::int64_t serial = 0;
    // The serial is read only after a successful Connect; a failed read takes the driver's own
    // code and text.
    if (!Device().GetSerialNumber(serial)) return FailWithDriverError();
    ReportSerial(*list, serial);

    TVovedItem item;
    item.DeviceId = NewDeviceId();
    item.Port = p.Port;
    item.Speed = p.Speed;
    item.SerialNumber = static_cast<std::int32_t>(serial);  // eight BCD digits always fit
    item.UserPassword = p.UserPassword;
    item.AdminPassword = p.AdminPassword;
    item.State = kDeviceOpened;
    // A list without the КПП element opens the device without one.
    const TValue kpp = ElementOrEmpty(*list, element::Kpp);
    std::u16string kppText;
    // An empty element opens without a КПП. Any other value that is not text throws, and the catch
    // below reports ConnectFailed.
    if (kpp.kind != TValue::Kind::Empty && !ValueToText(kpp, kppText))
      throw EParamError(A("Параметр \"КПП\" не строка"));
    item.Kpp = cp::Utf16ToWin1251(kppText);
    // The identifier reaches the host before the device is recorded, so a throw here leaves
    // devices_ unchanged.
    SetIfPresent(params, 1, TValue::Text(Wide(item.DeviceId)));
    devices_.push_back(std::move(item));
    return true;
  } catch (const std::exception& e) {
    // Any exception, a parameter error included, overrides the earlier code with ConnectFailed and
    // an empty text; its message goes only to the trace.
    WriteTrace(ctx_, A("Ошибка подключения устройства\r\n") + e.what());
    SetError(code::ConnectFailed);
    return false;
  }
}

bool Truvivuzer0282::DeviceTest(IParams& params) {
  SetError(code::Ok);
  // Set before Connect is tried, so the port is released even when an exception interrupts the
  // test.
  bool touchedPort = false;
  std::int32_t testedPort = 0;
  std::string description;
  try {
    std::shared_ptr<IParams> list;
    const TDeviceParams p = CheckedList(params, list);
    if (p.Connects()) {
      touchedPort = true;
      testedPort = p.Port;
      TCashRegister& d = Device();
      std::int64_t serial = 0;
      std::int32_t shift = 0;
      if (Connect(p.Port)) {
        // A failed read closes the device at once, and ReleasePortAfterTest still runs afterwards.
        if (!d.GetSerialNumber(serial) || !d.GetShiftNumber(shift)) {
          FailWithDriverError();
          d.CloseDevice();
        } else {
          ReportSerial(*list, serial);
          description = TestDescription(d.ModelName, serial, shift);
        }
      }
    }
  } catch (const std::exception& e) {
    WriteTrace(ctx_, A("Ошибка при тесте устройства\r\n") + e.what());
    SetError(code::DeviceTestFailed);
  }
  // Success is judged by errorCode_ after every step, including a failure code set by the catch.
  if (touchedPort) ReleasePortAfterTest(testedPort, errorCode_ == code::Ok);
  // On failure the host gets the "(code) text" description in parameter 1 in place of the model's.
  if (errorCode_ != code::Ok) description = ErrorDescription();
  try {
    SetIfPresent(params, 1, TValue::Text(Wide(description)));
  } catch (const std::exception&) {
    return false;  // the host cannot take the description; the code stays for GetLastError
  }
  // A list that checks out with code 0 but does not connect leaves the description empty, so the
  // call answers false while GetLastError reports 0.
  return errorCode_ == code::Ok && !description.empty();
}

void Truvivuzer0282::ReleasePortAfterTest(std::int32_t testedPort, bool succeeded) {
  TCashRegister& d = Device();
  // A device opened by Open shares the library's one port: the test leaves it as Open left it.
  if (!devices_.empty()) {
    const TVovedItem& last = devices_.back();
    if (succeeded && last.Port == testedPort && d.Connected) return;
    WriteTrace(ctx_, A("Восстановление связи с ККМ открытого устройства"));
    d.CloseDevice();
    d.ComNumber = last.Port;
    d.OpenDevice();
    return;
  }
  // With no opened device, the tested port is simply closed.
  d.CloseDevice();
}

bool Truvivuzer0282::Close(IParams& params) {
  SetError(code::Ok);
  // Passing false lets a device in any state be closed; the port is closed only for an opened one.
  // That port is the session's single register, shared by every opened device.
  const TVovedItem* item = FindDevice(params, false);
  if (!item) return false;
  if (item->State == kDeviceOpened) Device().CloseDevice();
  // Removal is by address, so exactly the found element goes, and item dangles after this line.
  devices_.remove_if([item](const TVovedItem& d) { return &d == item; });
  return true;
}
