// libpelarcom.so as 1C:Enterprise on Linux loads it: the exports, the two objects, every answer of
// the receipt-online object's tables (the same tables the object's own tests and the COM host
// run), the fiscal-register object's answers (shared with the COM host), where the returned
// memory comes from, and what bad input gets.
#include "NativeHost.h"
#include "addin/tests/PelarcomAnswers.h"
#include "hostapi/tests/ValuePrinter.h"
#include "platform/CodePage.h"
#include "tests/hosts/FiscalAnswers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The library, loaded once with its settings and trace in a folder of this run.
class TLibraryEnvironment : public ::testing::Environment {
 public:
  // Runs once before any test. It makes a fresh folder under /tmp and points XDG_CONFIG_HOME at it
  // before the library is loaded, so whatever the library derives from that variable lands in this
  // run's folder. The properties test expects the folder property to read config plus
  // "/Norvel/pelarcom", and IniPath builds on the same base.
  void SetUp() override {
    // mkdtemp rewrites the six X characters in place, so the template must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/pelarcom-native-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    config = folder;
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Loaded once for the whole run; every test reaches it through g_env.
    library = std::make_unique<TNativeLibrary>(PELARCOM_NATIVE_LIBRARY);
    // Loaded is true only when no error was recorded; on failure the reason is streamed into the
    // assertion message.
    ASSERT_TRUE(library->Loaded()) << library->Error();
  }
  // The library object is destroyed before its folder is removed, so nothing of it is still in use
  // when the settings and trace go.
  void TearDown() override {
    library.reset();
    // Removes the run's whole folder, settings and trace included, through the shell.
    std::system(("rm -rf '" + config + "'").c_str());
  }

  // The temporary folder made in SetUp; other code reads it through g_env.
  std::string config;
  std::unique_ptr<TNativeLibrary> library;
};

// Set in main before the tests run. After AddGlobalTestEnvironment, gtest owns it and deletes it.
TLibraryEnvironment* g_env = nullptr;

// The settings file of the object. NativeObject's SetUp removes it so that each test starts
// without one.
std::string IniPath() { return g_env->config + "/Norvel/pelarcom/Pelarcom.ini"; }

// The slot an Itanium pointer to a virtual member function names: its value is 1 plus the
// vtable offset in bytes.
template <typename Member>
long SlotOf(Member member) {
  // Two words, ptr and adj, as an Itanium pointer to a member function is laid out; for a virtual
  // member, ptr holds 1 plus the byte offset of its vtable entry.
  struct {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  } rep;
  // Fails the build when the member pointer is not two words, so the memcpy below cannot read past
  // it.
  static_assert(sizeof member == sizeof rep, "an Itanium member pointer");
  // memcpy copies the representation without reading the member pointer through a pointer of
  // another type.
  std::memcpy(&rep, &member, sizeof rep);
  // Example on 64 bits: an entry at byte offset 16 gives ptr 17, and (17 - 1) / 8 = 2, the slot
  // expected for AllocMemory.
  return static_cast<long>((rep.ptr - 1) / sizeof(void*));
}

// Checks that the interfaces in HostAbi put each method at the slot the host calls it through. For
// IMemoryManager, slots 0 and 1 hold the two Itanium entries of its virtual destructor, which
// TRecordingMemory overrides.
TEST(NativeHostAbi, HostInterfacesHaveTheSlotsOfTheDescription) {
  EXPECT_EQ(SlotOf(&IMemoryManager::AllocMemory), 2);
  EXPECT_EQ(SlotOf(&IMemoryManager::FreeMemory), 3);
  EXPECT_EQ(SlotOf(&IAddInDefBase::AddError), 2);
  EXPECT_EQ(SlotOf(&IAddInDefBase::Read), 3);
  EXPECT_EQ(SlotOf(&IAddInDefBase::ExternalEvent), 8);
  EXPECT_EQ(SlotOf(&IAddInDefBase::ResetStatusLine), 11);
  // GetInterface comes right after ResetStatusLine, so the Ex interface continues the base vtable
  // instead of starting a new one.
  EXPECT_EQ(SlotOf(&IAddInDefBaseEx::GetInterface), 12);
}

// ---- The library -----------------------------------------------------------------------------

TEST(NativeLibrary, AnswersWhatTheHostAsksBeforeAnyObject) {
  // The one library of the run; the state it keeps carries over from test to test.
  TNativeLibrary& lib = *g_env->library;
  EXPECT_EQ(lib.GetAttachType(), kCanAttachAny);
  // The level answered is kAppCapabilitiesLast whether the host offers that level or 1.
  EXPECT_EQ(lib.SetPlatformCapabilities(kAppCapabilitiesLast), kAppCapabilitiesLast);
  EXPECT_EQ(lib.SetPlatformCapabilities(1), kAppCapabilitiesLast);
  // Checked first because building a u16string from a null pointer is undefined.
  ASSERT_NE(lib.GetClassNames(), nullptr);
  // The classes are joined by '|', the separator the list mode of the host program splits on.
  EXPECT_EQ(std::u16string(lib.GetClassNames()), u"Pelarcom|DIDIZ1I1Z");
  // The library's own functions stay inside it.
  EXPECT_EQ(lib.Symbol("_Z9ClassNameRK14TClassIdentity"), nullptr);
  // Symbol gives null for a name the library does not export. Both checks expect these mangled C++
  // names to stay out of the export table.
  EXPECT_EQ(lib.Symbol("_Z15AddInClassNamesv"), nullptr);
}

// Creating a class name never seen before and making a second object into an occupied pointer both
// fail. Destroying works exactly once for each object.
TEST(NativeLibrary, ObjectsAreMadeByTheirNameOnlyAndDestroyedByTheLibrary) {
  TNativeLibrary& lib = *g_env->library;
  void* obj = nullptr;
  // Names are compared case by case: "pelarcom" makes nothing, answers 0 and leaves obj null.
  EXPECT_EQ(lib.GetClassObject(u"pelarcom", &obj), 0);
  EXPECT_EQ(obj, nullptr);
  // A null name and a null place for the object are each refused with 0.
  EXPECT_EQ(lib.GetClassObject(nullptr, &obj), 0);
  EXPECT_EQ(lib.GetClassObject(u"Pelarcom", nullptr), 0);
  // Success is any non-zero answer, with the new object in obj.
  ASSERT_NE(lib.GetClassObject(u"Pelarcom", &obj), 0);
  ASSERT_NE(obj, nullptr);
  void* const first = obj;
  // The out pointer must be null on entry. A pointer that already holds an object is refused and
  // keeps its value.
  EXPECT_EQ(lib.GetClassObject(u"Pelarcom", &obj), 0);  // the slot is taken: left alone
  EXPECT_EQ(obj, first);
  // Every one of the four vtable pointers is set.
  for (int base = 0; base < 4; ++base) EXPECT_NE(static_cast<void**>(obj)[base], nullptr) << base;
  // DestroyObject nulls the caller's pointer, so the second call finds null and answers -1, as
  // does a null place.
  EXPECT_EQ(lib.DestroyObject(&obj), 0);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(lib.DestroyObject(&obj), -1);
  EXPECT_EQ(lib.DestroyObject(nullptr), -1);
}

// ---- An object, set up as 1C sets it up ------------------------------------------------------

enum class TOrder { InitFirst, MemManagerFirst };

// Each test of this fixture runs twice, once for each order of Init and SetMemManager, because the
// host may call them in either order.
struct NativeObject : ::testing::TestWithParam<TOrder> {
  TRecordingMemory memory;
  TRecordingConnection host;
  std::unique_ptr<TComponent> obj;

  void SetUp() override {
    // std::remove only reports a missing file, so it is enough to make sure no settings file is
    // left from an earlier test.
    std::remove(IniPath().c_str());
    TNativeLibrary& lib = *g_env->library;
    // The same calls main makes before creating an object, in the same order.
    lib.GetAttachType();
    lib.SetPlatformCapabilities(kAppCapabilitiesLast);
    // The object is held by pointer so SetUp can create it after it removes the file and TearDown
    // can destroy it.
    obj = std::make_unique<TComponent>(lib, memory, u"Pelarcom");
    ASSERT_NE(obj->Object(), nullptr);
    if (GetParam() == TOrder::InitFirst) {
      ASSERT_TRUE(obj->Init(host.Handle()));
      ASSERT_TRUE(obj->SetMemManager(&memory));
    } else {
      ASSERT_TRUE(obj->SetMemManager(&memory));
      ASSERT_TRUE(obj->Init(host.Handle()));
    }
    // Checked in both orders, so neither order may change what the object answers.
    EXPECT_EQ(obj->GetInfo(), 2000);
    EXPECT_EQ(obj->Extension(), u"PelarcomExtension");
  }
  // Done, then DestroyObject. The book of the memory manager must then be empty: every block the
  // component gave to the host went back to the host.
  void TearDown() override {
    obj->Done();
    EXPECT_EQ(obj->Destroy(), 0);
    // Nothing the component handed over was foreign, and it kept no block and freed none.
    EXPECT_EQ(memory.foreign, 0);
    EXPECT_EQ(memory.componentFrees, 0);
    EXPECT_EQ(memory.Outstanding(), 0u);
    // The object may call AddError only; any other call to its connection counts here.
    EXPECT_EQ(host.otherCalls, 0);
  }

  // Expects exactly `n` new AddError calls since the last look, each a failure that raises an
  // exception in the script and says something.
  void ExpectErrors(std::size_t n, const std::string& what) {
    // Counts only errors raised since the previous look. If the count fell, the unsigned
    // subtraction would wrap and fail loudly.
    EXPECT_EQ(host.errors.size() - seen_, n) << what;
    for (std::size_t i = seen_; i < host.errors.size(); ++i) {
      // Each error must be a Fail with a non-zero scode, name Pelarcom as its source and carry a
      // text.
      EXPECT_EQ(host.errors[i].wcode, addin_e::Fail) << what;
      EXPECT_NE(host.errors[i].scode, 0) << what;
      EXPECT_EQ(host.errors[i].source, u"Pelarcom") << what;
      EXPECT_FALSE(host.errors[i].descr.empty()) << what;
    }
    // Moves the mark so the next call sees only errors that came after this one.
    seen_ = host.errors.size();
  }
  // An empty text when the object has raised no error at all.
  std::u16string LastError() const { return host.errors.empty() ? u"" : host.errors.back().descr; }

  // params is taken by value, so whatever Func writes back as output parameters is thrown away. A
  // failed call is reported with its method number.
  TValue Call(long method, std::vector<TValue> params = {}) {
    bool ok = false;
    TValue v = obj->Func(method, params, ok);
    EXPECT_TRUE(ok) << method;
    return v;
  }

 private:
  // How many of host.errors earlier ExpectErrors calls have already checked.
  std::size_t seen_ = 0;
};

// Names the two instances after the order they test, so failures say which order broke.
INSTANTIATE_TEST_SUITE_P(BothOrders, NativeObject, ::testing::Values(TOrder::InitFirst, TOrder::MemManagerFirst),
                         [](const auto& info) { return info.param == TOrder::InitFirst ? "InitFirst" : "MemManagerFirst"; });

// Checks the object's property and method tables against the answers shared with the object's own
// tests.
TEST_P(NativeObject, NamesCountsAndFlagsOfTheTables) {
  EXPECT_EQ(obj->GetNProps(), answers::kPropCount);
  EXPECT_EQ(obj->GetNMethods(), answers::kMethodCount);
  for (int i = 0; i < answers::kPropCount; ++i) {
    const auto& p = answers::kProps[i];
    // Alias 0 gives the English name, alias 1 the Russian one, and FindProp finds the property by
    // either name.
    EXPECT_EQ(obj->PropName(i, 0), p.english);
    EXPECT_EQ(obj->PropName(i, 1), p.russian);
    EXPECT_EQ(obj->FindProp(p.english), i);
    EXPECT_EQ(obj->FindProp(p.russian), i);
    EXPECT_TRUE(obj->IsPropReadable(i));
    EXPECT_TRUE(obj->IsPropWritable(i));
  }
  for (int i = 0; i < answers::kMethodCount; ++i) {
    const auto& m = answers::kMethods[i];
    EXPECT_EQ(obj->MethodName(i, 0), m.english);
    EXPECT_EQ(obj->MethodName(i, 1), m.russian);
    EXPECT_EQ(obj->FindMethod(m.english), i);
    EXPECT_EQ(obj->FindMethod(m.russian), i);
    EXPECT_EQ(obj->GetNParams(i), m.params) << Utf8(m.english);
    EXPECT_EQ(obj->HasRetVal(i), m.hasRetVal) << Utf8(m.english);
  }
  // Extra lookups and aliases from the shared table, such as other spellings and alias numbers
  // beyond 1.
  for (const auto& c : answers::kMethodFinds) EXPECT_EQ(obj->FindMethod(c.name), c.number) << Utf8(c.name);
  for (const auto& c : answers::kPropFinds) EXPECT_EQ(obj->FindProp(c.name), c.number) << Utf8(c.name);
  for (const auto& c : answers::kMethodAliases) EXPECT_EQ(obj->MethodName(c.method, c.alias), c.name);
  // A bad number gets no name and is neither readable nor writable. These answers raise no error.
  for (int n : answers::kBadPropNumbers) {
    EXPECT_EQ(obj->GetPropName(n, 0), nullptr) << n;
    EXPECT_FALSE(obj->IsPropReadable(n)) << n;
    EXPECT_FALSE(obj->IsPropWritable(n)) << n;
  }
  for (int n : answers::kBadMethodNumbers) {
    // Asked with alias 1, so it checks that a bad number gives no name in Russian either.
    EXPECT_EQ(obj->GetMethodName(n, 1), nullptr) << n;
    EXPECT_EQ(obj->GetNParams(n), 0) << n;
    EXPECT_FALSE(obj->HasRetVal(n)) << n;
  }
  // Asking is no error.
  ExpectErrors(0, "lookups");
  // Every name went through the host's memory: 22 property names, 32 method names, 4 aliases,
  // and the extension name of the set-up.
  EXPECT_EQ(memory.allocations, 2 * answers::kPropCount + 2 * answers::kMethodCount +
                                    static_cast<int>(std::size(answers::kMethodAliases)) + 1);
}

TEST_P(NativeObject, PropertiesReadTheirValuesWithoutASettingsFile) {
  // The folder property defaults to the settings folder under the run's XDG_CONFIG_HOME, since
  // there is no settings file.
  const std::string folder = g_env->config + "/Norvel/pelarcom";
  // Defaults in table order: the folder and an empty text are the two text properties, all the
  // others are 0 except the port number, which is 1.
  const TValue expected[] = {TValue::Int(0), TValue::Int(1), TValue::Text(cp::Utf8ToUtf16(folder)), TValue::Int(0),
                             TValue::Int(0), TValue::Int(0), TValue::Int(0), TValue::Text(u""), TValue::Int(0),
                             TValue::Int(0), TValue::Int(0)};
  for (int i = 0; i < answers::kPropCount; ++i) EXPECT_EQ(obj->Prop(i), expected[i]) << Utf8(answers::kProps[i].english);
  ExpectErrors(0, "reads");
}

// Every parameter of every method, and of numbers just outside the table at both ends, is reported
// as having the default Undefined.
TEST_P(NativeObject, NoParameterHasADefaultValueButUndefined) {
  for (int m = -1; m <= answers::kMethodCount; ++m) {
    for (int p = 0; p < 9; ++p) {
      // Filled with I4 77 first, so the check sees the object clear the variant to Empty rather
      // than leave it alone.
      tVariant v = RawVariant(vtype::I4);
      v.lVal = 77;
      // Answers true even for method numbers that do not exist.
      EXPECT_TRUE(obj->GetParamDefValue(m, p, &v)) << m << " " << p;
      EXPECT_EQ(v.vt, vtype::Empty) << m << " " << p;
    }
  }
}

// Each row of the shared PropWrites table: the value sent, whether the object takes it, and what
// the property reads afterwards. A refused write also costs exactly one AddError.
TEST_P(NativeObject, PropertyWritesAsTheObjectTakesThem) {
  for (const auto& c : answers::PropWrites()) {
    std::u16string keep;
    // keep holds the text that v points into, so it lives for the whole iteration.
    tVariant v = HostVariant(c.value, keep);
    const std::string what = std::to_string(c.prop) + " " + ::testing::PrintToString(c.value);
    EXPECT_EQ(obj->SetPropVal(c.prop, &v), c.accepted) << what;
    EXPECT_EQ(obj->Prop(c.prop), c.after) << what;
    ExpectErrors(c.accepted ? 0 : 1, what);
  }
  // A write to a property number that does not exist and a read from one each fail with one error.
  for (int n : answers::kBadPropWrites) {
    tVariant v = RawVariant(vtype::I4);
    EXPECT_FALSE(obj->SetPropVal(n, &v)) << n;
    ExpectErrors(1, "write " + std::to_string(n));
    // The message names the number given; the table holds 11, 16 and -1.
    EXPECT_EQ(LastError(), u"Нет свойства с номером " + std::u16string(n == 11 ? u"11" : n == 16 ? u"16" : u"-1"));
    tVariant out = RawVariant(vtype::I4);
    EXPECT_FALSE(obj->GetPropVal(n, &out)) << n;
    // A failed read leaves the variant Empty instead of the I4 it came in as.
    EXPECT_EQ(out.vt, vtype::Empty);
    ExpectErrors(1, "read " + std::to_string(n));
  }
}

// Every type of variant 1C may send, and what each property makes of it: integers and reals,
// Booleans and texts convert as the host-neutral object converts them; the rest is refused.
TEST_P(NativeObject, EveryVariantTypeIsTakenOrRefusedWithAnError) {
  // Index of the port-number property, whose value is read back another way below.
  constexpr int kNomerPort = 1;
  struct Case {
    tVariant value;
    // Other in either column means the write must be refused; any other value is what the property
    // must read afterwards.
    TValue asInteger;  // what an integer property reads afterwards; Other: refused
    TValue asText;     // what a text property reads afterwards; Other: refused
  };
  // Makes a variant whose bytes are all zero, with the given type, then sets the one field the
  // case needs.
  auto raw = [](unsigned short vt, auto set) {
    tVariant v = RawVariant(vt);
    set(v);
    return v;
  };
  // Buffers that the text cases point into. They outlive every variant made from them.
  char narrow[] = "42";
  char16_t wide[] = u"17";
  // Worked rows: R8 3.75 makes the integer 4, while R4 2.5 makes 2. Ui4 4000000000 is refused as
  // an integer but taken as a text. A Pwstr "17" with length 1 reads "1", so the length and not
  // the terminator decides. Null text pointers are refused whatever length they give. Empty makes
  // 0 or "". Bool is refused by the text properties.
  const Case cases[] = {
      {raw(vtype::I1, [](tVariant& v) { v.i8Val = -5; }), TValue::Int(-5), TValue::Text(u"-5")},
      {raw(vtype::I2, [](tVariant& v) { v.shortVal = -300; }), TValue::Int(-300), TValue::Text(u"-300")},
      {raw(vtype::I4, [](tVariant& v) { v.lVal = 70000; }), TValue::Int(70000), TValue::Text(u"70000")},
      {raw(vtype::Error, [](tVariant& v) { v.errCode = 9; }), TValue::Int(9), TValue::Text(u"9")},
      {raw(vtype::Int, [](tVariant& v) { v.intVal = 11; }), TValue::Int(11), TValue::Text(u"11")},
      {raw(vtype::Ui1, [](tVariant& v) { v.ui8Val = 200; }), TValue::Int(200), TValue::Text(u"200")},
      {raw(vtype::Ui2, [](tVariant& v) { v.ushortVal = 60000; }), TValue::Int(60000), TValue::Text(u"60000")},
      {raw(vtype::Ui4, [](tVariant& v) { v.ulVal = 4000000000u; }), TValue::Other(), TValue::Text(u"4000000000")},
      {raw(vtype::Uint, [](tVariant& v) { v.uintVal = 12; }), TValue::Int(12), TValue::Text(u"12")},
      {raw(vtype::I8, [](tVariant& v) { v.llVal = -7; }), TValue::Int(-7), TValue::Text(u"-7")},
      {raw(vtype::Ui8, [](tVariant& v) { v.ullVal = 1ull << 40; }), TValue::Other(), TValue::Text(u"1099511627776")},
      {raw(vtype::R4, [](tVariant& v) { v.fltVal = 2.5f; }), TValue::Int(2), TValue::Text(u"2.5")},
      {raw(vtype::R8, [](tVariant& v) { v.dblVal = 3.75; }), TValue::Int(4), TValue::Text(u"3.75")},
      {raw(vtype::Bool, [](tVariant& v) { v.bVal = true; }), TValue::Int(1), TValue::Other()},
      {raw(vtype::Pwstr, [&](tVariant& v) { v.pwstrVal = wide, v.wstrLen = 2; }), TValue::Int(17), TValue::Text(u"17")},
      {raw(vtype::Pwstr, [&](tVariant& v) { v.pwstrVal = wide, v.wstrLen = 1; }), TValue::Int(1), TValue::Text(u"1")},
      {raw(vtype::Pstr, [&](tVariant& v) { v.pstrVal = narrow, v.strLen = 2; }), TValue::Int(42), TValue::Text(u"42")},
      {raw(vtype::Pwstr, [](tVariant& v) { v.pwstrVal = nullptr, v.wstrLen = 5; }), TValue::Other(), TValue::Other()},
      {raw(vtype::Pstr, [](tVariant& v) { v.pstrVal = nullptr, v.strLen = 3; }), TValue::Other(), TValue::Other()},
      {raw(vtype::Empty, [](tVariant&) {}), TValue::Int(0), TValue::Text(u"")},
      {raw(vtype::Null, [](tVariant&) {}), TValue::Other(), TValue::Other()},
      {raw(vtype::Date, [](tVariant& v) { v.date = 45000; }), TValue::Other(), TValue::Other()},
      {raw(vtype::Tm, [](tVariant& v) { v.tmVal.tm_year = 124; }), TValue::Other(), TValue::Other()},
      {raw(vtype::Blob, [&](tVariant& v) { v.pstrVal = narrow, v.strLen = 2; }), TValue::Other(), TValue::Other()},
      {raw(vtype::Interface, [](tVariant&) {}), TValue::Other(), TValue::Other()},
      {raw(vtype::Variant, [](tVariant&) {}), TValue::Other(), TValue::Other()},
      {raw(vtype::Clsid, [](tVariant&) {}), TValue::Other(), TValue::Other()},
      {raw(vtype::Hresult, [](tVariant& v) { v.hRes = 1; }), TValue::Other(), TValue::Other()},
      {raw(vtype::I4 | vtype::Byref, [](tVariant& v) { v.pvarVal = nullptr; }), TValue::Other(), TValue::Other()},
      {raw(vtype::I4 | vtype::Array, [](tVariant&) {}), TValue::Other(), TValue::Other()},
      {raw(vtype::I4 | vtype::Vector, [](tVariant&) {}), TValue::Other(), TValue::Other()},
      {raw(0x7777, [](tVariant& v) { v.lVal = 3; }), TValue::Other(), TValue::Other()},
  };
  // Sends every case to every property. The table's text flag picks which column the property is
  // checked against.
  for (int prop = 0; prop < answers::kPropCount; ++prop) {
    const bool text = answers::kProps[prop].text;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const std::string what = Utf8(answers::kProps[prop].english) + " case " + std::to_string(i);
      // Read before the write so that a refused write can be shown to leave the value unchanged.
      const TValue before = obj->Prop(prop);
      const TValue& expected = text ? cases[i].asText : cases[i].asInteger;
      tVariant v = cases[i].value;
      // The case is expected to be accepted exactly when its column holds a value.
      const bool taken = expected.kind != TValue::Kind::Other;
      EXPECT_EQ(obj->SetPropVal(prop, &v), taken) << what;
      // The port number comes back through its "COMn" text in the settings file, whose reading
      // the object's own tests cover; the other properties read back what was taken.
      if (!taken || prop != kNomerPort) {
        // A refused write must leave the old value in place. An accepted write must read back as
        // expected, except on the port number.
        EXPECT_EQ(obj->Prop(prop), taken ? expected : before) << what;
      }
      // An accepted value raises no error; a refused one raises exactly one.
      ExpectErrors(taken ? 0 : 1, what);
      if (!taken) {
        // The refusal names the property by its Russian name.
        EXPECT_NE(LastError().find(answers::kProps[prop].russian), std::u16string::npos) << what;
      }
    }
  }
}

// Calling a method the wrong way, procedure for function or function for procedure, and calling
// numbers outside the table are all refused with an error.
TEST_P(NativeObject, ProceduresAndFunctionsAreNotInterchangeable) {
  // 1C calls a function as a procedure when the script drops its result: refused, and said so.
  EXPECT_FALSE(obj->CallAsProc(2, nullptr, 0));
  ExpectErrors(1, "TakePort as a procedure");
  EXPECT_NE(LastError().find(u"ВыделитьПорт"), std::u16string::npos);
  // Methods 0, 1 and 3 are procedures. Calling them as functions is refused, and the result
  // variant is not written.
  for (long m : {0L, 1L, 3L}) {
    tVariant result = RawVariant(vtype::I4);
    result.lVal = 77;
    EXPECT_FALSE(obj->CallAsFunc(m, &result, nullptr, 0)) << m;
    EXPECT_EQ(result.vt, vtype::I4);  // untouched
    EXPECT_EQ(result.lVal, 77);
    ExpectErrors(1, "procedure as a function");
  }
  // Numbers outside the table at both ends. Each of the two calls raises its own error, so there
  // are two per number.
  for (long m : {-1L, 16L}) {
    tVariant result = RawVariant(vtype::Empty);
    EXPECT_FALSE(obj->CallAsFunc(m, &result, nullptr, 0)) << m;
    EXPECT_FALSE(obj->CallAsProc(m, nullptr, 0)) << m;
    ExpectErrors(2, "method " + std::to_string(m));
  }
  // Method 0 sets property 0 to 1, and method 1 below sets it back to 0.
  EXPECT_TRUE(obj->CallAsProc(0, nullptr, 0));  // Enable
  EXPECT_EQ(obj->Prop(0), TValue::Int(1));
  // A null parameter array with a size of 5 is accepted, because method 1 reads no parameters.
  EXPECT_TRUE(obj->CallAsProc(1, nullptr, 5));  // Disable; no array however long 1C says it is
  EXPECT_EQ(obj->Prop(0), TValue::Int(0));
  ExpectErrors(0, "procedures");
}

// A failure inside method 9 is answered as a return value of 0. Methods 10 and 11 then report its
// number and text, even after a later successful call.
TEST_P(NativeObject, FeedPaperFailsAndTheErrorStaysForGetFrErr) {
  // The answer 0 is the failure value, and the call itself succeeds.
  EXPECT_EQ(Call(9, {TValue::Int(3)}), TValue::Int(0));
  EXPECT_TRUE(obj->CallAsProc(0, nullptr, 0));  // a later success leaves the error in place
  EXPECT_EQ(Call(10), TValue::Int(2));
  EXPECT_EQ(Call(11), TValue::Text(u"Не поддерживается в данной версии ККМ"));
  // A method that fails answers with its value, not with an error of the call.
  ExpectErrors(0, "FeedPaper");
}

// A method that cannot run with the parameters it was given fails the call, and the script is told
// why with one AddError.
TEST_P(NativeObject, AFaultInsideAMethodReachesTheScript) {
  tVariant result = RawVariant(vtype::Empty);
  // Method 14 expects parameters, but it is given no array at all.
  EXPECT_FALSE(obj->CallAsFunc(14, &result, nullptr, 0));  // GetSlotEJ without its slot number
  EXPECT_EQ(result.vt, vtype::Empty);
  ExpectErrors(1, "GetSlotEJ");
  // rfind with position 0 tests that the text starts with the given prefix.
  EXPECT_EQ(LastError().rfind(u"Ошибка вызова метода GetSlotEJ\r\n", 0), 0u) << Utf8(LastError());
  // The slot number of every type that is no integer.
  for (unsigned short vt : {vtype::Date, vtype::Tm, vtype::Blob, vtype::Null, vtype::Interface, vtype::Clsid}) {
    // Eight parameters, as the method takes. Only the first, the slot number, is given a type that
    // is not an integer.
    std::vector<tVariant> params(8, RawVariant(vtype::Empty));
    params[0] = RawVariant(vt);
    EXPECT_FALSE(obj->CallAsFunc(14, &result, params.data(), 8)) << vt;
    ExpectErrors(1, "GetSlotEJ slot of type " + std::to_string(vt));
    EXPECT_NE(LastError().find(u"Номер слота должен быть целым числом"), std::u16string::npos) << Utf8(LastError());
  }
}

// A long is eight bytes on Linux: numbers that only their low 32 bits would make valid name nothing.
TEST_P(NativeObject, NumbersBeyond32BitsNameNothing) {
  // 4294967300 is both a property number and a method number whose low 32 bits are 4.
  const long big = (1L << 32) + 4;  // 4 in its low half: PrnCheck, Discount
  EXPECT_EQ(obj->GetPropName(big, 0), nullptr);
  EXPECT_EQ(obj->GetMethodName(big, 1), nullptr);
  EXPECT_FALSE(obj->IsPropReadable(big));
  EXPECT_FALSE(obj->HasRetVal(big));
  EXPECT_EQ(obj->GetNParams(big), 0);
  EXPECT_EQ(obj->MethodName(4, 1L << 32), u"ПечатьЧека");  // an alias other than 0
  tVariant v = RawVariant(vtype::I4);
  v.lVal = 10;
  // The write is refused, and property 4 keeps its 0, so the low half of the number never reached
  // it.
  EXPECT_FALSE(obj->SetPropVal(big, &v));
  EXPECT_EQ(obj->Prop(4), TValue::Int(0));
  EXPECT_FALSE(obj->GetPropVal(big, &v));
  EXPECT_FALSE(obj->CallAsFunc((1L << 32) + 10, &v, nullptr, 0));
  EXPECT_FALSE(obj->CallAsProc((1L << 32) + 0, nullptr, 0));
  // The four errors come from the write, the read and the two calls. The lookups by number raise
  // none.
  ExpectErrors(4, "numbers beyond 32 bits");
}

// Each null pointer refused by the seven calls before the locale calls costs one error.
TEST_P(NativeObject, NullPointersAreRefusedWithAnError) {
  EXPECT_FALSE(obj->RegisterExtensionAs(nullptr));
  EXPECT_EQ(obj->FindProp(nullptr), -1);
  EXPECT_EQ(obj->FindMethod(nullptr), -1);
  EXPECT_FALSE(obj->GetPropVal(0, nullptr));
  EXPECT_FALSE(obj->SetPropVal(0, nullptr));
  EXPECT_FALSE(obj->GetParamDefValue(4, 0, nullptr));
  EXPECT_FALSE(obj->CallAsFunc(10, nullptr, nullptr, 0));
  ExpectErrors(7, "null pointers");
  // The locale calls return nothing and raise no error, null or not: the next count covers
  // SetMemManager alone.
  obj->SetLocale(nullptr);
  obj->SetUserInterfaceLanguageCode(nullptr);
  obj->SetLocale(u"ru_RU");
  obj->SetUserInterfaceLanguageCode(u"ru");
  // A function without parameters needs no array.
  tVariant result = RawVariant(vtype::Empty);
  // Method 9 succeeds here with no array at all, and gives 0.
  EXPECT_TRUE(obj->CallAsFunc(9, &result, nullptr, 0));
  // The filled variant is taken as the host takes it, so a text in it would go back to the memory
  // manager.
  EXPECT_EQ(obj->TakeValue(result), TValue::Int(0));
  // A null memory manager is refused, with one error.
  EXPECT_FALSE(obj->SetMemManager(nullptr));
  ExpectErrors(1, "null memory manager");
}

// failAllocations makes every AllocMemory fail. Each call that must return a text then fails with
// an error, while values without text still work.
TEST_P(NativeObject, AHostOutOfMemoryGetsAnErrorNotACrash) {
  memory.failAllocations = true;
  EXPECT_EQ(obj->GetPropName(0, 0), nullptr);
  char16_t* name = nullptr;
  EXPECT_FALSE(obj->RegisterExtensionAs(&name));
  // A failed allocation leaves the out pointer null.
  EXPECT_EQ(name, nullptr);
  tVariant v = RawVariant(vtype::Empty);
  EXPECT_FALSE(obj->GetPropVal(2, &v));  // PathDBF is a text
  EXPECT_EQ(v.vt, vtype::Empty);
  // Property 1 reads as I4, so it needs no block and still succeeds.
  EXPECT_TRUE(obj->GetPropVal(1, &v));  // NomerPort is not
  EXPECT_EQ(v.vt, vtype::I4);
  // The three errors come from GetPropName, RegisterExtensionAs and the read of the text property.
  ExpectErrors(3, "no memory");
  EXPECT_EQ(LastError(), u"Менеджер памяти 1С не выделил память для строки");
  // Reset before TearDown, which runs whether or not the checks above passed.
  memory.failAllocations = false;
}

// Once Done has been called, every call that touches state is refused quietly: no error and no
// allocation.
TEST_P(NativeObject, AfterDoneTheObjectRefusesAndLeavesTheHostAlone) {
  // TearDown calls Done a second time, so a repeated Done must do no harm.
  obj->Done();
  const int allocations = memory.allocations;
  tVariant v = RawVariant(vtype::Empty);
  EXPECT_FALSE(obj->GetPropVal(1, &v));
  EXPECT_FALSE(obj->SetPropVal(1, &v));
  EXPECT_FALSE(obj->CallAsFunc(10, &v, nullptr, 0));
  EXPECT_FALSE(obj->CallAsProc(0, nullptr, 0));
  EXPECT_EQ(obj->GetPropName(0, 0), nullptr);
  char16_t* name = nullptr;
  EXPECT_FALSE(obj->RegisterExtensionAs(&name));
  // No block was asked for, not even for names.
  EXPECT_EQ(memory.allocations, allocations);
  ExpectErrors(0, "after Done: the host is finished with the object");
}

// ---- Objects set up otherwise ----------------------------------------------------------------

struct NativeObjectAlone : ::testing::Test {
  // No SetUp here: each test sets up the object itself, in its own order or not at all.
  TRecordingMemory memory;
  TRecordingConnection host;
  // No name is given, so the object is of the first class the library lists.
  TComponent obj{*g_env->library, memory};

  void TearDown() override {
    EXPECT_EQ(memory.foreign, 0);
    EXPECT_EQ(memory.componentFrees, 0);
    EXPECT_EQ(memory.Outstanding(), 0u);
  }
};

TEST_F(NativeObjectAlone, BeforeInitNothingTouchesTheObject) {
  // The memory manager is set, but Init is not called yet, so the object has no connection.
  ASSERT_TRUE(obj.SetMemManager(&memory));
  tVariant v = RawVariant(vtype::I4);
  // These four calls are refused before Init. With no connection, no error can reach host.errors.
  EXPECT_FALSE(obj.GetPropVal(1, &v));
  EXPECT_FALSE(obj.SetPropVal(1, &v));
  EXPECT_FALSE(obj.CallAsFunc(10, &v, nullptr, 0));
  EXPECT_FALSE(obj.CallAsProc(0, nullptr, 0));
  // The tables are no state: they answer.
  EXPECT_EQ(obj.GetNMethods(), answers::kMethodCount);
  EXPECT_EQ(obj.MethodName(4, 1), u"ПечатьЧека");
  // Init itself raises nothing, and the refusals before it left no error behind.
  ASSERT_TRUE(obj.Init(host.Handle()));
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(obj.GetPropVal(1, &v));
  obj.Done();
}

// A null connection makes Init fail. The object then refuses to read its properties.
TEST_F(NativeObjectAlone, InitWithoutAConnectionFails) {
  EXPECT_FALSE(obj.Init(nullptr));
  tVariant v = RawVariant(vtype::I4);
  EXPECT_FALSE(obj.GetPropVal(1, &v));
  obj.Done();
}

// Init without SetMemManager: every call that must return a text is refused with the same message.
TEST_F(NativeObjectAlone, WithoutAMemoryManagerTextsAreRefusedWithAnError) {
  ASSERT_TRUE(obj.Init(host.Handle()));
  char16_t* name = nullptr;
  EXPECT_FALSE(obj.RegisterExtensionAs(&name));
  EXPECT_EQ(obj.GetMethodName(4, 0), nullptr);
  tVariant v = RawVariant(vtype::Empty);
  EXPECT_FALSE(obj.GetPropVal(2, &v));
  EXPECT_FALSE(obj.CallAsFunc(11, &v, nullptr, 0));  // GetFrErrMsg
  // The four errors are exactly those from the four calls above.
  ASSERT_EQ(host.errors.size(), 4u);
  for (const auto& e : host.errors)
    EXPECT_EQ(e.descr, u"1С не передала компоненте менеджер памяти: строку вернуть нельзя");
  // What needs no text still works.
  EXPECT_TRUE(obj.GetPropVal(1, &v));
  EXPECT_EQ(v.vt, vtype::I4);
  EXPECT_TRUE(obj.CallAsFunc(10, &v, nullptr, 0));
  // The manager was never given to the object, so it never allocated a block.
  EXPECT_EQ(memory.allocations, 0);
  obj.Done();
}

// With no folder for the settings, Init fails and shows a message box with the reason.
TEST_F(NativeObjectAlone, AFailedInitIsShownAsTheHostsMessageBox) {
  // No folder for the settings: HOME and XDG_CONFIG_HOME both unset.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(obj.SetMemManager(&memory));
  const bool ok = obj.Init(host.Handle());
  // The environment is restored before any assertion, since a failing ASSERT leaves the test
  // early.
  setenv("XDG_CONFIG_HOME", g_env->config.c_str(), 1);
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
  EXPECT_FALSE(ok);
  ASSERT_EQ(host.errors.size(), 1u);
  // An Init failure is raised as MsgboxFail, unlike the Fail of the call errors.
  EXPECT_EQ(host.errors[0].wcode, addin_e::MsgboxFail);
  EXPECT_EQ(host.errors[0].descr.rfind(u"Ошибка загрузки компоненты\r\n", 0), 0u) << Utf8(host.errors[0].descr);
  // The host should give the object up; if it does not, the object says why it does nothing.
  tVariant v = RawVariant(vtype::Empty);
  EXPECT_FALSE(obj.GetPropVal(1, &v));
  ASSERT_EQ(host.errors.size(), 2u);
  // Each later call on the object raises this error.
  EXPECT_EQ(host.errors[1].descr, u"Компонента не инициализирована");
  obj.Done();
}

// Two objects of one class, each with its own connection, keep separate property values.
TEST_F(NativeObjectAlone, TwoObjectsLiveSideBySide) {
  TRecordingConnection host2;
  // The second object shares the memory manager, so TearDown's checks cover its blocks too.
  TComponent second{*g_env->library, memory};
  ASSERT_NE(second.Object(), nullptr);
  ASSERT_NE(second.Object(), obj.Object());
  for (TComponent* c : {&obj, &second}) {
    ASSERT_TRUE(c->SetMemManager(&memory));
    ASSERT_TRUE(c->Init(c == &obj ? host.Handle() : host2.Handle()));
  }
  tVariant v = RawVariant(vtype::I4);
  v.lVal = 10;
  // Property 4 set on the first object only.
  EXPECT_TRUE(obj.SetPropVal(4, &v));  // Discount lives in the object
  EXPECT_EQ(obj.Prop(4), TValue::Int(10));
  EXPECT_EQ(second.Prop(4), TValue::Int(0));
  obj.Done();
  // Done on the first object leaves the second object's state as it was.
  EXPECT_EQ(second.Prop(4), TValue::Int(0));
  second.Done();
  EXPECT_EQ(second.Destroy(), 0);
}

// ---- The fiscal-register object ----------------------------------------------------------------

// The object as the shared table of answers sees it, through the component's slots.
class THostedComponent : public IHostedObject {
 public:
  // Adapts TComponent to IHostedObject, so the checks shared with the COM host call this object
  // through its native slots.
  explicit THostedComponent(TComponent& obj) : obj_(obj) {}
  std::u16string Extension() override { return obj_.Extension(); }
  long NProps() override { return obj_.GetNProps(); }
  long NMethods() override { return obj_.GetNMethods(); }
  // The object reads the name through c_str, and the string lives for the duration of the call.
  long FindMethod(const std::u16string& name) override { return obj_.FindMethod(name.c_str()); }
  std::u16string MethodName(long number, long alias) override { return obj_.MethodName(number, alias); }
  long NParams(long number) override { return obj_.GetNParams(number); }
  bool HasRetVal(long number) override { return obj_.HasRetVal(number); }
  bool CallAsProc(long number, std::vector<TValue>& params) override { return obj_.Proc(number, params); }
  // The call's own answer is returned; the value goes back in result.
  bool CallAsFunc(long number, std::vector<TValue>& params, TValue& result) override {
    bool ok = false;
    result = obj_.Func(number, params, ok);
    return ok;
  }

 private:
  TComponent& obj_;
};

struct NativeFiscal : ::testing::Test {
  TRecordingMemory memory;
  TRecordingConnection host;
  // Created by its class name, and set up in SetUp with the memory manager first, then Init.
  TComponent obj{*g_env->library, memory, u"DIDIZ1I1Z"};

  void SetUp() override {
    ASSERT_NE(obj.Object(), nullptr);
    ASSERT_TRUE(obj.SetMemManager(&memory));
    ASSERT_TRUE(obj.Init(host.Handle()));
    EXPECT_EQ(obj.GetInfo(), 2000);
  }
  void TearDown() override {
    obj.Done();
    EXPECT_EQ(obj.Destroy(), 0);
    EXPECT_EQ(memory.foreign, 0);
    EXPECT_EQ(memory.componentFrees, 0);
    EXPECT_EQ(memory.Outstanding(), 0u);
    EXPECT_EQ(host.otherCalls, 0);
  }
};

TEST_F(NativeFiscal, AnswersAsThroughCom) {
  THostedComponent hosted(obj);
  // Each shared check becomes a gtest expectation; ok is handed back to the checker.
  CheckFiscalAnswers(hosted, [](bool ok, const std::string& what) {
    EXPECT_TRUE(ok) << what;
    return ok;
  });
  // Each refused call told the script why, in the object's name.
  ASSERT_EQ(host.errors.size(), 2u);
  // Both refusals are raised as Fail, name the fiscal object as their source and carry a non-zero
  // scode.
  for (const TAddError& e : host.errors) {
    EXPECT_EQ(e.wcode, addin_e::Fail);
    EXPECT_EQ(e.source, u"DIDIZ1I1Z");
    EXPECT_NE(e.scode, 0);
  }
  // The first error: a value-returning method called as a procedure. The second: a method number
  // the object lacks.
  EXPECT_EQ(host.errors[0].descr, u"Метод ЗакрытьЧек возвращает значение: вызовите его как функцию");
  EXPECT_EQ(host.errors[1].descr, u"Нет метода с номером 14");
}

// The receipt-online object and the fiscal-register object share the library's port and context
// and nothing else: each keeps its own error.
TEST_F(NativeFiscal, LivesBesideTheReceiptOnlineObject) {
  // A second object of the other class, on the same memory manager and connection.
  TComponent pelarcom{*g_env->library, memory, u"Pelarcom"};
  ASSERT_TRUE(pelarcom.SetMemManager(&memory));
  ASSERT_TRUE(pelarcom.Init(host.Handle()));
  EXPECT_EQ(pelarcom.Extension(), u"PelarcomExtension");
  // The text parameter and an empty second value that method 2 of the fiscal object is called
  // with.
  std::vector<TValue> open{TValue::Text(u"1;9600;3"), TValue()};
  bool ok = false;
  // The call itself succeeds, and its value is false.
  EXPECT_EQ(obj.Func(2, open, ok), TValue::Bool(false));
  EXPECT_TRUE(ok);
  std::vector<TValue> none;
  // The fiscal object's failure did not become the error of the Pelarcom object, which still reads
  // 0.
  EXPECT_EQ(pelarcom.Func(10, none, ok), TValue::Int(0));  // GetFrErr
  pelarcom.Done();
}

}  // namespace

// Sets up gtest, registers the environment that loads the library, then runs every test.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // g_env is assigned before the environment is registered, so the tests can reach it once SetUp
  // has run.
  g_env = new TLibraryEnvironment;
  ::testing::AddGlobalTestEnvironment(g_env);
  return RUN_ALL_TESTS();
}
