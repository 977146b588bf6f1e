/*
 * Checks one hosted fiscal-register object against fixed answers through IHostedObject, reporting
 * each result through the given TCheck. It checks the extension name, the absence of properties,
 * and each method's names, parameter count and return value against the kMethods table. It then
 * checks that numbers past the table and wrong calling forms are refused. Finally it runs the
 * TCallCase rows in order on the same object, calling LastError after each one, so each row sees
 * the error its own call left.
 */
#include "tests/hosts/FiscalAnswers.h"

#include "fiscal/tests/FiscalMethodAnswers.h"
#include "platform/CodePage.h"

#include <string>
#include <vector>

namespace {

using fiscalanswers::kMethodCount;
using fiscalanswers::kMethods;

std::string TextUtf8(const std::u16string& text) { return cp::Utf16ToUtf8(text); }

// Renders a value for a report line: text in quotes, and any kind not listed, such as an object,
// by its kind's number.
std::string ShowValue(const TValue& v) {
  switch (v.kind) {
    case TValue::Kind::Int: return std::to_string(v.i);
    case TValue::Kind::Bool: return v.b ? "true" : "false";
    case TValue::Kind::Text: return "\"" + TextUtf8(v.text) + "\"";
    case TValue::Kind::Empty: return "empty";
    default: return "a value of kind " + std::to_string(static_cast<int>(v.kind));
  }
}

// GetLastError's code and description, "313 (313) ...".
std::string LastError(IHostedObject& obj) {
  // GetLastError is method 1; its one parameter is an empty slot that the object fills with the
  // description.
  std::vector<TValue> params{TValue()};
  TValue code;
  if (!obj.CallAsFunc(1, params, code) || code.kind != TValue::Kind::Int) return "GetLastError refused";
  // For example, code 313 with description "(313) Ошибка подключения устройства" gives "313 (313)
  // Ошибка подключения устройства", the form the rows' error fields use.
  return std::to_string(code.i) + " " + (params[0].kind == TValue::Kind::Text ? TextUtf8(params[0].text) : ShowValue(params[0]));
}

const std::u16string kUnknownDevice = u"{00000000-0000-0000-0000-000000000000}";

// A call that needs no register: its value, the parameter it describes itself in (or -1), and
// what GetLastError says afterwards.
struct TCallCase {
  const char* what;
  long method;
  std::vector<TValue> params;
  TValue value;
  // Index into params of the output holding the description, or -1 when no description is checked
  // and description is null.
  int describedIn;
  const char* description;
  // The whole string LastError is expected to return after the call.
  const char* error;
};

}  // namespace

void CheckFiscalAnswers(IHostedObject& obj, const TCheck& check) {
  check(obj.Extension() == u"DIDIZ1I1Z", "RegisterExtensionAs DIDIZ1I1Z");
  check(obj.NProps() == 0, "no properties");
  check(obj.NMethods() == kMethodCount, std::to_string(kMethodCount) + " methods");
  for (long i = 0; i < kMethodCount; ++i) {
    const fiscalanswers::TMethodAnswer& m = kMethods[i];
    const std::string name = std::to_string(i) + " " + TextUtf8(m.english);
    // Both names must lead to the same index, so the table's order must match the object's method
    // numbers.
    check(obj.FindMethod(m.english) == i && obj.FindMethod(m.russian) == i, "FindMethod finds " + name + " by both names");
    // Any alias other than 0, 7 included, must give the Russian name.
    check(obj.MethodName(i, 0) == m.english && obj.MethodName(i, 1) == m.russian && obj.MethodName(i, 7) == m.russian,
          "GetMethodName " + name + ": English for alias 0, Russian for 1 and 7");
    check(obj.NParams(i) == m.params, "GetNParams " + name + " -> " + std::to_string(m.params));
    check(obj.HasRetVal(i), "HasRetVal " + name);
  }
  // Names are compared exactly; numbers beyond the table name nothing.
  check(obj.FindMethod(u"closecheck") == -1 && obj.FindMethod(u"") == -1, "FindMethod of another case or none -> -1");
  check(obj.MethodName(kMethodCount, 0).empty(), "GetMethodName 14 gives no name");
  check(!obj.HasRetVal(kMethodCount), "HasRetVal 14 -> no");
  std::vector<TValue> none;
  check(!obj.CallAsProc(9, none), "CloseCheck called as a procedure is refused");
  TValue result;
  check(!obj.CallAsFunc(kMethodCount, none, result), "CallAsFunc 14 is refused");

  // No register is touched: a device list the host could not hand over, a device never opened.
  const TCallCase cases[] = {
      {"GetLastError before anything", 1, {TValue()}, TValue::Int(0), 0, "(0) Нет ошибок", "0 (0) Нет ошибок"},
      {"Open with a text for the list", 2, {TValue::Text(u"1;9600;3"), TValue()}, TValue::Bool(false), -1, nullptr,
       "313 (313) Ошибка подключения устройства"},
      {"Open with the list left out", 2, {TValue(), TValue()}, TValue::Bool(false), -1, nullptr,
       "313 (313) Ошибка подключения устройства"},
      {"DeviceTest with a text for the list", 12, {TValue::Text(u"1;9600;3"), TValue()}, TValue::Bool(false), 1,
       "(312) Ошибка при тесте устройства", "312 (312) Ошибка при тесте устройства"},
      {"OpenCheck on a device never opened", 7,
       {TValue::Text(kUnknownDevice), TValue::Bool(true), TValue::Bool(false), TValue::Bool(false), TValue(), TValue()},
       TValue::Bool(false), -1, nullptr, "314 (314) Неверный идентификатор устройства"},
      {"Close of a device never opened", 3, {TValue::Text(kUnknownDevice)}, TValue::Bool(false), -1, nullptr,
       "314 (314) Неверный идентификатор устройства"},
  };
  for (const TCallCase& c : cases) {
    // The row is const and CallAsFunc writes outputs back into params, so each call gets its own
    // copy.
    std::vector<TValue> params = c.params;
    TValue value;
    // A refused call still goes on to the value and error checks, and its report line says
    // "refused" instead of a value.
    const bool taken = obj.CallAsFunc(c.method, params, value);
    check(taken && value == c.value, std::string(c.what) + " -> " + (taken ? ShowValue(value) : "refused"));
    if (c.describedIn >= 0) {
      const TValue& d = params[c.describedIn];
      check(d.kind == TValue::Kind::Text && TextUtf8(d.text) == c.description,
            std::string(c.what) + ": describes itself as " + ShowValue(d));
    }
    // The first row expects no error, so it must stay first, before any failing call sets the
    // object's last error.
    const std::string error = LastError(obj);
    check(error == c.error, std::string(c.what) + ": GetLastError " + error);
  }
}
