#include "addin/tests/PelarcomFixture.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using namespace pelarcom;

struct PelarcomTables : ::testing::Test, TPelarcomFixture {};

TEST_F(PelarcomTables, NamesAreFoundExactlyInBothLanguages) {
  struct Case {
    std::u16string name;
    int number;
    int result;
  } cases[] = {
      {u"ПечатьЧека", 4, 0}, {u"PrnCheck", 4, 0}, {u"prncheck", -1, 1}, {u"GetTimeKKM", 15, 0},
      {u"Включить", 0, 0},   {u"", -1, 1},        {u"PrnCheck,ПечатьЧека", -1, 1},
  };
  for (const auto& c : cases) {
    std::int32_t n = 99;
    EXPECT_EQ(obj.FindMethod(c.name, n), c.result);
    EXPECT_EQ(n, c.number);
  }
  std::int32_t n = 0;
  EXPECT_EQ(obj.FindProp(u"СетевойНомерККМ", n), 0);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(obj.FindProp(u"checknum", n), 1);
  EXPECT_EQ(n, -1);
}

TEST_F(PelarcomTables, NameByAlias) {
  std::u16string name = u"junk";
  EXPECT_EQ(obj.GetMethodName(4, 0, name), 0);
  EXPECT_EQ(name, u"PrnCheck");
  for (int alias : {1, 7, -1}) {
    EXPECT_EQ(obj.GetMethodName(4, alias, name), 0);
    EXPECT_EQ(name, u"ПечатьЧека");
  }
  EXPECT_EQ(obj.GetPropName(10, 1, name), 0);
  EXPECT_EQ(name, u"НомерЧека");
  for (int bad : {-1, 11, 16}) {
    name = u"junk";
    EXPECT_EQ(obj.GetPropName(bad, 0, name), 1);
    EXPECT_EQ(name, u"");
  }
  name = u"junk";
  EXPECT_EQ(obj.GetMethodName(16, 0, name), 1);
  EXPECT_EQ(name, u"");
  EXPECT_EQ(NameForAlias(u"Single", 0), u"Single");
  EXPECT_EQ(NameForAlias(u"Single", 1), u"");
}

TEST_F(PelarcomTables, CountsParamsAndReturnFlags) {
  std::int32_t count = 0;
  EXPECT_EQ(obj.GetNProps(count), 0);
  EXPECT_EQ(count, 11);
  EXPECT_EQ(obj.GetNMethods(count), 0);
  EXPECT_EQ(count, 16);
  std::u16string ext;
  EXPECT_EQ(obj.RegisterExtensionAs(ext), 0);
  EXPECT_EQ(ext, u"PelarcomExtension");

  const int params[16] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 8, 6};
  for (int m = -1; m <= 16; ++m) {
    std::int32_t p = 42;
    bool ret = true;
    const bool inTable = m >= 0 && m < 16;
    EXPECT_EQ(obj.GetNParams(m, p), inTable ? 0 : 1) << m;
    EXPECT_EQ(p, inTable ? params[m] : 0) << m;
    EXPECT_EQ(obj.HasRetVal(m, ret), 0) << m;
    EXPECT_EQ(ret, inTable && m != 0 && m != 1 && m != 3) << m;
  }
  for (int p = -1; p <= 11; ++p) {
    bool flag = false;
    EXPECT_EQ(obj.IsPropReadable(p, flag), p >= 0 && p < 11 ? 0 : 1);
    EXPECT_EQ(obj.IsPropWritable(p, flag), p >= 0 && p < 11 ? 0 : 1);
    if (p >= 0 && p < 11) {
      EXPECT_TRUE(flag);
    }
  }
  TValue def = TValue::Int(5);
  EXPECT_EQ(obj.GetParamDefValue(4, 0, def), 0);
  EXPECT_EQ(def, TValue());
}

TEST_F(PelarcomTables, ProceduresAndFunctionsAreNotInterchangeable) {
  TValueParams none;
  EXPECT_EQ(obj.CallAsProc(2, none), 1);   // TakePort as a procedure does nothing
  EXPECT_EQ(obj.CallAsProc(16, none), 1);
  EXPECT_EQ(obj.CallAsProc(-1, none), 1);
  TValue result = TValue::Int(77);
  for (int m : {0, 1, 3, 16, -1}) {
    EXPECT_EQ(obj.CallAsFunc(m, result, none), 1) << m;
    EXPECT_EQ(result, TValue::Int(77)) << m;  // untouched
  }
}

TEST_F(PelarcomTables, FeedPaperFailsAndErrorStateStaysAfterSuccess) {
  ASSERT_EQ(obj.Init(&host), 0);
  TValueParams oneParam({TValue::Int(3)});
  TValue result;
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
  ctx.TraceEnabled = true;
  ctx.TraceFolder = dir.Path() + "/";
  TValueParams empty;  // GetSlotEJ needs its slot number
  TValue result = TValue::Int(9);
  EXPECT_EQ(obj.CallAsFunc(mGetSlotEJ, result, empty), 1);
  EXPECT_EQ(result, TValue::Int(9));
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind(A("Ошибка вызова метода GetSlotEJ\r\n"), 0), 0u) << texts[0];
}

TEST_F(PelarcomTables, UnwritableTraceFolderFailsNoCall) {
  ASSERT_EQ(obj.Init(&host), 0);
  ctx.TraceFolder = dir.Path() + "/no-such-folder/";
  TValueParams none;
  TValue result;
  EXPECT_EQ(obj.CallAsFunc(mGetSlotEJ, result, none), 1);  // the wrapper's trace line is lost, not thrown
  EXPECT_EQ(obj.CallAsFunc(mGetFrErr, result, none), 0);
  EXPECT_EQ(obj.Done(), 0);
  EXPECT_FALSE(fs::DirectoryExists(ctx.TraceFolder));
}

TEST_F(PelarcomTables, InitPreparesAndTracesTheVersion) {
  ctx.TraceEnabled = false;
  ASSERT_EQ(obj.SetPropVal(propDiscount, TValue::Int(10)), 0);
  ASSERT_EQ(obj.SetPropVal(propCredit, TValue::Int(1)), 0);
  EXPECT_EQ(obj.Init(&host), 0);
  EXPECT_EQ(Prop(propDiscount), TValue::Int(0));
  EXPECT_EQ(Prop(propCredit), TValue::Int(0));
  ASSERT_EQ(ctx.TraceFolder, dataFolder + "/TraceLog/");
  // Natively there is no registry, as when the library is not registered: an empty version.
  EXPECT_EQ(Texts(), std::vector<std::string>{A("Создание объекта компоненты. Версия ")});
  TValueParams info({TValue()});
  EXPECT_EQ(obj.GetInfo(info), 0);
  EXPECT_EQ(info.Values()[0], TValue::Text(u"1000"));
  EXPECT_EQ(obj.Done(), 0);
  EXPECT_EQ(Texts().back(), A("Удаление объекта компоненты"));
}

TEST_F(PelarcomTables, InitWithoutWindowSupportFailsWithItsMessage) {
  host.hasWindowSupport = false;
  ctx.TraceEnabled = true;
  EXPECT_EQ(obj.Init(&host), 1);
  EXPECT_EQ(obj.Init(nullptr), 1);
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind(A("Ошибка загрузки компоненты\r\n"), 0), 0u);
}

}  // namespace
