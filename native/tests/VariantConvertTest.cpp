// The component's side of the value translation: what it hands 1C and what it leaves alone.
#include "native/VariantConvert.h"
#include "hostapi/tests/ValuePrinter.h"
#include "platform/CodePage.h"
#include "tests/hosts/ValueKinds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

struct TMemory : IMemoryManager {
  std::map<void*, unsigned long> blocks;
  bool fail = false;
  ~TMemory() override {
    // Frees whatever the component never returned, so blocks kept by a test do not outlive it.
    for (auto& b : blocks) std::free(b.first);
  }
  bool AllocMemory(void** p, unsigned long n) override {
    if (fail) return false;
    *p = std::malloc(n);
    // Fills each new block with a non-zero byte, so a text that counted on zeroed memory for its
    // terminator would show garbage in the tests below.
    std::memset(*p, 0xAB, n);
    blocks[*p] = n;
    return true;
  }
  // Only a block this manager gave and the host has not taken may come back.
  void FreeMemory(void** p) override {
    // A null pointer, or a block not in the map, is reported as a test failure and never reaches
    // free. Such a block is the host's own text or one already returned.
    if (!p || !blocks.count(*p)) {
      ADD_FAILURE() << "the component freed memory that was not its own";
      return;
    }
    std::free(*p);
    blocks.erase(*p);
    *p = nullptr;
    // Counts only the blocks actually returned, so tests can tell how many times the component
    // gave memory back.
    ++frees;
  }
  int frees = 0;
};

// Scalars and the empty kind need no host memory, so the map stays empty until the text. "Чек №1"
// is 6 UTF-16 units, so wstrLen is 6 and the block is 7 units of 2 bytes, 14 bytes with the
// terminator.
TEST(NativeVariant, ValuesGoOutInTheTypes1CReads) {
  TMemory memory;
  tVariant v;
  ASSERT_TRUE(ToVariant(TValue::Int(-7), v, &memory));
  EXPECT_EQ(v.vt, VTYPE_I4);
  EXPECT_EQ(v.u.lVal, -7);
  ASSERT_TRUE(ToVariant(TValue::Double(19.99), v, &memory));
  EXPECT_EQ(v.vt, VTYPE_R8);
  EXPECT_EQ(v.u.dblVal, 19.99);
  ASSERT_TRUE(ToVariant(TValue::Bool(true), v, &memory));
  EXPECT_EQ(v.vt, VTYPE_BOOL);
  EXPECT_TRUE(v.u.bVal);
  ASSERT_TRUE(ToVariant(TValue::Other(), v, &memory));
  EXPECT_EQ(v.vt, VTYPE_EMPTY);
  EXPECT_TRUE(memory.blocks.empty());

  ASSERT_TRUE(ToVariant(TValue::Text(u"Чек №1"), v, &memory));
  EXPECT_EQ(v.vt, VTYPE_PWSTR);
  EXPECT_EQ(v.u.wstr.wstrLen, 6u);
  ASSERT_EQ(memory.blocks.count(v.u.wstr.pwstrVal), 1u);
  EXPECT_EQ(memory.blocks[v.u.wstr.pwstrVal], 7u * 2);  // terminated
  EXPECT_EQ(std::u16string(v.u.wstr.pwstrVal), u"Чек №1");
}

// Without a manager, or when allocation is refused, ToVariant returns false and the variant ends
// up VTYPE_EMPTY rather than holding a dangling text. HostString gives nullptr in the refused
// case.
TEST(NativeVariant, ATextWithoutHostMemoryLeavesTheVariantEmpty) {
  tVariant v;
  EXPECT_FALSE(ToVariant(TValue::Text(u"x"), v, nullptr));
  EXPECT_EQ(v.vt, VTYPE_EMPTY);
  TMemory memory;
  memory.fail = true;
  EXPECT_FALSE(ToVariant(TValue::Text(u"x"), v, &memory));
  EXPECT_EQ(v.vt, VTYPE_EMPTY);
  EXPECT_EQ(HostString(u"x", &memory), nullptr);
}

// strLen is the byte count of the UTF-8 text, 8 for these four Cyrillic letters, not the letter
// count.
TEST(NativeVariant, NarrowTextsOfALinuxHostAreUtf8) {
  char text[] = "Хлеб";
  tVariant v{};
  v.vt = VTYPE_PSTR;
  v.u.str.pstrVal = text;
  v.u.str.strLen = static_cast<std::uint32_t>(std::strlen(text));
  EXPECT_EQ(FromVariant(v), TValue::Text(u"Хлеб"));
}

// A null array or a negative count gives zero parameters, and any index outside 0..Count-1 throws
// EParamError for both Get and Set. A Set whose allocation fails throws before touching the
// element, so the host's pointer and kind stay as they were.
TEST(NativeVariant, ParameterArrayBoundsAndAFailedWriteKeepsTheHostsElement) {
  TMemory memory;
  char16_t hostText[] = u"host";
  tVariant params[2]{};
  params[0].vt = VTYPE_I4;
  params[0].u.lVal = 5;
  params[1].vt = VTYPE_PWSTR;
  params[1].u.wstr.pwstrVal = hostText;
  params[1].u.wstr.wstrLen = 4;

  EXPECT_EQ(TVariantParams(nullptr, 3, &memory).Count(), 0);
  EXPECT_EQ(TVariantParams(params, -1, &memory).Count(), 0);
  TVariantParams p(params, 2, &memory);
  EXPECT_EQ(p.Get(0), TValue::Int(5));
  EXPECT_EQ(p.Get(1), TValue::Text(u"host"));
  EXPECT_THROW(p.Get(2), EParamError);
  EXPECT_THROW(p.Set(-1, TValue::Int(1)), EParamError);

  memory.fail = true;
  EXPECT_THROW(p.Set(1, TValue::Text(u"09:05")), EParamError);
  EXPECT_EQ(params[1].vt, VTYPE_PWSTR);
  EXPECT_EQ(params[1].u.wstr.pwstrVal, hostText);
  memory.fail = false;
  p.Set(1, TValue::Text(u"09:05"));
  EXPECT_EQ(params[1].vt, VTYPE_PWSTR);
  EXPECT_NE(params[1].u.wstr.pwstrVal, hostText);  // a new text in host memory; the old one is the host's
  EXPECT_EQ(std::u16string(hostText), u"host");
  EXPECT_EQ(p.Get(1), TValue::Text(u"09:05"));
}

// An output parameter written twice in one call (a description cleared first, then filled): the
// host finds one text and one block to free, not a second block nobody frees.
TEST(NativeVariant, AnElementWrittenTwiceLeavesTheHostOneBlock) {
  // Element 1 first gets an empty text and then a longer one, and the first block goes back: that
  // is one free. Element 0 gets "a" and then a number, which returns the "a" block: a second free.
  // The one block left is element 1's final text, and hostText was never in the map, so it is
  // never freed.
  TMemory memory;
  char16_t hostText[] = u"host";
  tVariant params[2]{};
  params[1].vt = VTYPE_PWSTR;
  params[1].u.wstr.pwstrVal = hostText;
  params[1].u.wstr.wstrLen = 4;
  TVariantParams p(params, 2, &memory);
  p.Set(1, TValue::Text(u""));
  p.Set(1, TValue::Text(u"ККМ ЗТВ-100К"));
  p.Set(0, TValue::Text(u"a"));
  p.Set(0, TValue::Int(3));  // a number over its own text: the text's block goes back too
  EXPECT_EQ(memory.frees, 2);
  ASSERT_EQ(memory.blocks.size(), 1u);
  EXPECT_EQ(memory.blocks.begin()->first, static_cast<void*>(params[1].u.wstr.pwstrVal));
  EXPECT_EQ(p.Get(1), TValue::Text(u"ККМ ЗТВ-100К"));
  EXPECT_EQ(p.Get(0), TValue::Int(3));
  EXPECT_EQ(std::u16string(hostText), u"host");  // the host's own text is never freed
}

// A variant of the row's Native API kind as 1C would fill it; texts point into `keep`.
tVariant NativeVariant(const valuekinds::TCase& c, std::u16string& keep, std::string& narrow) {
  namespace k = valuekinds::vtype;
  // Zeroes the whole variant, so the union bytes that a case does not write read as zero.
  tVariant v;
  std::memset(&v, 0, sizeof v);
  // The row's kind is stored as it stands, including kinds the switch below leaves without a
  // payload.
  v.vt = static_cast<TYPEVAR>(c.native);
  const valuekinds::TPayload& p = c.payload;
  switch (c.native) {
    case k::I1: v.u.i8Val = static_cast<std::int8_t>(p.i); break;
    case k::I2: v.u.shortVal = static_cast<std::int16_t>(p.i); break;
    case k::I4: v.u.lVal = static_cast<std::int32_t>(p.i); break;
    case k::Int: v.u.intVal = static_cast<int>(p.i); break;
    case k::Ui1: v.u.ui8Val = static_cast<std::uint8_t>(p.i); break;
    case k::Ui2: v.u.ushortVal = static_cast<std::uint16_t>(p.i); break;
    case k::Ui4: v.u.ulVal = static_cast<std::uint32_t>(p.i); break;
    case k::Uint: v.u.uintVal = static_cast<unsigned>(p.i); break;
    case k::I8: v.u.llVal = p.i; break;
    case k::Ui8: v.u.ullVal = static_cast<std::uint64_t>(p.i); break;
    case k::Error: v.u.errCode = static_cast<std::int32_t>(p.i); break;
    case k::Hresult: v.u.hRes = static_cast<long>(p.i); break;
    case k::R4: v.u.fltVal = static_cast<float>(p.d); break;
    case k::R8: v.u.dblVal = p.d; break;
    case k::Date: v.u.date = p.d; break;
    case k::Bool: v.u.bVal = p.b; break;
    // Uses the variant's own address as a non-null pointer when the row's flag is set, and null
    // otherwise.
    case k::Interface: v.u.iface.pInterfaceVal = p.b ? &v : nullptr; break;
    case k::Byref | k::I4: v.u.pvarVal = nullptr; break;
    case k::Pwstr:
      // Copies the text into the caller's `keep` so the pointer outlives this function. With no
      // text the pointer is null and the length comes from p.i, which lets a row pair a null text
      // with any length.
      if (p.text) keep = p.text;
      v.u.wstr.pwstrVal = p.text ? &keep[0] : nullptr;
      v.u.wstr.wstrLen = static_cast<std::uint32_t>(p.text ? keep.size() : p.i);
      break;
    case k::Pstr:
    case k::Blob:
      // A null text becomes an empty string; &narrow[0] is still a valid pointer then, to the
      // terminator.
      narrow = cp::Utf16ToUtf8(p.text ? p.text : u"");
      v.u.str.pstrVal = &narrow[0];
      v.u.str.strLen = static_cast<std::uint32_t>(narrow.size());
      break;
    default: break;  // the kind alone
  }
  return v;
}

TEST(ValueKinds, TheNativeApiBindingTakesEachKindAsTheTableSays) {
  // Rows without a Native API kind are skipped. `keep` and `narrow` are made fresh for each row so
  // the variant's text pointers stay valid while FromVariant reads them.
  for (const valuekinds::TCase& c : valuekinds::Cases()) {
    if (c.native == valuekinds::kNone) continue;
    std::u16string keep;
    std::string narrow;
    const tVariant v = NativeVariant(c, keep, narrow);
    EXPECT_TRUE(valuekinds::SameValue(FromVariant(v), c.nativeValue))
        << c.what << ": " << ::testing::PrintToString(FromVariant(v));
  }
}

// The table itself: both bindings agree wherever both have the kind, unless the row says why not;
// a row that says so does differ; and every kind of either host has its row.
TEST(ValueKinds, TheTableNamesEveryKindAndEveryDifference) {
  namespace vt = valuekinds::vt;
  namespace k = valuekinds::vtype;
  // Collects every kind named by any row, kNone included, for the coverage checks at the end.
  std::set<int> com, native;
  for (const valuekinds::TCase& c : valuekinds::Cases()) {
    com.insert(c.com);
    native.insert(c.native);
    // Agreement needs both kinds present and SameValue in both directions, so a comparison that
    // holds only one way does not pass. A row with no byNature must agree, and a row with one must
    // not.
    const bool both = c.com != valuekinds::kNone && c.native != valuekinds::kNone;
    const bool agree = both && valuekinds::SameValue(c.comValue, c.nativeValue) &&
                       valuekinds::SameValue(c.nativeValue, c.comValue);
    if (c.byNature == nullptr)
      EXPECT_TRUE(agree) << c.what << ": the bindings differ and the row does not say why";
    else
      EXPECT_FALSE(agree) << c.what << ": the row names a difference the bindings do not have";
  }
  // Each listed VARIANT kind, including the array and by-reference combinations, must appear in at
  // least one row.
  for (int kind : {vt::Empty, vt::Null, vt::I2, vt::I4, vt::R4, vt::R8, vt::Cy, vt::Date, vt::Bstr, vt::Dispatch,
                   vt::Error, vt::Bool, vt::Unknown, vt::Decimal, vt::I1, vt::Ui1, vt::Ui2, vt::Ui4, vt::I8, vt::Ui8,
                   vt::Int, vt::Uint, vt::Array | vt::Variant, vt::Byref | vt::I4, vt::Byref | vt::Variant})
    EXPECT_EQ(com.count(kind), 1u) << "VARIANT kind " << kind << " has no row";
  // The same check for every listed tVariant kind, so a kind neither test covers cannot slip past.
  for (int kind : {k::Empty, k::Null, k::I2, k::I4, k::R4, k::R8, k::Date, k::Tm, k::Pstr, k::Interface, k::Error,
                   k::Bool, k::Variant, k::I1, k::Ui1, k::Ui2, k::Ui4, k::I8, k::Ui8, k::Int, k::Uint, k::Hresult,
                   k::Pwstr, k::Blob, k::Clsid, k::Vector | k::I4, k::Array | k::I4, k::Byref | k::I4})
    EXPECT_EQ(native.count(kind), 1u) << "tVariant kind " << kind << " has no row";
}

}  // namespace
