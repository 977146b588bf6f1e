/*
 * Adapts the host-neutral TPelarcomObject to 1C's Native API. Each interface method runs inside
 * Guarded and checks the host's pointers. Where a method touches the object's state, it needs the
 * Ready state that a successful Init sets and Done ends. Values cross as tVariant through the
 * converters, and texts go back in memory from the manager that setMemManager stores. Failures
 * reach 1C through Report on the connection Init stores; the object's own faults arrive through
 * faults_, whose reported flag keeps the call wrappers from explaining one failure twice.
 */
#include "PelarcomNative.h"

#include "VariantConvert.h"
#include "driver/DriverContext.h"
#include "hostapi/AddInIdentity.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

namespace {

// Native API technology 2.0: with 1.0 the host would create one object only.
constexpr long kTechnologyVersion = 2000;
// The script exception a failed operation raises in 1C.
constexpr long kScriptException = -1;

// Linux has no owner window for the data-folder lookup; the connection always "has" one.
struct TNoWindows : IHostConnection {
  bool GetAppMainFrame(void*& window) override {
    window = nullptr;
    return true;
  }
};

// to_string gives ASCII digits and a minus sign, which read the same in Windows-1251, so -5
// becomes u"-5".
std::u16string Number(long n) { return cp::Win1251ToUtf16(std::to_string(n)); }

std::u16string HostText(const WCHAR_T* text) { return std::u16string(text); }

// 1C's numbers are longs, eight bytes on Linux; one the object's 32-bit numbers cannot hold
// names nothing (cut to 32 bits it could name an entry).
std::int32_t Index(long n) { return n < INT32_MIN || n > INT32_MAX ? -1 : static_cast<std::int32_t>(n); }
// Any alias but 0 names the Russian name.
std::int32_t Alias(long alias) { return alias == 0 ? 0 : 1; }

}  // namespace

// Built once, on the first call: the ProgID with the server name and the one separator character
// after it cut off. It is the source AddError shows for every report.
const std::u16string& NativeClassName() {
  static const std::u16string name =
      cp::Win1251ToUtf16(std::string(identity::Pelarcom.ProgId).substr(std::strlen(identity::ServerName) + 1));
  return name;
}

// obj_ is built before faults_, but the body runs after both, so the object receives a finished
// reporter.
TPelarcomNative::TPelarcomNative(TDriverContext& ctx) : obj_(ctx) { obj_.SetFaultReport(&faults_); }

TPelarcomNative::~TPelarcomNative() = default;

// The flag is set before reporting, so CallAsProc and CallAsFunc add no second explanation of a
// failure the object has already told.
void TPelarcomNative::TFaults::ReportFault(const std::string& text) {
  reported = true;
  owner_.Report(cp::Win1251ToUtf16(text));
}

void TPelarcomNative::Report(const std::u16string& text) {
  if (!host_) return;
  try {
    host_->AddError(errorKind_, NativeClassName().c_str(), text.c_str(), kScriptException);
  } catch (...) {
    // The host's own failure has nowhere else to go.
  }
}

template <typename R, typename Body>
R TPelarcomNative::Guarded(R failed, Body&& body) {
  try {
    return body();
  } catch (...) {
    ReportInternalFault();
  }
  return failed;
}

void TPelarcomNative::ReportInternalFault() noexcept {
  try {
    std::u16string text = u"Внутренняя ошибка компоненты";
    try {
      // Rethrows the exception being handled to learn its type; only a std::exception adds a text.
      // Outside a handler the bare throw would call std::terminate, so only catch blocks call
      // ReportInternalFault.
      throw;
    } catch (const std::exception& e) {
      text += u": " + cp::Win1251ToUtf16(e.what());
    } catch (...) {
    }
    Report(text);
  } catch (...) {
    // Out of memory for the message itself: the false answer has to say it all.
  }
}

bool TPelarcomNative::Ready() {
  if (state_ == TState::Ready) return true;
  Report(u"Компонента не инициализирована");
  return false;
}

bool TPelarcomNative::NullArgument(const char16_t* operation) {
  Report(std::u16string(u"Пустой указатель в вызове ") + operation);
  return false;
}

// HostString's null has two causes, and the report names the one met.
WCHAR_T* TPelarcomNative::ToHost(const std::u16string& text) {
  WCHAR_T* out = HostString(text, memory_);
  if (!out) Report(memory_ ? u"Менеджер памяти 1С не выделил память для строки"
                           : u"1С не передала компоненте менеджер памяти: строку вернуть нельзя");
  return out;
}

// ToVariant fails only on a text without host memory, so passing the same text through ToHost
// reaches the report of its cause.
bool TPelarcomNative::ToHost(const TValue& value, tVariant& out) {
  if (ToVariant(value, out, memory_)) return true;
  ToHost(value.text);  // reports why
  return false;
}

std::u16string TPelarcomNative::PropName(long number) {
  std::u16string name;
  obj_.GetPropName(Index(number), 1, name);
  return name;
}

// A number the object cannot name is reported as unknown, e.g. "Нет метода с номером 99"; a named
// method was refused for how it was called, and `why` says so.
void TPelarcomNative::ExplainRefusal(long method, const char16_t* why) {
  std::u16string name;
  if (obj_.GetMethodName(Index(method), 1, name) != 0)
    Report(u"Нет метода с номером " + Number(method));
  else
    Report(u"Метод " + name + why);
}

long TPelarcomNative::Count(TCountOf count) {
  return Guarded(0L, [&] {
    std::int32_t n = 0;
    (obj_.*count)(n);
    return static_cast<long>(n);
  });
}

// -1 answers a null name, an exception, or an object that leaves number untouched.
long TPelarcomNative::Find(const WCHAR_T* name, TFind find, const char16_t* operation) {
  return Guarded(-1L, [&] {
    if (!name) {
      NullArgument(operation);
      return -1L;
    }
    std::int32_t number = -1;
    (obj_.*find)(HostText(name), number);
    return static_cast<long>(number);
  });
}

// A number the object cannot name gives null with no report; after a found name, null means ToHost
// has reported.
const WCHAR_T* TPelarcomNative::Name(long number, long alias, TNameOf nameOf) {
  return Guarded(static_cast<const WCHAR_T*>(nullptr), [&]() -> const WCHAR_T* {
    std::u16string name;
    if ((obj_.*nameOf)(Index(number), Alias(alias), name) != 0) return nullptr;
    return ToHost(name);
  });
}

bool TPelarcomNative::Flag(long number, TFlagOf flagOf) {
  return Guarded(false, [&] {
    std::int32_t flag = 0;
    // True only when the lookup succeeds and the flag is nonzero.
    return (obj_.*flagOf)(Index(number), flag) == 0 && flag != 0;
  });
}

// ---- IInitDoneBase ---------------------------------------------------------------------------

bool TPelarcomNative::Init(void* disp) {
  return Guarded(false, [&] {
    // Without a connection there is nobody to tell why nothing works.
    if (!disp) return false;
    // host_ is stored before the object's Init so faults raised there reach 1C as a dialog.
    // initCalled_ is set even when Init fails, so Done still calls the object's Done. A failed
    // Init leaves the state Created, and each state operation then reports it.
    host_ = static_cast<IAddInDefBase*>(disp);
    initCalled_ = true;
    TNoWindows connection;
    // Where the COM object shows a message box, 1C shows its own.
    errorKind_ = ADDIN_E_MSGBOX_FAIL;
    const bool ok = obj_.Init(&connection) == 0;
    errorKind_ = ADDIN_E_FAIL;
    state_ = ok ? TState::Ready : TState::Created;
    return ok;
  });
}

bool TPelarcomNative::setMemManager(void* mem) {
  return Guarded(false, [&] {
    memory_ = static_cast<IMemoryManager*>(mem);
    // The report reaches 1C only if Init has already stored a connection.
    if (!memory_) Report(u"1С передала пустой менеджер памяти");
    return memory_ != nullptr;
  });
}

long TPelarcomNative::GetInfo() { return kTechnologyVersion; }

void TPelarcomNative::Done() {
  Guarded(0, [&] {
    // Clearing initCalled_ below keeps a second Done from calling the object's Done again; the
    // object's Done runs while host_ is still set, so its faults reach 1C.
    if (initCalled_) obj_.Done();
    return 0;
  });
  // The host is finished with the object: its connection and memory are not touched again.
  state_ = TState::Finished;
  initCalled_ = false;
  host_ = nullptr;
  memory_ = nullptr;
}

// ---- ILanguageExtenderBase -------------------------------------------------------------------

bool TPelarcomNative::RegisterExtensionAs(WCHAR_T** wsExtensionName) {
  return Guarded(false, [&] {
    if (!wsExtensionName) return NullArgument(u"RegisterExtensionAs");
    std::u16string name;
    obj_.RegisterExtensionAs(name);
    WCHAR_T* text = ToHost(name);
    // On any failure *wsExtensionName is left as the host gave it.
    if (!text) return false;
    *wsExtensionName = text;
    return true;
  });
}

long TPelarcomNative::GetNProps() { return Count(&TPelarcomObject::GetNProps); }

long TPelarcomNative::FindProp(const WCHAR_T* wsPropName) {
  return Find(wsPropName, &TPelarcomObject::FindProp, u"FindProp");
}

const WCHAR_T* TPelarcomNative::GetPropName(long lPropNum, long lPropAlias) {
  return Name(lPropNum, lPropAlias, &TPelarcomObject::GetPropName);
}

bool TPelarcomNative::GetPropVal(const long lPropNum, tVariant* pvarPropVal) {
  return Guarded(false, [&] {
    if (!pvarPropVal) return NullArgument(u"GetPropVal");
    if (!Ready()) return false;
    TValue value;
    if (obj_.GetPropVal(Index(lPropNum), value) != 0) {
      // The out variant is emptied before the report so 1C reads no stale content; the empty value
      // needs no memory, hence no manager.
      ToVariant(TValue(), *pvarPropVal, nullptr);
      Report(u"Нет свойства с номером " + Number(lPropNum));
      return false;
    }
    return ToHost(value, *pvarPropVal);
  });
}

bool TPelarcomNative::SetPropVal(const long lPropNum, tVariant* varPropVal) {
  return Guarded(false, [&] {
    if (!varPropVal) return NullArgument(u"SetPropVal");
    if (!Ready()) return false;
    if (obj_.SetPropVal(Index(lPropNum), FromVariant(*varPropVal)) == 0) return true;
    // IsPropReadable serves as an existence probe: its failure means no such property; otherwise
    // the property refused the value, reported with the variant's type code.
    std::int32_t readable = 0;
    if (obj_.IsPropReadable(Index(lPropNum), readable) != 0)
      Report(u"Нет свойства с номером " + Number(lPropNum));
    else
      Report(u"Свойство " + PropName(lPropNum) + u" не принимает значение типа " + Number(varPropVal->vt));
    return false;
  });
}

bool TPelarcomNative::IsPropReadable(const long lPropNum) { return Flag(lPropNum, &TPelarcomObject::IsPropReadable); }

bool TPelarcomNative::IsPropWritable(const long lPropNum) { return Flag(lPropNum, &TPelarcomObject::IsPropWritable); }

long TPelarcomNative::GetNMethods() { return Count(&TPelarcomObject::GetNMethods); }

long TPelarcomNative::FindMethod(const WCHAR_T* wsMethodName) {
  return Find(wsMethodName, &TPelarcomObject::FindMethod, u"FindMethod");
}

const WCHAR_T* TPelarcomNative::GetMethodName(const long lMethodNum, const long lMethodAlias) {
  return Name(lMethodNum, lMethodAlias, &TPelarcomObject::GetMethodName);
}

long TPelarcomNative::GetNParams(const long lMethodNum) {
  return Guarded(0L, [&] {
    std::int32_t count = 0;
    obj_.GetNParams(Index(lMethodNum), count);
    return static_cast<long>(count);
  });
}

bool TPelarcomNative::GetParamDefValue(const long lMethodNum, const long lParamNum, tVariant* pvarParamDefValue) {
  return Guarded(false, [&] {
    if (!pvarParamDefValue) return NullArgument(u"GetParamDefValue");
    TValue value;
    if (obj_.GetParamDefValue(Index(lMethodNum), Index(lParamNum), value) != 0)
      return false;
    return ToHost(value, *pvarParamDefValue);
  });
}

bool TPelarcomNative::HasRetVal(const long lMethodNum) { return Flag(lMethodNum, &TPelarcomObject::HasRetVal); }

bool TPelarcomNative::CallAsProc(const long lMethodNum, tVariant* paParams, const long lSizeArray) {
  return Guarded(false, [&] {
    if (!Ready()) return false;
    // Wraps the host's array in place; output parameters the method writes go straight back into
    // it.
    TVariantParams params(paParams, lSizeArray, memory_);
    // Cleared before each call so an earlier call's fault does not silence this call's
    // explanation.
    faults_.reported = false;
    if (obj_.CallAsProc(Index(lMethodNum), params) == 0) return true;
    // A fault inside the body has been reported already; a refusal is explained here. 1C calls a
    // function as a procedure when the script drops its result: the receipt is not printed, and
    // the script must hear that.
    if (!faults_.reported) ExplainRefusal(lMethodNum, u" возвращает значение: вызовите его как функцию");
    return false;
  });
}

bool TPelarcomNative::CallAsFunc(const long lMethodNum, tVariant* pvarRetValue, tVariant* paParams,
                                 const long lSizeArray) {
  return Guarded(false, [&] {
    if (!pvarRetValue) return NullArgument(u"CallAsFunc");
    if (!Ready()) return false;
    TVariantParams params(paParams, lSizeArray, memory_);
    TValue result;
    faults_.reported = false;
    if (obj_.CallAsFunc(Index(lMethodNum), result, params) != 0) {
      if (!faults_.reported) ExplainRefusal(lMethodNum, u" не возвращает значения: вызовите его как процедуру");
      return false;
    }
    return ToHost(result, *pvarRetValue);
  });
}

// ---- LocaleBase, UserLanguageBase ------------------------------------------------------------

void TPelarcomNative::SetLocale(const WCHAR_T*) {}

void TPelarcomNative::SetUserInterfaceLanguageCode(const WCHAR_T*) {}
