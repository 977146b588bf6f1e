#pragma once
// A fiscal-register object initialised against a fake host, with one emulated register on an
// in-process line in virtual time, and the host's device-parameter list as a plain list.
#include "driver/DriverContext.h"
#include "fiscal/FiscalNames.h"
#include "fiscal/Truvivuzer0282.h"
#include "hostapi/NameTable.h"
#include "hostapi/tests/ValuePrinter.h"
#include "platform/CodePage.h"
#include "platform/ShellFolders.h"
#include "receipt/CashRegister.h"
#include "testsupport/SwappableRegister.h"
#include "testsupport/TraceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace fiscaltest {

using namespace fiscal;

struct TFakeHost : IHostConnection {
  bool GetAppMainFrame(void*& window) override {
    window = nullptr;
    return true;
  }
};

inline TValue T(const char16_t* text) { return TValue::Text(text); }

// The elements of a valid device-parameter list for COM1: port, speed, model 3, (unused),
// time-out, the two passwords, the two outputs, four unused, and the КПП.
inline std::vector<TValue> ValidElements() {
  return {TValue::Int(1), TValue::Int(9600), TValue::Int(3), TValue(),     TValue::Int(1000),
          T(u"1234"),     T(u"30"),          TValue(),       TValue(),     TValue(),
          TValue(),       TValue(),          TValue(),       T(u"770101001")};
}

inline std::shared_ptr<TValueParams> ListOf(std::vector<TValue> elements) {
  return std::make_shared<TValueParams>(std::move(elements));
}

// Only COM1 exists; the line hangs behind it.
struct TFiscalFixture : TTraceFixtureOf<TDriverContext>, TSwappableRegister {
  TFakeHost host;
  TFiscalErrorTable texts;
  Truvivuzer0282 obj{ctx, texts};

  explicit TFiscalFixture(const std::string& profile = "100K-1001") : TSwappableRegister(ctx, clock, profile, 1) {
    ctx.AppDataLookup = [this](void*, std::string& folder) {
      folder = dir.Path() + "/Roaming";
      return kShellOk;
    };
    EXPECT_EQ(obj.Init(&host), 0);
  }
  ~TFiscalFixture() { ctx.Port.reset(); }  // the port must go before the line

  TValue Call(int method, IParams& params) {
    TValue result;
    EXPECT_EQ(obj.CallAsFunc(method, result, params), 0) << MethodNameUtf8(method);
    return result;
  }
  TValue Call(int method, std::vector<TValue> values) {
    TValueParams params(std::move(values));
    return Call(method, params);
  }
  static std::string MethodNameUtf8(int method) { return cp::Utf16ToUtf8(NameForAlias(kMethodTable[method].Names, 0)); }

  // Open with the list; the identifier, or "" when the open failed.
  std::u16string Open(std::shared_ptr<TValueParams> list) {
    TValueParams params({TValue::Object(list), TValue()});
    const TValue ok = Call(mOpen, params);
    return ok == TValue::Bool(true) ? params.Values()[1].text : std::u16string();
  }
  std::u16string Open() { return Open(ListOf(ValidElements())); }

  // The code GetLastError returns, and its description in UTF-8.
  std::int32_t LastError() { return Call(mGetLastError, {TValue()}).i; }
  std::string LastErrorText() {
    TValueParams params({TValue()});
    Call(mGetLastError, params);
    return cp::Utf16ToUtf8(params.Values()[0].text);
  }

  // The tape in UTF-8, one entry per printed line.
  std::vector<std::string> Tape() const {
    std::vector<std::string> out;
    for (const std::string& l : reg->Tape.Lines()) out.push_back(cp::Win1251ToUtf8(l));
    return out;
  }
  bool OnTape(const std::string& utf8) const {
    const auto t = Tape();
    return std::find(t.begin(), t.end(), utf8) != t.end();
  }
  // The trace entries in UTF-8.
  std::vector<std::string> Trace() const {
    std::vector<std::string> out;
    for (const std::string& t : Texts()) out.push_back(cp::Win1251ToUtf8(t));
    return out;
  }
};

// An opened device and helpers for one receipt.
struct TOpenedFixture : TFiscalFixture {
  std::u16string id;

  explicit TOpenedFixture(const std::string& profile = "100K-1001") : TFiscalFixture(profile) { id = Open(); }

  TValue Id() const { return TValue::Text(id); }
  bool OpenCheck(bool fiscal = true, bool isReturn = false) {
    return Call(mOpenCheck, {Id(), TValue::Bool(fiscal), TValue::Bool(isReturn), TValue::Bool(false), TValue(), TValue()}) ==
           TValue::Bool(true);
  }
  bool Line(const char16_t* name, double quantity, double price, double amount, int section = 1) {
    return Call(mPrintFiscalString, {Id(), T(name), TValue::Double(quantity), TValue::Double(price),
                                     TValue::Double(amount), TValue::Int(section), TValue::Double(0)}) ==
           TValue::Bool(true);
  }
  bool CloseCheck(double cash, double nonCash1 = 0, double nonCash2 = 0) {
    return Call(mCloseCheck, {Id(), TValue::Double(cash), TValue::Double(nonCash1), TValue::Double(nonCash2)}) ==
           TValue::Bool(true);
  }
  bool NonFiscal(const std::u16string& text) {
    return Call(mPrintNonFiscalString, {Id(), TValue::Text(text)}) == TValue::Bool(true);
  }
  TCheck& Receipt() { return *obj.Driver()->Receipt; }
};

}  // namespace fiscaltest
