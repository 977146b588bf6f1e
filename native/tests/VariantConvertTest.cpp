// The component's side of the value translation: what it hands 1C and what it leaves alone.
#include "native/VariantConvert.h"
#include "hostapi/tests/ValuePrinter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

struct TMemory : IMemoryManager {
  std::map<void*, unsigned long> blocks;
  bool fail = false;
  ~TMemory() override {
    for (auto& b : blocks) std::free(b.first);
  }
  bool AllocMemory(void** p, unsigned long n) override {
    if (fail) return false;
    *p = std::malloc(n);
    std::memset(*p, 0xAB, n);
    blocks[*p] = n;
    return true;
  }
  // Only a block this manager gave and the host has not taken may come back.
  void FreeMemory(void** p) override {
    if (!p || !blocks.count(*p)) {
      ADD_FAILURE() << "the component freed memory that was not its own";
      return;
    }
    std::free(*p);
    blocks.erase(*p);
    *p = nullptr;
    ++frees;
  }
  int frees = 0;
};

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

TEST(NativeVariant, NarrowTextsOfALinuxHostAreUtf8) {
  char text[] = "Хлеб";
  tVariant v{};
  v.vt = VTYPE_PSTR;
  v.u.str.pstrVal = text;
  v.u.str.strLen = static_cast<std::uint32_t>(std::strlen(text));
  EXPECT_EQ(FromVariant(v), TValue::Text(u"Хлеб"));
}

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

}  // namespace
