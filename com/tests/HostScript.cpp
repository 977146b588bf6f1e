// The host simulator driven by scripts: it holds the Russian guide to the registered library.
//
//   hostsim-script guide DOCS SCRIPTS [NAME=VALUE ...]
//
// 1. Every name table of the guide (docs/*.md) is checked through COM: each row's English and
//    Russian names find the row's number, the names the object gives for that number are the
//    row's, a method has the row's parameter count and says whether it returns a value as the
//    row does, and the table has a row for every entry of the object.
// 2. Every add-in call in the guide's 1C examples is checked through COM, chapter by chapter, as
//    1C names the objects: a loading call loads the library and registers the types
//    AddIn.<the name the object gives in RegisterExtensionAs> (Native API: AddIn.<name>.<that
//    name>); Новый/СоздатьОбъект create only a registered type and answer anything else with
//    1C's «Тип не определен (AddIn.X)»; a property is found and is readable or writable as used,
//    a method is found with as many parameters as the example passes, and returns a value
//    exactly when the example uses it.
// 3. Every example's calls equal those of its twin script SCRIPTS/NAME.txt, in order, with the
//    literals the example passes.
// 4. The twin scripts run, in the order their examples appear, as 1C:Enterprise would make the
//    calls (steps: tests/guide/GuideExamples.h). Objects and registered types live from script
//    to script, as in one 1C session. NAME=VALUE gives the scripts' $NAME; IB is the folder
//    КаталогИБ() gives (where "load FILE" finds the file) and SERVER the folder of the tables the
//    server wrote (where "save FILE" takes them from).
// Prints one line per check and "N passed, N failed"; exit status 0 when nothing failed.
#include "HostConnection.h"
#include "HostList.h"
#include "com/ComIdentity.h"
#include "platform/CodePage.h"
#include "tests/guide/GuideExamples.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

int g_passed = 0;
int g_failed = 0;

bool Check(bool ok, const std::string& what) {
  (ok ? g_passed : g_failed)++;
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  return ok;
}

std::string Utf8(BSTR b) {
  return b ? cp::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(b), SysStringLen(b))) : std::string();
}
BSTR NewBstr(const std::string& utf8) {
  const std::u16string w = cp::Utf8ToUtf16(utf8);
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(w.data()), static_cast<UINT>(w.size()));
}

std::string ReadFile(const std::string& path, bool& ok) {
  std::string text;
  ok = false;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    ok = true;
  }
  return text;
}

std::vector<std::string> MarkdownFiles(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "\\*.md").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(data.cFileName);
  while (FindNextFileA(h, &data));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

// One add-in object as the host holds it.
struct TObject {
  IInitDone* init = nullptr;
  ILanguageExtender* ext = nullptr;
  void Release() {
    if (ext) ext->Release();
    if (init) {
      init->Done();
      init->Release();
    }
    ext = nullptr;
    init = nullptr;
  }
};

// Creates an object of the class and makes the host's Init; false with the reason.
bool CreateClass(const CLSID& clsid, THostConnection& host, TObject& out, std::string& why) {
  out = TObject();
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IInitDone, reinterpret_cast<void**>(&out.init))) ||
      !out.init) {
    why = "CoCreateInstance failed";
    return false;
  }
  if (out.init->Init(static_cast<IDispatch*>(&host)) != S_OK) {
    why = "Init failed";
    out.init->Release();
    out.init = nullptr;
    return false;
  }
  if (FAILED(out.init->QueryInterface(IID_ILanguageExtender, reinterpret_cast<void**>(&out.ext))) || !out.ext) {
    why = "no ILanguageExtender";
    out.Release();
    return false;
  }
  return true;
}

// The object of a ProgID, for the name tables (which name the class by its ProgID).
bool Create(const std::string& progId, THostConnection& host, TObject& out, std::string& why) {
  CLSID clsid;
  const std::wstring id(progId.begin(), progId.end());
  if (FAILED(CLSIDFromProgID(id.c_str(), &clsid))) {
    why = "no class is registered under " + progId;
    return false;
  }
  return CreateClass(clsid, host, out, why);
}

std::string Extension(ILanguageExtender& ext) {
  BSTR b = nullptr;
  ext.RegisterExtensionAs(&b);
  const std::string name = Utf8(b);
  SysFreeString(b);
  return name;
}

std::wstring Wide(const std::string& utf8) {
  const std::u16string w = cp::Utf8ToUtf16(utf8);
  return std::wstring(w.begin(), w.end());
}

std::string ClassText(const CLSID& clsid) {
  LPOLESTR text = nullptr;
  if (FAILED(StringFromCLSID(clsid, &text))) return "?";
  std::string out;
  for (LPOLESTR p = text; *p; ++p) out += static_cast<char>(*p);
  CoTaskMemFree(text);
  return out;
}

// The classes whose InprocServer32 is the module's file, as the registry of the host has them.
std::vector<CLSID> ClassesServedBy(const std::wstring& module) {
  std::vector<CLSID> out;
  HKEY root = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ, &root) != ERROR_SUCCESS) return out;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = 256;
    if (RegEnumKeyExW(root, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    wchar_t path[MAX_PATH * 2] = {0};
    LONG bytes = sizeof path - sizeof(wchar_t);
    const std::wstring sub = std::wstring(name) + L"\\InprocServer32";
    if (RegQueryValueW(root, sub.c_str(), path, &bytes) != ERROR_SUCCESS) continue;
    CLSID clsid;
    if (lstrcmpiW(path, module.c_str()) == 0 && SUCCEEDED(CLSIDFromString(name, &clsid))) out.push_back(clsid);
  }
  RegCloseKey(root);
  return out;
}

// The types 1C registers as it loads an add-in: every object it makes answers RegisterExtensionAs,
// and its type is AddIn.<that name>, or AddIn.<name>.<that name> for a Native API component. The
// objects made while loading stay alive, as 1C keeps them.
class TTypeRegistry {
 public:
  explicit TTypeRegistry(THostConnection& host) : host_(host) {}
  ~TTypeRegistry() { Clear(); }
  void Clear() {
    for (TObject& o : loaded_) o.Release();
    loaded_.clear();
    types_.clear();
  }

  // 8.x ПодключитьВнешнююКомпоненту("PROGID"); with a name, the Native API's (the class stands in
  // for the library under COM).
  bool Connect(const std::string& progId, const std::string& nativeName, std::string& report) {
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(Wide(progId).c_str(), &clsid))) {
      report = "no class is registered under " + progId;
      return false;
    }
    return Register(clsid, nativeName, report);
  }

  // 7.7 ЗагрузитьВнешнююКомпоненту(FILE): the file is loaded, registered when no class names it,
  // and every object it serves gets its type.
  bool Load(const std::string& file, std::string& report) {
    HMODULE module = LoadLibraryW(Wide(file).c_str());
    if (!module) {
      report = "the file " + file + " does not load";
      return false;
    }
    wchar_t path[MAX_PATH * 2] = {0};
    GetModuleFileNameW(module, path, MAX_PATH * 2 - 1);
    std::vector<CLSID> classes = ClassesServedBy(path);
    if (classes.empty()) {
      report = "registered by DllRegisterServer; ";
      using TRegister = HRESULT(STDAPICALLTYPE*)();
      auto reg = reinterpret_cast<TRegister>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
      if (!reg || FAILED(reg())) {
        report += "refused";
        return false;
      }
      classes = ClassesServedBy(path);
    }
    bool any = false;
    for (const CLSID& clsid : classes) {
      std::string one;
      // The settings page is served by the file too, but is no add-in object.
      IUnknown* probe = nullptr;
      if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IInitDone, reinterpret_cast<void**>(&probe))))
        continue;
      probe->Release();
      any = Register(clsid, "", one) || any;
      report += one + "; ";
    }
    if (!any) report += "no add-in object in " + file;
    return any;
  }

  // Новый("TYPE") / СоздатьОбъект("TYPE").
  bool Create(const std::string& type, TObject& out, std::string& why) {
    const auto it = types_.find(type);
    if (it == types_.end()) {
      why = "Тип не определен (" + type + ")";
      return false;
    }
    return CreateClass(it->second, host_, out, why);
  }

 private:
  bool Register(const CLSID& clsid, const std::string& nativeName, std::string& report) {
    TObject o;
    if (!CreateClass(clsid, host_, o, report)) return false;
    const std::string extension = Extension(*o.ext);
    const std::string type = std::string("AddIn.") + (nativeName.empty() ? "" : nativeName + ".") + extension;
    types_[type] = clsid;
    loaded_.push_back(o);
    report = "type " + type + " (class " + ClassText(clsid) + ")";
    return !extension.empty();
  }

  THostConnection& host_;
  std::map<std::string, CLSID> types_;
  std::vector<TObject> loaded_;
};

// ---- values of the scripts ----
struct TVars {
  std::map<std::string, std::string> texts;
  std::map<std::string, THostList*> arrays;
  std::map<std::string, VARIANT> outputs;
  ~TVars() {
    for (auto& a : arrays) a.second->Release();
    for (auto& o : outputs) VariantClear(&o.second);
  }
};

// The variant a script value stands for; false for an unknown variable.
bool ToVariant(const guide::TArg& a, TVars& vars, VARIANT& v) {
  VariantInit(&v);
  switch (a.kind) {
    case guide::TArg::Int: V_VT(&v) = VT_I4; V_I4(&v) = static_cast<LONG>(a.i); return true;
    case guide::TArg::Double: V_VT(&v) = VT_R8; V_R8(&v) = a.d; return true;
    case guide::TArg::Bool: V_VT(&v) = VT_BOOL; V_BOOL(&v) = a.i ? VARIANT_TRUE : VARIANT_FALSE; return true;
    case guide::TArg::Text: V_VT(&v) = VT_BSTR; V_BSTR(&v) = NewBstr(a.text); return true;
    case guide::TArg::Var: {
      if (vars.arrays.count(a.text)) {
        V_VT(&v) = VT_DISPATCH;
        V_DISPATCH(&v) = vars.arrays[a.text];
        V_DISPATCH(&v)->AddRef();
        return true;
      }
      if (vars.outputs.count(a.text)) return SUCCEEDED(VariantCopy(&v, &vars.outputs[a.text]));
      if (!vars.texts.count(a.text)) return false;
      V_VT(&v) = VT_BSTR;
      V_BSTR(&v) = NewBstr(vars.texts[a.text]);
      return true;
    }
    default: return true;  // empty, and the outputs, which start empty
  }
}

std::string Show(const VARIANT& v) {
  char buf[64];
  switch (V_VT(&v)) {
    case VT_EMPTY: return "(empty)";
    case VT_I4: return std::to_string(V_I4(&v));
    case VT_I2: return std::to_string(V_I2(&v));
    case VT_BOOL: return V_BOOL(&v) ? "true" : "false";
    case VT_R8: std::snprintf(buf, sizeof buf, "%.10g", V_R8(&v)); return buf;
    case VT_BSTR: return "\"" + Utf8(V_BSTR(&v)) + "\"";
    default: return "(type " + std::to_string(V_VT(&v)) + ")";
  }
}

bool Matches(const VARIANT& v, const guide::TArg& e, TVars& vars) {
  switch (e.kind) {
    case guide::TArg::Any: return true;
    case guide::TArg::Int: return (V_VT(&v) == VT_I4 && V_I4(&v) == e.i) || (V_VT(&v) == VT_I2 && V_I2(&v) == e.i);
    case guide::TArg::Bool: return V_VT(&v) == VT_BOOL && (V_BOOL(&v) != VARIANT_FALSE) == (e.i != 0);
    case guide::TArg::Double: return V_VT(&v) == VT_R8 && V_R8(&v) > e.d - 1e-9 && V_R8(&v) < e.d + 1e-9;
    case guide::TArg::Text: return V_VT(&v) == VT_BSTR && Utf8(V_BSTR(&v)) == e.text;
    case guide::TArg::Var: {
      VARIANT want;
      if (!ToVariant(e, vars, want)) return false;
      const bool same = VarCmp(const_cast<VARIANT*>(&v), &want, LOCALE_USER_DEFAULT, 0) == static_cast<HRESULT>(VARCMP_EQ);
      VariantClear(&want);
      return same;
    }
    default: return V_VT(&v) == VT_EMPTY;
  }
}

class TGuideRun {
 public:
  TGuideRun(THostConnection& host, TVars& vars) : host_(host), vars_(vars), types_(host) {}
  ~TGuideRun() {
    for (auto& o : objects_) o.second.Release();
    ReleaseProbes();
  }

  // The object of a ProgID for the name tables, created once.
  ILanguageExtender* Probe(const std::string& progId) {
    auto it = probes_.find(progId);
    if (it != probes_.end()) return it->second.ext;
    TObject o;
    std::string why;
    if (!Create(progId, host_, o, why)) {
      Check(false, progId + " for the name checks: " + why);
      o = TObject();
    }
    probes_[progId] = o;
    return o.ext;
  }
  // The object of a type the examples registered, for the checks of their calls; null when 1C
  // would not create it (reported once).
  ILanguageExtender* ProbeType(const std::string& type, const std::string& where) {
    auto it = typeProbes_.find(type);
    if (it != typeProbes_.end()) return it->second.ext;
    TObject o;
    std::string why;
    const bool created = types_.Create(type, o, why);
    if (!Check(created, where + "an object of the type " + type + " " + why)) o = TObject();
    typeProbes_[type] = o;
    return o.ext;
  }
  void ReleaseProbes() {
    for (auto& p : probes_) p.second.Release();
    probes_.clear();
    ForgetTypes();
  }
  // A new chapter, or the run after the checks: nothing is loaded yet.
  void ForgetTypes() {
    for (auto& p : typeProbes_) p.second.Release();
    typeProbes_.clear();
    types_.Clear();
  }

  // A loading call; false with the report when it fails.
  bool Load(const guide::TCall& c, const std::string& standIn, std::string& report) {
    switch (c.Kind) {
      case guide::TCallKind::Connect: return types_.Connect(c.Name, "", report);
      case guide::TCallKind::Native: return types_.Connect(standIn, c.Name, report);
      case guide::TCallKind::Load: {
        const std::string folder = vars_.texts.count("IB") ? vars_.texts["IB"] : std::string(".");
        return types_.Load(folder + "\\" + c.Name, report);
      }
      default: report = "not a loading call"; return false;
    }
  }

  void CheckRow(const guide::TNameRow& r) {
    const std::string where = r.File + ":" + std::to_string(r.Line) + " ";
    if (!Check(r.Number >= 0, where + "a name-table row the reader understands")) return;
    ILanguageExtender* ext = Probe(r.ProgId);
    if (!ext) return;
    for (const std::string* name : {&r.English, &r.Russian}) {
      BSTR b = NewBstr(*name);
      long n = -2;
      const HRESULT hr = r.Method ? ext->FindMethod(b, &n) : ext->FindProp(b, &n);
      SysFreeString(b);
      Check(hr == S_OK && n == r.Number, where + (r.Method ? "FindMethod " : "FindProp ") + *name + " -> " +
                                             std::to_string(n) + " (the table says " + std::to_string(r.Number) + ")");
    }
    for (long alias : {0L, 1L}) {
      BSTR b = nullptr;
      const HRESULT hr = r.Method ? ext->GetMethodName(r.Number, alias, &b) : ext->GetPropName(r.Number, alias, &b);
      const std::string got = Utf8(b);
      SysFreeString(b);
      Check(hr == S_OK && got == (alias ? r.Russian : r.English),
            where + "name " + std::to_string(r.Number) + " alias " + std::to_string(alias) + " is " + got);
    }
    if (r.Method) {
      long params = -1;
      BOOL ret = FALSE;
      ext->GetNParams(r.Number, &params);
      ext->HasRetVal(r.Number, &ret);
      Check(params == r.Params, where + r.Russian + " takes " + std::to_string(params) + " parameters (the table says " +
                                    std::to_string(r.Params) + ")");
      Check((ret != FALSE) == r.Returns, where + r.Russian + (ret ? " returns a value" : " returns no value"));
    }
  }

  // Every entry of the object has its row.
  void CheckCoverage(const std::vector<guide::TNameRow>& rows) {
    std::map<std::pair<std::string, bool>, std::vector<int>> seen;
    for (const guide::TNameRow& r : rows) seen[{r.ProgId, r.Method}].push_back(r.Number);
    for (auto& s : seen) {
      ILanguageExtender* ext = Probe(s.first.first);
      if (!ext) continue;
      long n = 0;
      s.first.second ? ext->GetNMethods(&n) : ext->GetNProps(&n);
      std::vector<int> numbers = s.second;
      std::sort(numbers.begin(), numbers.end());
      bool all = static_cast<long>(numbers.size()) == n;
      for (long i = 0; all && i < n; ++i) all = numbers[static_cast<std::size_t>(i)] == i;
      Check(all, "the guide's " + std::string(s.first.second ? "method" : "property") + " table of " + s.first.first +
                     " has one row for each of its " + std::to_string(n) + " entries");
    }
  }

  void CheckCall(const guide::TCall& c, const std::string& standIn, const std::string& where) {
    switch (c.Kind) {
      case guide::TCallKind::Connect:
      case guide::TCallKind::Native:
      case guide::TCallKind::Load: {
        std::string report;
        const bool loaded = Load(c, standIn, report);
        Check(loaded, where + guide::Describe(c) + ": " + report);
        return;
      }
      case guide::TCallKind::Save: return;
      case guide::TCallKind::Object: {
        if (ProbeType(c.Name, where)) Check(true, where + "object " + c.Name + " is created");
        return;
      }
      default: break;
    }
    ILanguageExtender* ext = ProbeType(c.Object, where);
    if (!ext) return;
    BSTR b = NewBstr(c.Name);
    long n = -1;
    const bool method = c.Kind == guide::TCallKind::Proc || c.Kind == guide::TCallKind::Func;
    const HRESULT hr = method ? ext->FindMethod(b, &n) : ext->FindProp(b, &n);
    SysFreeString(b);
    if (!Check(hr == S_OK && n >= 0, where + (method ? "FindMethod " : "FindProp ") + c.Name + " -> " + std::to_string(n)))
      return;
    if (method) {
      long params = -1;
      BOOL ret = FALSE;
      ext->GetNParams(n, &params);
      ext->HasRetVal(n, &ret);
      Check(params == c.Args, where + c.Name + ": " + std::to_string(c.Args) + " parameters given, GetNParams " +
                                  std::to_string(params));
      const bool func = c.Kind == guide::TCallKind::Func;
      Check((ret != FALSE) == func, where + c.Name + (func ? " used for its value" : " called as a statement") +
                                        (ret ? ", HasRetVal 1" : ", HasRetVal 0"));
    } else {
      BOOL flag = FALSE;
      c.Kind == guide::TCallKind::Set ? ext->IsPropWritable(n, &flag) : ext->IsPropReadable(n, &flag);
      Check(flag != FALSE, where + c.Name + (c.Kind == guide::TCallKind::Set ? " is writable" : " is readable"));
    }
  }

  void RunScript(const std::string& name, const std::vector<guide::TScriptStep>& steps) {
    std::printf("== script %s\n", name.c_str());
    for (const guide::TScriptStep& s : steps) {
      const std::string where = name + ":" + std::to_string(s.Call.Line) + " ";
      if (s.IsArray) {
        THostList* a = new THostList(static_cast<long>(s.Args.size()));
        bool ok = true;
        for (std::size_t i = 0; i < s.Args.size(); ++i) {
          VARIANT v;
          ok = ToVariant(s.Args[i], vars_, v) && ok;
          a->Put(static_cast<long>(i), v);
          VariantClear(&v);
        }
        if (vars_.arrays.count(s.Call.Name)) vars_.arrays[s.Call.Name]->Release();
        vars_.arrays[s.Call.Name] = a;
        Check(ok, where + "array " + s.Call.Name + " of " + std::to_string(s.Args.size()));
        continue;
      }
      if (s.Call.Kind == guide::TCallKind::Object) {
        objects_[s.Call.Name].Release();
        std::string why;
        const bool created = types_.Create(s.Call.Name, objects_[s.Call.Name], why);
        Check(created, where + "object " + s.Call.Name + " " + why);
        continue;
      }
      if (s.Call.Kind == guide::TCallKind::Connect || s.Call.Kind == guide::TCallKind::Native ||
          s.Call.Kind == guide::TCallKind::Load) {
        std::string report;
        const bool loaded = Load(s.Call, s.StandIn, report);
        // 8.x answers Истина or Ложь, 7.7 1 or 0.
        VARIANT r;
        VariantInit(&r);
        if (s.Call.Kind == guide::TCallKind::Load) {
          V_VT(&r) = VT_I4;
          V_I4(&r) = loaded ? 1 : 0;
        } else {
          V_VT(&r) = VT_BOOL;
          V_BOOL(&r) = loaded ? VARIANT_TRUE : VARIANT_FALSE;
        }
        Check(s.HasExpected ? Matches(r, s.Expected, vars_) : loaded,
              where + guide::Describe(s.Call) + " = " + Show(r) + ": " + report);
        continue;
      }
      if (s.Call.Kind == guide::TCallKind::Save) {
        std::string folder;
        const bool known = s.Args[0].kind == guide::TArg::Var && vars_.texts.count(s.Args[0].text);
        if (known) folder = vars_.texts[s.Args[0].text];
        const std::string from = vars_.texts.count("SERVER") ? vars_.texts["SERVER"] + "\\" + s.Call.Name : s.Call.Name;
        const bool copied = known && CopyFileW(Wide(from).c_str(), Wide(folder + "\\" + s.Call.Name).c_str(), FALSE);
        Check(copied, where + "save " + s.Call.Name + " from " + from + " into " + folder);
        continue;
      }
      ILanguageExtender* ext = objects_[s.Call.Object].ext;
      long n = -1;
      if (ext) {
        BSTR b = NewBstr(s.Call.Name);
        const bool method = s.Call.Kind == guide::TCallKind::Proc || s.Call.Kind == guide::TCallKind::Func;
        if ((method ? ext->FindMethod(b, &n) : ext->FindProp(b, &n)) != S_OK) n = -1;
        SysFreeString(b);
      }
      report_ = ext ? guide::Describe(s.Call) + ": the object has no such name"
                    : s.Call.Object + " was not created before " + guide::Describe(s.Call);
      const bool ok = n >= 0 && Step(*ext, n, s);
      Check(ok, where + report_);
    }
  }

 private:
  // Makes one step's call on the object; report_ tells what it did and saw.
  bool Step(ILanguageExtender& ext, long n, const guide::TScriptStep& s) {
    report_ = guide::Describe(s.Call);
    if (s.Call.Kind == guide::TCallKind::Set) {
      VARIANT v;
      const bool known = ToVariant(s.Args[0], vars_, v);
      const HRESULT hr = ext.SetPropVal(n, &v);
      report_ += " = " + Show(v) + (hr == S_OK ? "" : " refused");
      VariantClear(&v);
      return known && hr == S_OK;
    }
    if (s.Call.Kind == guide::TCallKind::Get) {
      VARIANT v;
      VariantInit(&v);
      const HRESULT hr = ext.GetPropVal(n, &v);
      report_ += " = " + Show(v);
      const bool ok = hr == S_OK && (!s.HasExpected || Matches(v, s.Expected, vars_));
      VariantClear(&v);
      return ok;
    }

    // A method: the host's parameter array, the call, then the outputs read back.
    SAFEARRAYBOUND bound{static_cast<ULONG>(s.Args.size()), 0};
    SAFEARRAY* sa = SafeArrayCreate(VT_VARIANT, 1, &bound);
    bool known = true;
    std::string args;
    for (LONG i = 0; i < static_cast<LONG>(s.Args.size()); ++i) {
      const guide::TArg& a = s.Args[static_cast<std::size_t>(i)];
      VARIANT v;
      known = ToVariant(a, vars_, v) && known;
      args += (i ? ", " : "") + (a.kind == guide::TArg::Out ? ">" + a.text : Show(v));
      SafeArrayPutElement(sa, &i, &v);
      VariantClear(&v);
    }
    VARIANT r;
    VariantInit(&r);
    const HRESULT hr = s.Call.Kind == guide::TCallKind::Proc ? ext.CallAsProc(n, &sa) : ext.CallAsFunc(n, &r, &sa);
    report_ = (s.Call.Kind == guide::TCallKind::Proc ? "proc " : "func ") + s.Call.Name + "(" + args + ")";
    if (s.Call.Kind == guide::TCallKind::Func) report_ += " = " + Show(r);
    if (hr != S_OK) report_ += " failed (result " + std::to_string(hr) + ")";
    std::string outs;
    for (LONG i = 0; i < static_cast<LONG>(s.Args.size()); ++i) {
      const guide::TArg& a = s.Args[static_cast<std::size_t>(i)];
      if (a.kind != guide::TArg::Out) continue;
      VARIANT v;
      VariantInit(&v);
      SafeArrayGetElement(sa, &i, &v);
      report_ += (outs.empty() ? "  " : ", ") + a.text + "=" + Show(v);
      outs += a.text;
      if (vars_.outputs.count(a.text)) VariantClear(&vars_.outputs[a.text]);
      vars_.outputs[a.text] = v;
    }
    SafeArrayDestroy(sa);
    const bool ok = known && hr == S_OK && (!s.HasExpected || Matches(r, s.Expected, vars_));
    VariantClear(&r);
    return ok;
  }

  THostConnection& host_;
  TVars& vars_;
  TTypeRegistry types_;
  std::map<std::string, TObject> probes_;
  std::map<std::string, TObject> typeProbes_;
  std::map<std::string, TObject> objects_;
  std::string report_;
};

int Guide(const std::string& docs, const std::string& scripts, TVars& vars) {
  THostConnection host;
  TGuideRun run(host, vars);
  std::vector<guide::TNameRow> rows;
  std::vector<guide::TExample> examples;
  for (const std::string& file : MarkdownFiles(docs)) {
    bool ok = false;
    const std::string text = ReadFile(docs + "\\" + file, ok);
    Check(ok, "read " + file);
    for (const guide::TNameRow& r : guide::ExtractNameTables(text, file)) rows.push_back(r);
    for (const guide::TExample& e : guide::ExtractExamples(text, file)) examples.push_back(e);
  }
  Check(!examples.empty(), "the guide has 1C examples (" + std::to_string(examples.size()) + ")");

  std::printf("== name tables\n");
  for (const guide::TNameRow& r : rows) run.CheckRow(r);
  run.CheckCoverage(rows);

  std::printf("== the calls of the 1C examples\n");
  std::vector<std::string> order;
  std::map<std::string, std::vector<guide::TScriptStep>> twins;
  std::string chapter;
  for (const guide::TExample& e : examples) {
    if (e.File != chapter) {  // a chapter is read on its own: it loads the add-in itself
      chapter = e.File;
      run.ForgetTypes();
    }
    const std::string where = e.File + ":" + std::to_string(e.Line) + " ";
    std::vector<guide::TCall> calls;
    std::string error;
    if (!Check(guide::ParseCalls(e.Code, calls, error), where + "1C code read " + error)) continue;
    if (!Check(!e.Twin.empty(), where + "has a twin script")) continue;
    if (!twins.count(e.Twin)) {
      bool ok = false;
      const std::string text = ReadFile(scripts + "\\" + e.Twin + ".txt", ok);
      std::vector<guide::TScriptStep> steps;
      if (!Check(ok && guide::ParseScript(text, steps, error), "script " + e.Twin + " read " + error)) continue;
      twins[e.Twin] = steps;
      order.push_back(e.Twin);
    }
    for (const guide::TCall& c : calls) {
      // A Native API component is loaded through the COM class its twin names as its stand-in.
      std::string standIn;
      for (const guide::TScriptStep& s : twins[e.Twin])
        if (s.Call.Kind == guide::TCallKind::Native && s.Call.Name == c.Name) standIn = s.StandIn;
      run.CheckCall(c, standIn, where + "+" + std::to_string(c.Line) + " ");
    }
    const std::vector<guide::TCall> scripted = guide::CallsOf(twins[e.Twin]);
    std::string diff;
    for (std::size_t i = 0; i < std::max(calls.size(), scripted.size()); ++i) {
      const std::string a = i < calls.size() ? guide::Describe(calls[i]) : "(nothing)";
      const std::string b = i < scripted.size() ? guide::Describe(scripted[i]) : "(nothing)";
      std::string why;
      if (i >= calls.size() || i >= scripted.size() || !guide::SameCall(calls[i], scripted[i], why)) {
        diff = " differ at call " + std::to_string(i + 1) + ": " + (why.empty() ? "example " + a + ", script " + b : why);
        break;
      }
    }
    Check(diff.empty(), where + "makes the calls of " + e.Twin + " in its order" + diff);
  }
  run.ReleaseProbes();

  std::printf("== the twin scripts against the register\n");
  for (const std::string& name : order) run.RunScript(name, twins[name]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc < 4 || std::string(argv[1]) != "guide") {
    std::fprintf(stderr, "usage: hostsim-script guide DOCS SCRIPTS [NAME=VALUE ...]\n");
    return 2;
  }
  if (FAILED(CoInitialize(nullptr))) return 2;
  {
    TVars vars;
    for (int i = 4; i < argc; ++i) {
      const std::string a = argv[i];
      const std::size_t eq = a.find('=');
      if (eq != std::string::npos) vars.texts[a.substr(0, eq)] = a.substr(eq + 1);
    }
    Guide(argv[2], argv[3], vars);
  }
  CoUninitialize();
  std::printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
