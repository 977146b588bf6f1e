// The guide's Linux examples against libpelarcom.so, as 1C:Enterprise on Linux runs them.
//
//   pelarcom-native-guide LIBRARY ROOT [NAME=VALUE ...]
//
// The examples are the 1C code of ROOT/docs/*.md (the ```1c blocks, read as tests/guide reads
// them) that load the component with ТипВнешнейКомпоненты.Native, or use a type such a loading
// registered earlier in the chapter, and the plain blocks of ROOT/README.md that load it.
// 1. Every call of those examples is checked on the library with 1C's naming:
//    ПодключитьВнешнююКомпоненту(location, NAME, ТипВнешнейКомпоненты.Native) loads LIBRARY (what
//    the template holds), asks GetAttachType, SetPlatformCapabilities and GetClassNames, makes
//    each class's object (GetClassObject, Init, setMemManager, GetInfo, RegisterExtensionAs) and
//    registers the type AddIn.NAME.<that extension>; Новый("AddIn.X") creates only a registered
//    type and answers anything else with 1C's «Тип не определен (AddIn.X)»; a property is found
//    and readable or writable as used, a method is found with as many parameters as the example
//    passes and returns a value exactly when the example uses it.
// 2. Every docs/ example among them makes the calls of its twin script
//    ROOT/tests/guide/scripts/NAME.txt, in order, with the example's literals.
// 3. The twin scripts run against the register, in the order of their examples; a script's
//    "native NAME as PROGID" loads LIBRARY (the ProgID is the COM stand-in of the Wine run).
//    NAME=VALUE gives the scripts' $NAME (TABLES, SERVER, CLIENT).
// At the end every text the component handed over must have come from 1C's memory manager and
// gone back. Prints one line per check and "N passed, N failed"; exit status 0 when nothing failed.
#include "NativeHost.h"
#include "platform/CodePage.h"
#include "tests/guide/GuideExamples.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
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

std::string ReadText(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> MarkdownFiles(const std::string& folder) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 3 && n.compare(n.size() - 3, 3, ".md") == 0) out.push_back(n);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::u16string U16(const std::string& utf8) { return cp::Utf8ToUtf16(utf8); }

// One object as 1C holds it: made, connected and given the memory manager.
std::unique_ptr<TComponent> MakeObject(TNativeLibrary& library, TRecordingMemory& memory, TRecordingConnection& host,
                                       const std::u16string& className, std::string& why) {
  auto obj = std::make_unique<TComponent>(library, memory, className.c_str());
  if (!obj->Object()) {
    why = "GetClassObject made no " + Utf8(className);
    return nullptr;
  }
  const bool init = obj->Init(host.Handle());
  obj->SetMemManager(&memory);
  if (!init) {
    why = "Init of " + Utf8(className) + " failed";
    obj->Done();
    return nullptr;
  }
  return obj;
}

// The types a Native API loading registers, and the objects made while loading (1C keeps them).
class TTypeRegistry {
 public:
  TTypeRegistry(TNativeLibrary& library, TRecordingMemory& memory, TRecordingConnection& host)
      : library_(library), memory_(memory), host_(host) {}
  ~TTypeRegistry() { Clear(); }

  void Clear() {
    for (auto& o : loaded_) o->Done();
    loaded_.clear();
    types_.clear();
  }

  // ПодключитьВнешнююКомпоненту(location, name, ТипВнешнейКомпоненты.Native).
  bool Attach(const std::string& name, std::string& report) {
    library_.GetAttachType();
    library_.SetPlatformCapabilities(kAppCapabilitiesLast);
    const char16_t* names = library_.GetClassNames();
    if (!names || !*names) {
      report = "GetClassNames gives no class";
      return false;
    }
    const std::u16string all(names);
    bool any = false;
    report.clear();
    for (std::size_t from = 0; from <= all.size();) {
      std::size_t bar = all.find(u'|', from);
      if (bar == std::u16string::npos) bar = all.size();
      const std::u16string className = all.substr(from, bar - from);
      from = bar + 1;
      if (className.empty()) continue;
      std::string why;
      std::unique_ptr<TComponent> obj = MakeObject(library_, memory_, host_, className, why);
      if (!obj) {
        report += why + "; ";
        continue;
      }
      const long info = obj->GetInfo();
      const std::u16string extension = obj->Extension();
      if (extension.empty()) {
        report += Utf8(className) + " registers no extension; ";
        obj->Done();
        continue;
      }
      const std::string type = "AddIn." + name + "." + Utf8(extension);
      types_[type] = className;
      loaded_.push_back(std::move(obj));
      report += "type " + type + " (class " + Utf8(className) + ", GetInfo " + std::to_string(info) + "); ";
      any = true;
    }
    return any;
  }

  // Новый("TYPE").
  std::unique_ptr<TComponent> Create(const std::string& type, std::string& why) {
    const auto it = types_.find(type);
    if (it == types_.end()) {
      why = "Тип не определен (" + type + ")";
      return nullptr;
    }
    return MakeObject(library_, memory_, host_, it->second, why);
  }

 private:
  TNativeLibrary& library_;
  TRecordingMemory& memory_;
  TRecordingConnection& host_;
  std::map<std::string, std::u16string> types_;
  std::vector<std::unique_ptr<TComponent>> loaded_;
};

// The last AddError of the host, for a report.
std::string LastAddError(const TRecordingConnection& host, std::size_t before) {
  if (host.errors.size() <= before) return {};
  return " (AddError: " + Utf8(host.errors.back().descr) + ")";
}

std::string Show(const TValue& v) {
  char buf[64];
  switch (v.kind) {
    case TValue::Kind::Empty: return "(empty)";
    case TValue::Kind::Int: return std::to_string(v.i);
    case TValue::Kind::Bool: return v.b ? "true" : "false";
    case TValue::Kind::Double: std::snprintf(buf, sizeof buf, "%.10g", v.d); return buf;
    case TValue::Kind::Text: return "\"" + Utf8(v.text) + "\"";
    default: return "(other)";
  }
}

class TGuideRun {
 public:
  TGuideRun(TNativeLibrary& library, std::map<std::string, std::string>& texts)
      : texts_(texts), types_(library, memory_, host_) {}
  ~TGuideRun() { End(); }

  // Nothing loaded and no object left: a new chapter, or the run's end.
  void End() {
    for (auto& p : probes_)
      if (p.second) p.second->Done();
    probes_.clear();
    for (auto& o : objects_) o.second->Done();
    objects_.clear();
    types_.Clear();
  }
  // The memory book once every object is gone.
  void CheckMemory() {
    End();
    Check(memory_.foreign == 0 && memory_.componentFrees == 0 && memory_.Outstanding() == 0,
          "every text came from 1C's memory manager and went back; the component freed none (" +
              std::to_string(memory_.allocations) + " blocks, " + std::to_string(memory_.Outstanding()) +
              " outstanding, " + std::to_string(memory_.foreign) + " foreign)");
  }

  // Step 1: one call of an example.
  void CheckCall(const guide::TCall& c, const std::string& where) {
    switch (c.Kind) {
      case guide::TCallKind::Native: {
        std::string report;
        const bool loaded = types_.Attach(c.Name, report);
        Check(loaded, where + guide::Describe(c) + ": " + report);
        return;
      }
      case guide::TCallKind::Connect:
      case guide::TCallKind::Load:
        Check(false, where + guide::Describe(c) + ": 1C on Linux loads no COM component");
        return;
      case guide::TCallKind::Save: return;
      case guide::TCallKind::Object:
        if (Probe(c.Name, where)) Check(true, where + "object " + c.Name + " is created");
        return;
      default: break;
    }
    TComponent* obj = Probe(c.Object, where);
    if (!obj) return;
    const std::u16string name = U16(c.Name);
    const bool method = c.Kind == guide::TCallKind::Proc || c.Kind == guide::TCallKind::Func;
    const long n = method ? obj->FindMethod(name.c_str()) : obj->FindProp(name.c_str());
    if (!Check(n >= 0, where + (method ? "FindMethod " : "FindProp ") + c.Name + " -> " + std::to_string(n))) return;
    if (method) {
      const long params = obj->GetNParams(n);
      Check(params == c.Args,
            where + c.Name + ": " + std::to_string(c.Args) + " parameters given, GetNParams " + std::to_string(params));
      const bool func = c.Kind == guide::TCallKind::Func;
      const bool ret = obj->HasRetVal(n);
      Check(ret == func, where + c.Name + (func ? " used for its value" : " called as a statement") +
                             (ret ? ", HasRetVal true" : ", HasRetVal false"));
    } else {
      const bool set = c.Kind == guide::TCallKind::Set;
      Check(set ? obj->IsPropWritable(n) : obj->IsPropReadable(n), where + c.Name + (set ? " is writable" : " is readable"));
    }
  }

  // Step 3: one twin script against the register.
  void RunScript(const std::string& name, const std::vector<guide::TScriptStep>& steps) {
    std::printf("== script %s\n", name.c_str());
    for (const guide::TScriptStep& s : steps) {
      const std::string where = name + ":" + std::to_string(s.Call.Line) + " ";
      const std::size_t errors = host_.errors.size();
      std::string report;
      const bool ok = Step(s, report);
      Check(ok, where + report + (ok ? std::string() : LastAddError(host_, errors)));
    }
  }

 private:
  // The object of a type, for the checks of step 1, made once; null when 1C would not create it
  // (reported once).
  TComponent* Probe(const std::string& type, const std::string& where) {
    const auto it = probes_.find(type);
    if (it != probes_.end()) return it->second.get();
    std::string why;
    std::unique_ptr<TComponent> obj = types_.Create(type, why);
    Check(obj != nullptr, where + "an object of the type " + type + " " + why);
    TComponent* raw = obj.get();
    probes_[type] = std::move(obj);
    return raw;
  }

  // The value a script's argument stands for; false for an unknown variable.
  bool ToValue(const guide::TArg& a, TValue& v) {
    v = TValue();
    switch (a.kind) {
      case guide::TArg::Int: v = TValue::Int(static_cast<std::int32_t>(a.i)); return true;
      case guide::TArg::Double: v = TValue::Double(a.d); return true;
      case guide::TArg::Bool: v = TValue::Bool(a.i != 0); return true;
      case guide::TArg::Text: v = TValue::Text(U16(a.text)); return true;
      case guide::TArg::Var:
        if (outputs_.count(a.text)) {
          v = outputs_[a.text];
          return true;
        }
        if (!texts_.count(a.text)) return false;
        v = TValue::Text(U16(texts_[a.text]));
        return true;
      default: return true;  // empty, and the outputs, which start empty
    }
  }

  bool Matches(const TValue& v, const guide::TArg& e) {
    switch (e.kind) {
      case guide::TArg::Any: return true;
      case guide::TArg::Int: return v.kind == TValue::Kind::Int && v.i == e.i;
      case guide::TArg::Bool: return v.kind == TValue::Kind::Bool && v.b == (e.i != 0);
      case guide::TArg::Double: return v.kind == TValue::Kind::Double && v.d > e.d - 1e-9 && v.d < e.d + 1e-9;
      case guide::TArg::Text: return v.kind == TValue::Kind::Text && Utf8(v.text) == e.text;
      case guide::TArg::Var: {
        TValue want;
        return ToValue(e, want) && want == v;
      }
      default: return v.kind == TValue::Kind::Empty;
    }
  }

  bool Step(const guide::TScriptStep& s, std::string& report) {
    report = guide::Describe(s.Call);
    if (s.IsArray) {
      report = "array " + s.Call.Name + ": the Native API component takes no host array";
      return false;
    }
    switch (s.Call.Kind) {
      case guide::TCallKind::Native: {
        std::string loading;
        const bool loaded = types_.Attach(s.Call.Name, loading);
        report += " = " + std::string(loaded ? "true" : "false") + ": " + loading;
        return s.HasExpected ? Matches(TValue::Bool(loaded), s.Expected) : loaded;
      }
      case guide::TCallKind::Connect:
      case guide::TCallKind::Load: report += ": 1C on Linux loads no COM component"; return false;
      case guide::TCallKind::Object: {
        if (objects_.count(s.Call.Name)) objects_[s.Call.Name]->Done();
        objects_.erase(s.Call.Name);
        std::string why;
        std::unique_ptr<TComponent> obj = types_.Create(s.Call.Name, why);
        report += " " + why;
        if (!obj) return false;
        objects_[s.Call.Name] = std::move(obj);
        return true;
      }
      case guide::TCallKind::Save: {
        const bool known = s.Args[0].kind == guide::TArg::Var && texts_.count(s.Args[0].text);
        const std::string folder = known ? texts_[s.Args[0].text] : std::string();
        const std::string from = (texts_.count("SERVER") ? texts_["SERVER"] + "/" : std::string()) + s.Call.Name;
        std::error_code ec;
        const bool copied = known && std::filesystem::copy_file(from, folder + "/" + s.Call.Name,
                                                                std::filesystem::copy_options::overwrite_existing, ec);
        report += " from " + from + " into " + folder;
        return copied;
      }
      default: break;
    }

    const auto it = objects_.find(s.Call.Object);
    if (it == objects_.end()) {
      report = s.Call.Object + " was not created before " + guide::Describe(s.Call);
      return false;
    }
    TComponent& obj = *it->second;
    const std::u16string name = U16(s.Call.Name);
    const bool method = s.Call.Kind == guide::TCallKind::Proc || s.Call.Kind == guide::TCallKind::Func;
    const long n = method ? obj.FindMethod(name.c_str()) : obj.FindProp(name.c_str());
    if (n < 0) {
      report += ": the object has no such name";
      return false;
    }
    if (s.Call.Kind == guide::TCallKind::Set) {
      TValue v;
      const bool known = ToValue(s.Args[0], v);
      std::u16string keep;
      tVariant var = HostVariant(v, keep);
      const bool ok = obj.SetPropVal(n, &var);
      report += " = " + Show(v) + (ok ? "" : " refused");
      return known && ok;
    }
    if (s.Call.Kind == guide::TCallKind::Get) {
      const TValue v = obj.Prop(n);
      report += " = " + Show(v);
      return v.kind != TValue::Kind::Other && (!s.HasExpected || Matches(v, s.Expected));
    }

    // A method: the parameters as 1C passes them, the call, then the outputs read back.
    std::vector<TValue> params(s.Args.size());
    bool known = true;
    std::string args;
    for (std::size_t i = 0; i < s.Args.size(); ++i) {
      known = ToValue(s.Args[i], params[i]) && known;
      args += (i ? ", " : "") + (s.Args[i].kind == guide::TArg::Out ? ">" + s.Args[i].text : Show(params[i]));
    }
    bool ok = false;
    TValue result;
    if (s.Call.Kind == guide::TCallKind::Func) {
      result = obj.Func(n, params, ok);
    } else {
      std::vector<std::u16string> keep(params.size());
      std::vector<tVariant> vars;
      for (std::size_t i = 0; i < params.size(); ++i) vars.push_back(HostVariant(params[i], keep[i]));
      ok = obj.CallAsProc(n, vars.empty() ? nullptr : vars.data(), static_cast<long>(vars.size()));
      for (std::size_t i = 0; i < params.size(); ++i)
        if (!(vars[i].vt == vtype::Pwstr && vars[i].pwstrVal == keep[i].data())) params[i] = obj.TakeValue(vars[i]);
    }
    report = std::string(s.Call.Kind == guide::TCallKind::Proc ? "proc " : "func ") + s.Call.Name + "(" + args + ")";
    if (s.Call.Kind == guide::TCallKind::Func) report += " = " + Show(result);
    if (!ok) report += " failed";
    std::string outs;
    for (std::size_t i = 0; i < s.Args.size(); ++i) {
      if (s.Args[i].kind != guide::TArg::Out) continue;
      report += (outs.empty() ? "  " : ", ") + s.Args[i].text + "=" + Show(params[i]);
      outs += s.Args[i].text;
      outputs_[s.Args[i].text] = params[i];
    }
    return known && ok && (!s.HasExpected || Matches(result, s.Expected));
  }

  std::map<std::string, std::string>& texts_;
  TRecordingMemory memory_;
  TRecordingConnection host_;
  TTypeRegistry types_;
  std::map<std::string, std::unique_ptr<TComponent>> probes_;
  std::map<std::string, std::unique_ptr<TComponent>> objects_;
  std::map<std::string, TValue> outputs_;
};

// Whether an example belongs to 1C on Linux: it loads the component through the Native API, or
// uses a type of a Native API name loaded earlier in its chapter (`names`, which it extends).
bool IsNative(const std::vector<guide::TCall>& calls, std::set<std::string>& names) {
  bool native = false;
  for (const guide::TCall& c : calls) {
    if (c.Kind == guide::TCallKind::Native) {
      names.insert(c.Name);
      native = true;
    }
    const std::string& type = c.Kind == guide::TCallKind::Object ? c.Name : c.Object;
    for (const std::string& n : names)
      if (type.rfind("AddIn." + n + ".", 0) == 0) native = true;
  }
  return native;
}

struct TNativeExample {
  guide::TExample example;
  std::vector<guide::TCall> calls;
};

int Run(const std::string& libraryPath, const std::string& root, std::map<std::string, std::string>& texts) {
  TNativeLibrary library(libraryPath);
  if (!Check(library.Loaded(), "load " + libraryPath + " " + library.Error())) return 1;

  // The examples, chapter by chapter: the guide's, then the README's.
  std::vector<std::vector<guide::TExample>> chapters;
  for (const std::string& file : MarkdownFiles(root + "/docs")) {
    bool ok = false;
    const std::string text = ReadText(root + "/docs/" + file, ok);
    Check(ok, "read docs/" + file);
    chapters.push_back(guide::ExtractExamples(text, "docs/" + file));
  }
  {
    bool ok = false;
    const std::string text = ReadText(root + "/README.md", ok);
    Check(ok, "read README.md");
    chapters.push_back(guide::ExtractNativeBlocks(text, "README.md"));
  }

  std::vector<std::vector<TNativeExample>> native;
  int count = 0;
  for (const auto& chapter : chapters) {
    std::set<std::string> names;
    native.emplace_back();
    for (const guide::TExample& e : chapter) {
      std::vector<guide::TCall> calls;
      std::string error;
      if (!guide::ParseCalls(e.Code, calls, error)) {
        Check(false, e.File + ":" + std::to_string(e.Line) + " 1C code read " + error);
        continue;
      }
      if (!IsNative(calls, names)) continue;
      native.back().push_back({e, calls});
      ++count;
    }
  }
  Check(count > 0, "the guide has 1C examples for 1C on Linux (" + std::to_string(count) + ")");

  TGuideRun run(library, texts);

  std::printf("== the calls of the Linux examples\n");
  for (const auto& chapter : native) {
    run.End();  // a chapter is read on its own: it loads the component itself
    for (const TNativeExample& n : chapter)
      for (const guide::TCall& c : n.calls)
        run.CheckCall(c, n.example.File + ":" + std::to_string(n.example.Line) + " +" + std::to_string(c.Line) + " ");
  }
  run.End();

  std::printf("== the twin scripts of the Linux examples\n");
  std::vector<std::pair<std::string, std::vector<guide::TScriptStep>>> scripts;
  for (const auto& chapter : native)
    for (const TNativeExample& n : chapter) {
      if (n.example.File == "README.md") continue;  // the README's blocks have no twin
      const std::string where = n.example.File + ":" + std::to_string(n.example.Line) + " ";
      if (!Check(!n.example.Twin.empty(), where + "has a twin script")) continue;
      bool ok = false;
      const std::string text = ReadText(root + "/tests/guide/scripts/" + n.example.Twin + ".txt", ok);
      std::vector<guide::TScriptStep> steps;
      std::string error;
      if (!Check(ok && guide::ParseScript(text, steps, error), "script " + n.example.Twin + " read " + error)) continue;
      const std::string diff = guide::FirstDifference(n.calls, guide::CallsOf(steps));
      Check(diff.empty(), where + "makes the calls of " + n.example.Twin + " in its order" +
                              (diff.empty() ? std::string() : "; they differ at " + diff));
      scripts.emplace_back(n.example.Twin, steps);
    }

  std::printf("== the twin scripts against the register\n");
  for (const auto& s : scripts) run.RunScript(s.first, s.second);
  run.CheckMemory();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pelarcom-native-guide LIBRARY ROOT [NAME=VALUE ...]\n");
    return 2;
  }
  std::map<std::string, std::string> texts;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    const std::size_t eq = a.find('=');
    if (eq != std::string::npos) texts[a.substr(0, eq)] = a.substr(eq + 1);
  }
  Run(argv[1], argv[2], texts);
  std::printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
