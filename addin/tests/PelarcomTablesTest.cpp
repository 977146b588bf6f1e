/*
 * Tests the add-in object's name tables and call dispatch. It covers exact lookups by English and
 * Russian name, names by number and alias, counts and per-method flags, and the split between
 * procedures and functions. It also checks that an error state outlives a later success, and which
 * trace log lines Init, Done and a failing call produce. Expected values come from the shared
 * answers tables; the fixture supplies the object, host, context, temporary folder and the trace
 * texts.
 */
#include "addin/tests/PelarcomAnswers.h"
#include "addin/tests/PelarcomFixture.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using namespace pelarcom;

// Unlike the settings fixture, this one does not call Init; each test that needs it calls Init
// itself.
struct PelarcomTables : ::testing::Test, TPelarcomFixture {};

TEST_F(PelarcomTables, NamesAreFoundExactlyInBothLanguages) {
  for (const auto& c : answers::kMethodFinds) {
    // Seeding 99 proves the lookup always writes the number; a negative expected number marks a
    // name that must fail with 1 and still store that number.
    std::int32_t n = 99;
    EXPECT_EQ(obj.FindMethod(c.name, n), c.number < 0 ? 1 : 0) << cp::Utf16ToUtf8(c.name);
    EXPECT_EQ(n, c.number) << cp::Utf16ToUtf8(c.name);
  }
  for (const auto& c : answers::kPropFinds) {
    std::int32_t n = 99;
    EXPECT_EQ(obj.FindProp(c.name, n), c.number < 0 ? 1 : 0) << cp::Utf16ToUtf8(c.name);
    EXPECT_EQ(n, c.number) << cp::Utf16ToUtf8(c.name);
  }
  // The table index is the property number, and both language forms must map to it.
  for (int i = 0; i < answers::kPropCount; ++i) {
    for (const char16_t* name : {answers::kProps[i].english, answers::kProps[i].russian}) {
      std::int32_t n = 99;
      EXPECT_EQ(obj.FindProp(name, n), 0);
      EXPECT_EQ(n, i) << cp::Utf16ToUtf8(name);
    }
  }
  for (int i = 0; i < answers::kMethodCount; ++i) {
    for (const char16_t* name : {answers::kMethods[i].english, answers::kMethods[i].russian}) {
      std::int32_t n = 99;
      EXPECT_EQ(obj.FindMethod(name, n), 0);
      EXPECT_EQ(n, i) << cp::Utf16ToUtf8(name);
    }
  }
}

TEST_F(PelarcomTables, NameByAlias) {
  // Starting from junk shows that the output is overwritten on success and cleared to empty on
  // failure.
  std::u16string name = u"junk";
  for (const auto& c : answers::kMethodAliases) {
    EXPECT_EQ(obj.GetMethodName(c.method, c.alias, name), 0);
    EXPECT_EQ(name, c.name) << c.alias;
  }
  for (int i = 0; i < answers::kPropCount; ++i) {
    // Alias 0 gives the English name and alias 1 the Russian one.
    EXPECT_EQ(obj.GetPropName(i, 0, name), 0);
    EXPECT_EQ(name, answers::kProps[i].english);
    EXPECT_EQ(obj.GetPropName(i, 1, name), 0);
    EXPECT_EQ(name, answers::kProps[i].russian);
  }
  for (int i = 0; i < answers::kMethodCount; ++i) {
    EXPECT_EQ(obj.GetMethodName(i, 0, name), 0);
    EXPECT_EQ(name, answers::kMethods[i].english);
    EXPECT_EQ(obj.GetMethodName(i, 1, name), 0);
    EXPECT_EQ(name, answers::kMethods[i].russian);
  }
  for (int bad : answers::kBadPropNumbers) {
    name = u"junk";
    EXPECT_EQ(obj.GetPropName(bad, 0, name), 1);
    EXPECT_EQ(name, u"");
  }
  for (int bad : answers::kBadMethodNumbers) {
    name = u"junk";
    EXPECT_EQ(obj.GetMethodName(bad, 0, name), 1);
    EXPECT_EQ(name, u"");
  }
  // A single name answers alias 0 unchanged, and alias 1 gives an empty string.
  EXPECT_EQ(NameForAlias(u"Single", 0), u"Single");
  EXPECT_EQ(NameForAlias(u"Single", 1), u"");
}

TEST_F(PelarcomTables, CountsParamsAndReturnFlags) {
  std::int32_t count = 0;
  EXPECT_EQ(obj.GetNProps(count), 0);
  EXPECT_EQ(count, answers::kPropCount);
  EXPECT_EQ(obj.GetNMethods(count), 0);
  EXPECT_EQ(count, answers::kMethodCount);
  std::u16string ext;
  EXPECT_EQ(obj.RegisterExtensionAs(ext), 0);
  EXPECT_EQ(ext, u"PelarcomExtension");

  // The loop runs from -1 to kMethodCount inclusive, so both out-of-range neighbours are checked.
  // GetNParams fails there and zeroes the count, while HasRetVal still returns 0 and writes 0.
  for (int m = -1; m <= answers::kMethodCount; ++m) {
    std::int32_t p = 42;
    std::int32_t ret = 7;
    const bool inTable = m >= 0 && m < answers::kMethodCount;
    EXPECT_EQ(obj.GetNParams(m, p), inTable ? 0 : 1) << m;
    EXPECT_EQ(p, inTable ? answers::kMethods[m].params : 0) << m;
    EXPECT_EQ(obj.HasRetVal(m, ret), 0) << m;
    EXPECT_EQ(ret, inTable && answers::kMethods[m].hasRetVal ? 1 : 0) << m;
  }
  for (int p = -1; p <= answers::kPropCount; ++p) {
    // 1 for a property; outside the table the host's flag stays exactly as passed.
    const bool inTable = p >= 0 && p < answers::kPropCount;
    // Seeding 7 and -1 makes any write to the flags visible.
    std::int32_t readable = 7, writable = -1;
    EXPECT_EQ(obj.IsPropReadable(p, readable), inTable ? 0 : 1);
    EXPECT_EQ(obj.IsPropWritable(p, writable), inTable ? 0 : 1);
    EXPECT_EQ(readable, inTable ? 1 : 7) << p;
    EXPECT_EQ(writable, inTable ? 1 : -1) << p;
  }
  TValue def = TValue::Int(5);
  // The call succeeds and clears the default to an empty TValue instead of keeping 5.
  EXPECT_EQ(obj.GetParamDefValue(4, 0, def), 0);
  EXPECT_EQ(def, TValue());
}

TEST_F(PelarcomTables, ProceduresAndFunctionsAreNotInterchangeable) {
  TValueParams none;
  EXPECT_EQ(obj.CallAsProc(2, none), 1);   // TakePort as a procedure does nothing
  EXPECT_EQ(obj.CallAsProc(16, none), 1);
  EXPECT_EQ(obj.CallAsProc(-1, none), 1);
  TValue result = TValue::Int(77);
  // Each of these method numbers, including -1, is refused as a function.
  for (int m : {0, 1, 3, 16, -1}) {
    EXPECT_EQ(obj.CallAsFunc(m, result, none), 1) << m;
    EXPECT_EQ(result, TValue::Int(77)) << m;  // untouched
  }
}

TEST_F(PelarcomTables, FeedPaperFailsAndErrorStateStaysAfterSuccess) {
  ASSERT_EQ(obj.Init(&host), 0);
  TValueParams oneParam({TValue::Int(3)});
  TValue result;
  // FeedPaper succeeds as a call but returns 0 and records error 2, which the following calls read
  // back.
  EXPECT_EQ(obj.CallAsFunc(mFeedPaper, result, oneParam), 0);
  EXPECT_EQ(result, TValue::Int(0));

  TValueParams none;
  EXPECT_EQ(obj.CallAsProc(mEnable, none), 0);  // a later success leaves the error in place
  EXPECT_EQ(obj.CallAsFunc(mGetFrErr, result, none), 0);
  EXPECT_EQ(result, TValue::Int(2));
  EXPECT_EQ(obj.CallAsFunc(mGetFrErrMsg, result, none), 0);
  EXPECT_EQ(result, TValue::Text(u"Не поддерживается в данной версии ККМ"));
}

TEST_F(PelarcomTables, FaultInsideABodyIsTracedAndAnsweredWithFalse) {
  ASSERT_EQ(obj.Init(&host), 0);
  // Tracing goes to the temporary folder, so Texts sees what the failed call writes.
  ctx.TraceEnabled = true;
  ctx.TraceFolder = dir.Path() + "/";
  TValueParams empty;  // GetSlotEJ needs its slot number
  TValue result = TValue::Int(9);
  // With no parameters the body fails; the call answers 1, leaves the result untouched and writes
  // exactly one trace text. The rfind at position 0 below checks that text as a prefix.
  EXPECT_EQ(obj.CallAsFunc(mGetSlotEJ, result, empty), 1);
  EXPECT_EQ(result, TValue::Int(9));
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind(A("Ошибка вызова метода GetSlotEJ\r\n"), 0), 0u) << texts[0];
}

TEST_F(PelarcomTables, UnwritableTraceFolderFailsNoCall) {
  ASSERT_EQ(obj.Init(&host), 0);
  // The folder does not exist. Calls still return their normal codes, Done succeeds, and the
  // folder is never created.
  ctx.TraceFolder = dir.Path() + "/no-such-folder/";
  TValueParams none;
  TValue result;
  EXPECT_EQ(obj.CallAsFunc(mGetSlotEJ, result, none), 1);  // the wrapper's trace line is lost, not thrown
  EXPECT_EQ(obj.CallAsFunc(mGetFrErr, result, none), 0);
  EXPECT_EQ(obj.Done(), 0);
  EXPECT_FALSE(fs::DirectoryExists(ctx.TraceFolder));
}

TEST_F(PelarcomTables, InitPreparesAndTracesTheVersion) {
  // Tracing is off, yet Init still writes its version line. Init also resets Discount and Credit
  // to 0 and points the trace folder at TraceLog under the data folder.
  ctx.TraceEnabled = false;
  ASSERT_EQ(obj.SetPropVal(propDiscount, TValue::Int(10)), 0);
  ASSERT_EQ(obj.SetPropVal(propCredit, TValue::Int(1)), 0);
  EXPECT_EQ(obj.Init(&host), 0);
  EXPECT_EQ(Prop(propDiscount), TValue::Int(0));
  EXPECT_EQ(Prop(propCredit), TValue::Int(0));
  ASSERT_EQ(ctx.TraceFolder, dataFolder + "/TraceLog/");
  // On Linux nothing is registered: the version is the project's, as the build made it.
  EXPECT_EQ(Texts(), std::vector<std::string>{A("Создание объекта компоненты. Версия ") + ZTV_EXPECTED_VERSION});
  TValueParams info({TValue()});
  EXPECT_EQ(obj.GetInfo(info), 0);
  // GetInfo fills the first slot with the text 1000.
  EXPECT_EQ(info.Values()[0], TValue::Text(u"1000"));
  EXPECT_EQ(obj.Done(), 0);
  EXPECT_EQ(Texts().back(), A("Удаление объекта компоненты"));
}

TEST_F(PelarcomTables, InitWithoutWindowSupportFailsWithItsMessage) {
  // Without window support Init fails with 1, and a null host fails too. Only the first of the two
  // trace texts is checked, as a prefix.
  host.hasWindowSupport = false;
  ctx.TraceEnabled = true;
  EXPECT_EQ(obj.Init(&host), 1);
  EXPECT_EQ(obj.Init(nullptr), 1);
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind(A("Ошибка загрузки компоненты\r\n"), 0), 0u);
}

}  // namespace
