// Plays 1C:Enterprise against the registered add-in: creates the receipt-online object by its
// ProgID, initialises it with a host connection and calls it through ILanguageExtender.
//   hostsim list      prints the object's properties and methods in both languages
//   hostsim selftest  checks the object's answers through COM, and the COM translation of every
//                     VARIANT kind of the table the Native API tests share; prints "N passed, N failed"
//   hostsim receipt FOLDER [NETNUM]
//                     prints a sale, a return and an empty receipt from the receipt tables in
//                     FOLDER on the register at COM1, reads its journal, clock and serial number
//                     and frees the port, exactly as 1C:Enterprise calls them
//   hostsim fiscal [LINK...]
//                     the fiscal-register object (FiscalScenario.cpp): its answers through COM,
//                     the host's parameter list object, and 1C's generic fiscal-driver sequence on
//                     the register at COM1, with the ЕГАИС print-out of the given links
#include "FiscalScenario.h"
#include "HostConnection.h"
#include "WineChecks.h"
#include "HostSimSupport.h"
#include "ValueKindsCom.h"
#include "com/ComIdentity.h"
#include "platform/CodePage.h"
#include "platform/Hex.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <oleauto.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace hostsim;

// A text padded with blanks to `width` characters (not bytes), for columns of Russian names.
std::string Pad(BSTR b, size_t width) {
  // Counts UTF-16 units, so a Russian name of 10 letters counts 10, not its 20 UTF-8 bytes.
  // "PrnCheck" with width 14 gets 6 blanks. A name as long as the width, or longer, still gets one
  // blank so the columns never touch.
  const size_t n = b ? SysStringLen(b) : 0;
  return Utf8(b) + std::string(n < width ? width - n : 1, ' ');
}

// Prints the extension name, then each property under alias 0 (English) and alias 1 (Russian),
// then each method with its parameter count and return flag. The HRESULTs are not checked, so a
// refused call prints whatever the preset values were.
int List(ILanguageExtender* ext) {
  BSTR name = nullptr;
  ext->RegisterExtensionAs(&name);
  std::printf("Extension: %s\n", Utf8(name).c_str());
  SysFreeString(name);
  // n is reused: it holds the property count first and is then overwritten by GetNMethods.
  long n = 0;
  ext->GetNProps(&n);
  std::printf("\nProperties (%ld):\n", n);
  for (long i = 0; i < n; ++i) {
    BSTR en = nullptr, ru = nullptr;
    ext->GetPropName(i, 0, &en);
    ext->GetPropName(i, 1, &ru);
    std::printf("  %2ld  %s%s\n", i, Pad(en, 14).c_str(), Utf8(ru).c_str());
    SysFreeString(en);
    SysFreeString(ru);
  }
  ext->GetNMethods(&n);
  // The right-aligned "params" header sits over the %6ld column of the rows below.
  std::printf("\nMethods (%ld):%34s  returns\n", n, "params");
  for (long i = 0; i < n; ++i) {
    BSTR en = nullptr, ru = nullptr;
    long params = 0;
    BOOL ret = FALSE;
    ext->GetMethodName(i, 0, &en);
    ext->GetMethodName(i, 1, &ru);
    ext->GetNParams(i, &params);
    ext->HasRetVal(i, &ret);
    std::printf("  %2ld  %s%s%6ld  %s\n", i, Pad(en, 14).c_str(), Pad(ru, 20).c_str(), params, ret ? "yes" : "no");
    SysFreeString(en);
    SysFreeString(ru);
  }
  return 0;
}


// Every result goes through Check. The only early return (1) is when ILanguageExtender is missing,
// and ext is released at the end.
int SelfTest(IInitDone* obj, THostConnection& host) {
  ILanguageExtender* ext = nullptr;
  Check(SUCCEEDED(obj->QueryInterface(IID_ILanguageExtender, reinterpret_cast<void**>(&ext))) && ext,
        "ILanguageExtender");
  if (!ext) return 1;

  BSTR name = nullptr;
  Check(ext->RegisterExtensionAs(&name) == S_OK && BstrIs(name, WideAscii(identity::Pelarcom.Extension).c_str()),
        "RegisterExtensionAs");
  SysFreeString(name);

  // The lowercase "prncheck" must fail with S_FALSE and -1, so lookup is tested as case-sensitive.
  // n starts at 99 so that a call which writes nothing is caught.
  struct FindCase {
    const wchar_t* name;
    long number;
    HRESULT hr;
  } finds[] = {{L"ПечатьЧека", 4, S_OK}, {L"PrnCheck", 4, S_OK}, {L"prncheck", -1, S_FALSE}};
  for (const auto& c : finds) {
    TBstr b(c.name);
    long n = 99;
    const HRESULT hr = ext->FindMethod(b.b, &n);
    Check(hr == c.hr && n == c.number, "FindMethod " + Utf8(c.name, std::wcslen(c.name)) + " -> " + std::to_string(n));
  }
  name = nullptr;
  // Method 4 must give its Russian name under alias 1 and its English name under alias 0.
  Check(ext->GetMethodName(4, 1, &name) == S_OK && BstrIs(name, L"ПечатьЧека"), "GetMethodName(4, 1)");
  SysFreeString(name);
  name = nullptr;
  Check(ext->GetMethodName(4, 0, &name) == S_OK && BstrIs(name, L"PrnCheck"), "GetMethodName(4, 0)");
  SysFreeString(name);

  // Flags: the object's answer where it gives one, and the host's value exactly as passed where
  // it gives none (a property number outside the table).
  {
    struct FlagCase {
      const char* what;
      // A pointer to member, so one loop drives IsPropReadable, IsPropWritable and HasRetVal
      // alike.
      HRESULT (STDMETHODCALLTYPE ILanguageExtender::*ask)(long, BOOL*);
      long number;
      HRESULT hr;
      BOOL flag;  // -2: the flag as passed
    } flags[] = {
        {"IsPropReadable 0", &ILanguageExtender::IsPropReadable, 0, S_OK, 1},
        {"IsPropWritable 10", &ILanguageExtender::IsPropWritable, 10, S_OK, 1},
        {"IsPropReadable 11", &ILanguageExtender::IsPropReadable, 11, S_FALSE, -2},
        {"IsPropWritable 11", &ILanguageExtender::IsPropWritable, 11, S_FALSE, -2},
        {"IsPropReadable -1", &ILanguageExtender::IsPropReadable, -1, S_FALSE, -2},
        {"HasRetVal 4", &ILanguageExtender::HasRetVal, 4, S_OK, 1},
        {"HasRetVal 0", &ILanguageExtender::HasRetVal, 0, S_OK, 0},
        {"HasRetVal 16", &ILanguageExtender::HasRetVal, 16, S_OK, 0},
    };
    for (const FlagCase& c : flags)
      for (const BOOL passed : {BOOL{0}, BOOL{1}, BOOL{7}, BOOL{-1}}) {
        BOOL flag = passed;
        const HRESULT hr = (ext->*c.ask)(c.number, &flag);
        const BOOL expected = c.flag == -2 ? passed : c.flag;
        Check(hr == c.hr && flag == expected, std::string(c.what) + " with " + std::to_string(passed) + " passed -> " +
                                                  std::to_string(flag));
      }
  }

  // NomerPort = 3 goes to Pelarcom.ini in the user's roaming application data.
  VARIANT v;
  // Property 1 is NomerPort. Writing 3 must leave the line "PortNumber=COM3" with CRLF in the ini,
  // and the section name is compared as Windows-1251 bytes through A().
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = 3;
  Check(ext->SetPropVal(1, &v) == S_OK, "SetPropVal NomerPort 3");
  const std::string ini = ReadFileBytes(DataFolder() + "\\Pelarcom.ini");
  Check(ini.find("PortNumber=COM3\r\n") != std::string::npos, "Pelarcom.ini holds PortNumber=COM3");
  Check(ini.find("[" + A("Общие") + "]") != std::string::npos, "Pelarcom.ini section in Windows-1251");
  VariantInit(&v);
  Check(ext->GetPropVal(1, &v) == S_OK && V_VT(&v) == VT_I4 && V_I4(&v) == 3, "GetPropVal NomerPort reads 3");
  VariantClear(&v);

  // FeedPaper fails; the error text comes back through GetFrErrMsg.
  {
    TParams p(1);
    VARIANT r;
    VariantInit(&r);
    // Method 9 takes one parameter. The error text (11) and error number (10) are read after it,
    // so they report the failed FeedPaper call.
    Check(ext->CallAsFunc(9, &r, &p.sa) == S_OK && V_VT(&r) == VT_I4 && V_I4(&r) == 0, "FeedPaper returns 0");
    VariantClear(&r);
    TParams none(0);
    Check(ext->CallAsFunc(11, &r, &none.sa) == S_OK && V_VT(&r) == VT_BSTR &&
              BstrIs(V_BSTR(&r), L"Не поддерживается в данной версии ККМ"),
          "GetFrErrMsg after FeedPaper");
    VariantClear(&r);
    Check(ext->CallAsFunc(10, &r, &none.sa) == S_OK && V_VT(&r) == VT_I4 && V_I4(&r) == 2, "GetFrErr is 2");
    VariantClear(&r);
  }

  // Init traced the version of the registered file, in Windows-1251.
  {
    const std::string trace = AllTraces();
    const std::string version = FileVersion(RegisteredPath());
    // The expected line is built in Windows-1251 with the file's version. Its first 8 bytes are
    // printed in hex to show the encoding, and an empty version fails the check.
    const std::string line = A("Создание объекта компоненты. Версия ") + version + "\r\n";
    Check(!version.empty() && trace.find(line) != std::string::npos,
          "trace holds the creation line with version " + version + " (" + HexBytes(line.substr(0, 8), "") + "...)");
  }

  // Bad input: clear results, never a crash.
  {
    TBstr text(L"abc");
    VARIANT s;
    VariantInit(&s);
    V_VT(&s) = VT_BSTR;
    V_BSTR(&s) = text.b;
    // s borrows text.b and is not cleared here.
    Check(ext->SetPropVal(1, &s) == S_FALSE, "SetPropVal NomerPort with a text is refused");
    // An empty variant converts as VariantChangeType converts it: port 0. The port is put back.
    VARIANT before;
    VariantInit(&before);
    // The current port is kept so it can be restored once the empty variant has set it to 0.
    ext->GetPropVal(1, &before);
    VARIANT e;
    VariantInit(&e);
    Check(ext->SetPropVal(1, &e) == S_OK, "SetPropVal NomerPort with an empty variant is converted");
    VARIANT port;
    VariantInit(&port);
    Check(ext->GetPropVal(1, &port) == S_OK && V_VT(&port) == VT_I4 && V_I4(&port) == 0, "NomerPort reads 0");
    Check(ext->SetPropVal(1, &before) == S_OK, "NomerPort put back");
    VariantClear(&before);
    VARIANT i;
    VariantInit(&i);
    V_VT(&i) = VT_I4;
    V_I4(&i) = 5;
    // Property 7 accepts an integer and stores it as text, so 5 reads back as "5".
    Check(ext->SetPropVal(7, &i) == S_OK, "SetPropVal StrForPrint with an integer is converted");
    VARIANT r;
    VariantInit(&r);
    Check(ext->GetPropVal(7, &r) == S_OK && V_VT(&r) == VT_BSTR && BstrIs(V_BSTR(&r), L"5"), "StrForPrint reads \"5\"");
    VariantClear(&r);
    // 16 lies past the last property and method. n is preset to 7 so the check proves GetNParams
    // writes 0 when it refuses.
    Check(ext->SetPropVal(16, &i) == S_FALSE, "SetPropVal 16");
    long n = 7;
    Check(ext->GetNParams(16, &n) == S_FALSE && n == 0, "GetNParams 16");
    Check(ext->GetNParams(-1, &n) == S_FALSE && n == 0, "GetNParams -1");
    TBstr nm(L"PrnCheck");
    // A null output pointer must be refused with S_FALSE rather than written through.
    Check(ext->FindMethod(nm.b, nullptr) == S_FALSE, "FindMethod with a NULL output");
    Check(ext->GetPropVal(0, nullptr) == S_FALSE, "GetPropVal with a NULL output");
    Check(ext->GetMethodName(4, 0, nullptr) == S_FALSE, "GetMethodName with a NULL output");
    Check(ext->CallAsFunc(4, nullptr, nullptr) == S_FALSE, "CallAsFunc with a NULL result");
    TParams none(0);
    VariantInit(&r);
    // Method 14 needs its parameters: with none it returns S_FALSE and leaves r empty. Method 9
    // accepts a null array, method 2 refuses a procedure call, and method 0 runs as a procedure
    // without an array.
    Check(ext->CallAsFunc(14, &r, &none.sa) == S_FALSE && V_VT(&r) == VT_EMPTY, "GetSlotEJ without its parameters");
    Check(ext->CallAsFunc(9, &r, nullptr) == S_OK, "FeedPaper without a parameter array");
    VariantClear(&r);
    Check(ext->CallAsProc(2, &none.sa) == S_FALSE, "TakePort as a procedure");
    Check(ext->CallAsProc(0, nullptr) == S_OK, "Enable without a parameter array");
  }

  // The other interfaces.
  {
    ISpecifyPropertyPages* pages = nullptr;
    // ids starts zeroed, so CoTaskMemFree gets null when GetPages was never reached.
    CAUUID ids{};
    const CLSID page = ToClsid(identity::PropPage.ClassId);
    Check(SUCCEEDED(obj->QueryInterface(IID_ISpecifyPropertyPagesStd, reinterpret_cast<void**>(&pages))) && pages &&
              pages->GetPages(&ids) == S_OK && ids.cElems == 1 && IsEqualGUID(ids.pElems[0], page),
          "GetPages names the property page");
    CoTaskMemFree(ids.pElems);
    if (pages) pages->Release();
    IUnknown* marker = nullptr;
    Check(SUCCEEDED(obj->QueryInterface(IID_IAddInMarker, reinterpret_cast<void**>(&marker))), "marker interface");
    if (marker) marker->Release();
    IDispatch* disp = nullptr;
    UINT count = 0;
    // IDispatch is answered, but GetTypeInfoCount must return E_NOTIMPL.
    Check(SUCCEEDED(obj->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) && disp &&
              disp->GetTypeInfoCount(&count) == E_NOTIMPL,
          "IDispatch answers E_NOTIMPL");
    if (disp) disp->Release();
    // GetInfo writes slot 0 of the one-element array, and "1000" is expected there as a BSTR.
    TParams info(1);
    VARIANT r = info.Get(0);
    Check(obj->GetInfo(&info.sa) == S_OK, "GetInfo");
    VariantClear(&r);
    r = info.Get(0);
    Check(V_VT(&r) == VT_BSTR && BstrIs(V_BSTR(&r), L"1000"), "GetInfo gives \"1000\"");
    VariantClear(&r);
    // The host counts GetAppMainFrame calls, and Init must have made exactly one.
    Check(host.mainFrameCalls == 1, "GetAppMainFrame called once by Init");
  }

  // While the object lives the library must stay loaded.
  {
    // The library is looked up among already-loaded modules by name. Both obj and ext are still
    // held here, so DllCanUnloadNow must answer S_FALSE.
    HMODULE dll = GetModuleHandleA("pelarcom.dll");
    auto canUnload = reinterpret_cast<HRESULT(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(dll, "DllCanUnloadNow")));
    Check(canUnload && canUnload() == S_FALSE, "DllCanUnloadNow is S_FALSE while an object lives");
  }
  ext->Release();
  return 0;
}

// Sets a property through ILanguageExtender.
bool SetProp(ILanguageExtender* ext, long number, VARIANT value) {
  // value is taken by copy and cleared here, so the caller hands over what it holds; the BSTR
  // passed as PathDBF is freed by this call.
  const HRESULT hr = ext->SetPropVal(number, &value);
  VariantClear(&value);
  return hr == S_OK;
}
long GetIntProp(ILanguageExtender* ext, long number) {
  VARIANT v;
  VariantInit(&v);
  ext->GetPropVal(number, &v);
  // Anything but VT_I4, including the empty variant a refused call leaves, reads as -1.
  const long n = V_VT(&v) == VT_I4 ? V_I4(&v) : -1;
  VariantClear(&v);
  return n;
}

// Calls a value-returning method by its Russian name, as a 1C configuration does.
long CallByName(ILanguageExtender* ext, const wchar_t* name, TParams& params) {
  // Returns -100 when the name is not found, -101 when the call fails, -102 when the result is not
  // VT_I4, and otherwise the method's integer; Receipt treats 1 as success.
  TBstr b(name);
  long number = -1;
  if (ext->FindMethod(b.b, &number) != S_OK) return -100;
  VARIANT r;
  VariantInit(&r);
  if (ext->CallAsFunc(number, &r, &params.sa) != S_OK) return -101;
  const long n = V_VT(&r) == VT_I4 ? V_I4(&r) : -102;
  VariantClear(&r);
  return n;
}

std::string LastError(ILanguageExtender* ext) {
  TParams none(0);
  VARIANT r;
  VariantInit(&r);
  // Method 11 gives the error text and ПолучитьНомерОшибки the number, printed as "number text".
  ext->CallAsFunc(11, &r, &none.sa);
  const std::string text = V_VT(&r) == VT_BSTR ? Utf8(V_BSTR(&r)) : std::string();
  VariantClear(&r);
  return std::to_string(CallByName(ext, L"ПолучитьНомерОшибки", none)) + " " + text;
}

int Receipt(IInitDone* obj, const std::wstring& folder, long netNum) {
  ILanguageExtender* ext = nullptr;
  obj->QueryInterface(IID_ILanguageExtender, reinterpret_cast<void**>(&ext));
  if (!ext) return 1;
  VARIANT path;
  VariantInit(&path);
  V_VT(&path) = VT_BSTR;
  V_BSTR(&path) = SysAllocString(folder.c_str());
  // Property 2 takes the table folder, 1 the port (1 means COM1) and 8 the network number.
  Check(SetProp(ext, 2, path), "PathDBF set");
  Check(SetProp(ext, 1, Int(1)), "NomerPort set to 1");
  Check(SetProp(ext, 8, Int(netNum)), "KkmNetNum set");

  auto step = [&](const wchar_t* name, TParams& params) {
    const long rc = CallByName(ext, name, params);
    // On failure the check line carries the object's error number and text.
    Check(rc == 1, Utf8(name, std::wcslen(name)) + " -> " + std::to_string(rc) + (rc == 1 ? "" : "  error " + LastError(ext)));
    return rc == 1;
  };
  TParams none(0);
  // Without the port nothing else can run, so this step alone ends the run (return 1). Later
  // failures are reported and the sequence goes on.
  if (!step(L"ВыделитьПорт", none)) return 1;
  // Properties 9 and 10 are printed before and after the sale, so the counters show its effect.
  std::printf("     shift %ld, receipt %ld\n", GetIntProp(ext, 9), GetIntProp(ext, 10));
  TParams cash(1);
  {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_R8;
    // ПечатьЧека takes one parameter, the cash sum, passed as VT_R8.
    V_R8(&v) = 1000.0;
    LONG i = 0;
    SafeArrayPutElement(cash.sa, &i, &v);
  }
  step(L"ПечатьЧека", cash);
  std::printf("     shift %ld, receipt %ld\n", GetIntProp(ext, 9), GetIntProp(ext, 10));
  step(L"ПечатьЧекаВозврата", none);
  step(L"ПечатьПустогоЧека", none);
  // ПолучитьСлотЭЖ takes 8 parameters. Slot 0 gets the slot number 1, and the time and sum are
  // read back from slots 1 and 7.
  TParams slot(8);
  {
    VARIANT v = Int(1);
    LONG i = 0;
    SafeArrayPutElement(slot.sa, &i, &v);
  }
  if (step(L"ПолучитьСлотЭЖ", slot)) {
    VARIANT t = slot.Get(1), sum = slot.Get(7);
    std::printf("     slot 1: time %s, sum %.2f\n", V_VT(&t) == VT_BSTR ? Utf8(V_BSTR(&t)).c_str() : "?",
                V_VT(&sum) == VT_R8 ? V_R8(&sum) : -1.0);
    VariantClear(&t);
    VariantClear(&sum);
  }
  // Six output slots are printed as a date and time, and any slot that is not VT_I4 shows as -1.
  TParams clock(6);
  if (step(L"ПолучитьВремяККМ", clock)) {
    long parts[6];
    for (int i = 0; i < 6; ++i) {
      VARIANT v = clock.Get(i);
      parts[i] = V_VT(&v) == VT_I4 ? V_I4(&v) : -1;
    }
    std::printf("     register clock %04ld-%02ld-%02ld %02ld:%02ld:%02ld\n", parts[0], parts[1], parts[2], parts[3],
                parts[4], parts[5]);
  }
  // The serial number is read from property 6 only after ПолучитьНомерККМ succeeded.
  if (step(L"ПолучитьНомерККМ", none)) std::printf("     serial number %ld\n", GetIntProp(ext, 6));
  {
    TBstr b(L"ОсвободитьПорт");
    long number = -1;
    // The port is freed as a procedure. If the name is not found, number stays -1 and the call is
    // made with -1.
    ext->FindMethod(b.b, &number);
    Check(ext->CallAsProc(number, &none.sa) == S_OK, "ОсвободитьПорт");
  }
  ext->Release();
  return 0;
}

}  // namespace

// Mode "list" is the default, and "receipt" without a FOLDER falls through to the listing too.
// stdout is switched to binary so the UTF-8 bytes of Russian names reach it untranslated. "fiscal"
// runs on its own, before the object is created here, and COM is released on every return path.
int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  const std::string mode = argc > 1 ? argv[1] : "list";
  if (FAILED(CoInitialize(nullptr))) return 2;
  int rc = 0;
  if (mode == "fiscal") {
    rc = RunFiscal(std::vector<std::string>(argv + 2, argv + argc));
    CoUninitialize();
    return rc;
  }
  {
    THostConnection host;
    IInitDone* obj = Create(identity::Pelarcom);
    if (!obj) {
      std::printf("%s cannot be created: is pelarcom.dll registered?\n", identity::Pelarcom.ProgId);
      CoUninitialize();
      return 2;
    }
    // Init's result is checked only by receipt and selftest; the listing runs whatever it
    // answered.
    const HRESULT init = obj->Init(static_cast<IDispatch*>(&host));
    if (mode == "receipt" && argc > 2) {
      Check(init == S_OK, "Init");
      const std::u16string folder = cp::Utf8ToUtf16(argv[2]);
      // The folder is given in UTF-8 and widened to UTF-16. NETNUM is parsed with atol and
      // defaults to 0.
      Receipt(obj, std::wstring(folder.begin(), folder.end()), argc > 3 ? std::atol(argv[3]) : 0);
      Check(obj->Done() == S_OK, "Done");
      obj->Release();
      rc = Summary();
    } else if (mode == "selftest") {
      Check(init == S_OK, "Init");
      SelfTest(obj, host);
      // The VARIANT-kind checks run after the object's checks and before Done.
      CheckValueKinds();
      Check(obj->Done() == S_OK, "Done");
      obj->Release();
      // After Done and Release the host must be back to a single reference, so every reference the
      // object took is given back.
      Check(host.References() == 1, "host references released with the object");
      rc = Summary();
    } else {
      ILanguageExtender* ext = nullptr;
      obj->QueryInterface(IID_ILanguageExtender, reinterpret_cast<void**>(&ext));
      rc = ext ? List(ext) : 1;
      if (ext) ext->Release();
      obj->Done();
      obj->Release();
    }
  }
  CoUninitialize();
  return rc;
}
