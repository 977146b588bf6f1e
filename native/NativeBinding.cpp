/*
 * The host-facing half shared by every add-in object: it translates numbers, reports errors to 1C,
 * tracks the binding's state, returns strings in 1C's memory and tears down after Done. Report
 * sends through the connection in host_ and does nothing while it is null, so nothing is reported
 * once Finish has run.
 */
#include "NativeBinding.h"

#include "VariantConvert.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <exception>
#include <string>

namespace {

// Native API technology 2.0: with 1.0 the host would create one object only.
constexpr long kTechnologyVersion = 2000;
// The script exception a failed operation raises in 1C.
constexpr long kScriptException = -1;

struct TNoWindows : IHostConnection {
  bool GetAppMainFrame(void*& window) override {
    window = nullptr;
    return true;
  }
};

}  // namespace

// long is 64-bit on x86-64 Linux: values outside int32 become -1 rather than wrapping, so
// 4294967296 does not turn into 0.
std::int32_t NativeIndex(long n) { return n < INT32_MIN || n > INT32_MAX ? -1 : static_cast<std::int32_t>(n); }

// std::to_string gives ASCII digits and a minus sign, which read the same in Windows-1251.
std::u16string NativeNumber(long n) { return cp::Win1251ToUtf16(std::to_string(n)); }

TNativeBinding::TNativeBinding(const TClassIdentity& identity) : source_(ClassName(identity)) {}

TNativeBinding::~TNativeBinding() = default;

IHostConnection* TNativeBinding::NoWindows() {
  // One static connection for all objects, reporting no main window.
  static TNoWindows connection;
  return &connection;
}

void TNativeBinding::TFaults::ReportFault(const std::string& text) {
  // The flag is set before Report, so even when no host is connected the binding does not add its
  // own explanation.
  reported = true;
  owner_.Report(cp::Win1251ToUtf16(text));
}

void TNativeBinding::Report(const std::u16string& text) {
  if (!host_) return;
  try {
    host_->AddError(errorKind_, source_.c_str(), text.c_str(), kScriptException);
  } catch (...) {
    // The host's own failure has nowhere else to go.
  }
}

// Rethrows the exception being handled to read its message, so it must be called inside a catch
// handler; with no active exception, throw; ends the program.
void TNativeBinding::ReportInternalFault() noexcept {
  try {
    std::u16string text = u"Внутренняя ошибка компоненты";
    try {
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

bool TNativeBinding::Ready() {
  if (state_ == TState::Ready) return true;
  Report(u"Компонента не инициализирована");
  return false;
}

bool TNativeBinding::NullArgument(const char16_t* operation) {
  Report(std::u16string(u"Пустой указатель в вызове ") + operation);
  return false;
}

WCHAR_T* TNativeBinding::ToHost(const std::u16string& text) {
  WCHAR_T* out = HostString(text, memory_);
  // The two messages separate a manager that was never passed from a failed allocation.
  if (!out) Report(memory_ ? u"Менеджер памяти 1С не выделил память для строки"
                           : u"1С не передала компоненте менеджер памяти: строку вернуть нельзя");
  return out;
}

bool TNativeBinding::ToHost(const TValue& value, tVariant& out) {
  if (ToVariant(value, out, memory_)) return true;
  ToHost(value.text);  // reports why
  return false;
}

void TNativeBinding::Finish() {
  state_ = TState::Finished;
  // Clearing initCalled_ makes a second Done skip the object's Done.
  initCalled_ = false;
  host_ = nullptr;
  memory_ = nullptr;
}

bool TNativeBinding::setMemManager(void* mem) {
  return Guarded(false, [&] {
    memory_ = static_cast<IMemoryManager*>(mem);
    if (!memory_) Report(u"1С передала пустой менеджер памяти");
    return memory_ != nullptr;
  });
}

// 2000 tells the host to use technology version 2.0.
long TNativeBinding::GetInfo() { return kTechnologyVersion; }

void TNativeBinding::SetLocale(const WCHAR_T*) {}

void TNativeBinding::SetUserInterfaceLanguageCode(const WCHAR_T*) {}
