/*
 * Names methods for the trace and wraps each method's body so that an exception ends in a trace
 * line and a failed call.
 */
#include "MethodGuard.h"

#include "FiscalNames.h"
#include "context/Trace.h"
#include "hostapi/NameTable.h"
#include "platform/CodePage.h"

#include <exception>

namespace fiscal {

std::string MethodName(std::int32_t method) {
  // A number outside the table names nothing rather than reading past it.
  return IsMethod(method) ? cp::Utf16ToWin1251(NameForAlias(kMethodTable[method].Names, 0)) : std::string();
}

std::string CallFailureLine(std::int32_t method, const char* message) {
  return A("Ошибка вызова метода ") + MethodName(method) + "\r\n" + message;
}

bool Guarded(TContext& ctx, std::int32_t method, const std::function<void(const std::string&)>& failed,
             const std::function<bool()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    WriteTrace(ctx, CallFailureLine(method, e.what()));
    // An empty `failed` is skipped, leaving only the trace line.
    if (failed) failed(e.what());
    return false;
  }
}

}  // namespace fiscal
