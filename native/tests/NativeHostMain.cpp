// Plays 1C:Enterprise on Linux against the Native API component, as a configuration calls it.
//   pelarcom-native-host LIBRARY list     prints the component's name, its classes, and each object's
//                                          properties and methods in both languages
//   pelarcom-native-host LIBRARY receipt TABLES [NETNUM]
//       prints a sale, a return and an empty receipt from the receipt tables in TABLES on the
//       register of port 1, reads its journal, clock and serial number and frees the port; prints
//       "N passed, N failed" and ends with 0 only when every step and every memory check passed
#include "NativeHost.h"
#include "hostapi/AddInIdentity.h"
#include "platform/CodePage.h"

#include <cstdio>
#include <cstdlib>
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

// A text padded with blanks to `width` characters, for columns of Russian names.
std::string Pad(const std::u16string& text, std::size_t width) {
  return Utf8(text) + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

int List(TComponent& obj) {
  std::printf("Extension: %s\n", Utf8(obj.Extension()).c_str());
  const long props = obj.GetNProps();
  std::printf("\nProperties (%ld):\n", props);
  for (long i = 0; i < props; ++i)
    std::printf("  %2ld  %s%s\n", i, Pad(obj.PropName(i, 0), 14).c_str(), Utf8(obj.PropName(i, 1)).c_str());
  const long methods = obj.GetNMethods();
  std::printf("\nMethods (%ld):%34s  returns\n", methods, "params");
  for (long i = 0; i < methods; ++i)
    std::printf("  %2ld  %s%s%6ld  %s\n", i, Pad(obj.MethodName(i, 0), 14).c_str(), Pad(obj.MethodName(i, 1), 20).c_str(),
                obj.GetNParams(i), obj.HasRetVal(i) ? "yes" : "no");
  return 0;
}

class TReceiptRun {
 public:
  TReceiptRun(TComponent& obj, TRecordingConnection& host) : obj_(obj), host_(host) {}

  bool SetProp(const char16_t* name, const TValue& value) {
    std::u16string keep;
    tVariant v = HostVariant(value, keep);
    const long number = obj_.FindProp(name);
    return Check(number >= 0 && obj_.SetPropVal(number, &v), Utf8(name) + " set");
  }
  long IntProp(const char16_t* name) {
    const TValue v = obj_.Prop(obj_.FindProp(name));
    return v.kind == TValue::Kind::Int ? v.i : -1;
  }
  // A value-returning method called by its Russian name; its integer value (1 or 0), or -1 when
  // the call itself failed.
  long Call(const char16_t* name, std::vector<TValue>& params) {
    bool ok = false;
    const TValue v = obj_.Func(obj_.FindMethod(name), params, ok);
    return ok && v.kind == TValue::Kind::Int ? v.i : -1;
  }
  bool Step(const char16_t* name, std::vector<TValue>& params) {
    const long rc = Call(name, params);
    return Check(rc == 1, Utf8(name) + " -> " + std::to_string(rc) + (rc == 1 ? "" : "  error " + LastError()));
  }
  bool Step(const char16_t* name) {
    std::vector<TValue> none;
    return Step(name, none);
  }
  std::string LastError() {
    std::vector<TValue> none;
    bool ok = false;
    const TValue text = obj_.Func(obj_.FindMethod(u"ПолучитьТекстОшибки"), none, ok);
    return std::to_string(Call(u"ПолучитьНомерОшибки", none)) + " " + Utf8(text.text);
  }

  void Run(const std::u16string& tables, long netNum) {
    SetProp(u"ПутьБазыФР", TValue::Text(tables));
    SetProp(u"НомерПорта", TValue::Int(1));
    SetProp(u"СетевойНомерККМ", TValue::Int(netNum));
    if (!Step(u"ВыделитьПорт")) return;
    std::printf("     shift %ld, receipt %ld\n", IntProp(u"НомерКЛ"), IntProp(u"НомерЧека"));

    // A date where the cash amount belongs: the call fails with an error for the script and
    // nothing is printed.
    {
      const std::size_t errors = host_.errors.size();
      std::vector<TValue> cash{TValue::Other()};
      bool ok = true;
      obj_.Func(obj_.FindMethod(u"ПечатьЧека"), cash, ok);
      Check(!ok && host_.errors.size() == errors + 1,
            "ПечатьЧека with a date for the cash is refused: " +
                (host_.errors.size() > errors ? Utf8(host_.errors.back().descr) : std::string("no AddError")));
    }

    std::vector<TValue> cash{TValue::Double(1000.0)};
    Step(u"ПечатьЧека", cash);
    std::printf("     shift %ld, receipt %ld\n", IntProp(u"НомерКЛ"), IntProp(u"НомерЧека"));
    Step(u"ПечатьЧекаВозврата");
    Step(u"ПечатьПустогоЧека");
    std::vector<TValue> slot(8);
    slot[0] = TValue::Int(1);
    if (Step(u"ПолучитьСлотЭЖ", slot))
      std::printf("     slot 1: time %s, sum %.2f\n", Utf8(slot[1].text).c_str(),
                  slot[7].kind == TValue::Kind::Double ? slot[7].d : -1.0);
    std::vector<TValue> clock(6);
    if (Step(u"ПолучитьВремяККМ", clock))
      std::printf("     register clock %04d-%02d-%02d %02d:%02d:%02d\n", clock[0].i, clock[1].i, clock[2].i, clock[3].i,
                  clock[4].i, clock[5].i);
    if (Step(u"ПолучитьНомерККМ")) std::printf("     serial number %ld\n", IntProp(u"НомерККМ"));
    Check(obj_.CallAsProc(obj_.FindMethod(u"ОсвободитьПорт"), nullptr, 0), "ОсвободитьПорт");
  }

 private:
  TComponent& obj_;
  TRecordingConnection& host_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::string(argv[2]) != "list" && (std::string(argv[2]) != "receipt" || argc < 4))) {
    std::fprintf(stderr, "usage: pelarcom-native-host LIBRARY list | receipt TABLES [NETNUM]\n");
    return 2;
  }
  const std::string mode = argv[2];
  TNativeLibrary library(argv[1]);
  if (!library.Loaded()) {
    std::printf("%s cannot be loaded: %s\n", argv[1], library.Error().c_str());
    return 2;
  }
  // 1C's order: where the object may run, the platform's level, the class names, the object.
  library.GetAttachType();
  library.SetPlatformCapabilities(kAppCapabilitiesLast);
  TRecordingMemory memory;
  TRecordingConnection host;
  int rc = 0;
  if (mode == "list") {
    // The bundle's name is the identity's; every class the library lists is made and listed.
    std::printf("Component: %s\n", identity::NativeComponent);
    const std::u16string names = library.GetClassNames() ? library.GetClassNames() : u"";
    std::printf("Classes: %s\n", Utf8(names).c_str());
    for (std::size_t from = 0; from <= names.size();) {
      std::size_t bar = names.find(u'|', from);
      if (bar == std::u16string::npos) bar = names.size();
      const std::u16string name = names.substr(from, bar - from);
      from = bar + 1;
      TComponent obj(library, memory, name.c_str());
      if (!obj.Object()) {
        std::printf("GetClassObject made no %s object\n", Utf8(name).c_str());
        rc = 2;
        continue;
      }
      obj.Init(host.Handle());
      obj.SetMemManager(&memory);
      std::printf("\nClass: %s\n", Utf8(name).c_str());
      List(obj);
      obj.Done();
    }
    return rc;
  }
  {
    const std::u16string name = ClassName(identity::Pelarcom);
    TComponent obj(library, memory, name.c_str());
    if (!obj.Object()) {
      std::printf("GetClassObject made no %s object\n", Utf8(name).c_str());
      return 2;
    }
    const bool init = obj.Init(host.Handle());
    obj.SetMemManager(&memory);
    Check(init && obj.GetInfo() == 2000, "Init");
    Check(obj.Extension() == u"PelarcomExtension", "RegisterExtensionAs");
    TReceiptRun(obj, host).Run(cp::Utf8ToUtf16(argv[3]), argc > 4 ? std::atol(argv[4]) : 0);
    obj.Done();
    Check(obj.Destroy() == 0, "DestroyObject");
  }
  Check(memory.foreign == 0 && memory.componentFrees == 0 && memory.Outstanding() == 0,
        "every text came from 1C's memory manager and went back; the component freed none (" +
            std::to_string(memory.allocations) + " blocks)");
  std::printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
