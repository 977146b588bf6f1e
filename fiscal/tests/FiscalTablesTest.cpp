// What 1C:Enterprise sees of the fiscal-register object before any device: the extension, the
// method table in both languages, the answers of the property operations, the routing of calls,
// the error texts, and the current folder around every call.
#include "fiscal/tests/FiscalFixture.h"
#include "fiscal/tests/FiscalMethodAnswers.h"
#include "platform/WorkingFolder.h"

#include <gtest/gtest.h>

namespace fiscaltest {
namespace {

struct FiscalTables : ::testing::Test, TFiscalFixture {};

TEST_F(FiscalTables, ExtensionAndCounts) {
  std::u16string name;
  EXPECT_EQ(obj.RegisterExtensionAs(name), 0);
  EXPECT_EQ(name, u"DIDIZ1I1Z");
  std::int32_t n = -1;
  EXPECT_EQ(obj.GetNProps(n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(obj.GetNMethods(n), 0);
  EXPECT_EQ(n, 14);
  TValueParams info({TValue()});
  EXPECT_EQ(obj.GetInfo(info), 0);
  EXPECT_EQ(info.Values()[0], T(u"1000"));
}

TEST_F(FiscalTables, EveryRowByBothNamesWithItsParameterCount) {
  ASSERT_EQ(fiscalanswers::kMethodCount, 14);
  for (std::int32_t i = 0; i < 14; ++i) {
    const fiscalanswers::TMethodAnswer& r = fiscalanswers::kMethods[i];
    std::int32_t number = -1;
    EXPECT_EQ(obj.FindMethod(r.english, number), 0);
    EXPECT_EQ(number, i);
    number = -1;
    EXPECT_EQ(obj.FindMethod(r.russian, number), 0);
    EXPECT_EQ(number, i);
    std::u16string name;
    EXPECT_EQ(obj.GetMethodName(i, 0, name), 0);
    EXPECT_EQ(name, r.english);
    for (std::int32_t alias : {1, 7}) {
      EXPECT_EQ(obj.GetMethodName(i, alias, name), 0);
      EXPECT_EQ(name, r.russian);
    }
    std::int32_t count = -1;
    EXPECT_EQ(obj.GetNParams(i, count), 0);
    EXPECT_EQ(count, r.params);
    std::int32_t flag = 7;
    EXPECT_EQ(obj.HasRetVal(i, flag), 0);
    EXPECT_EQ(flag, 1);
  }
}

TEST_F(FiscalTables, NamesAndNumbersOutsideTheTable) {
  struct Case {
    const char16_t* name;
  } unknown[] = {{u"closecheck"}, {u"ЗАКРЫТЬЧЕК"}, {u""}, {u"CloseCheck,ЗакрытьЧек"}, {u"Open "}};
  for (const Case& c : unknown) {
    std::int32_t number = 5;
    EXPECT_EQ(obj.FindMethod(c.name, number), 1) << cp::Utf16ToUtf8(c.name);
    EXPECT_EQ(number, -1);
  }
  for (std::int32_t n : {14, -1, 1000}) {
    std::u16string name = u"stale";
    EXPECT_EQ(obj.GetMethodName(n, 0, name), 1);
    EXPECT_TRUE(name.empty());
    std::int32_t count = 77;
    EXPECT_EQ(obj.GetNParams(n, count), 1);
    TValue result = TValue::Int(5);
    TValueParams none;
    EXPECT_EQ(obj.CallAsFunc(n, result, none), 1);
    EXPECT_EQ(result, TValue::Int(5));
  }
  // Outside the table the host's flag stays exactly as passed.
  for (std::int32_t given : {0, 1, 7, -1}) {
    std::int32_t flag = given;
    EXPECT_EQ(obj.HasRetVal(14, flag), 1);
    EXPECT_EQ(flag, given);
  }
  std::int32_t flag = 7;
  EXPECT_EQ(obj.HasRetVal(0, flag), 0);
  EXPECT_EQ(flag, 1);
}

TEST_F(FiscalTables, NoPropertiesAndNoProcedures) {
  std::int32_t number = 3;
  EXPECT_EQ(obj.FindProp(u"Open", number), 1);
  std::u16string name;
  EXPECT_EQ(obj.GetPropName(0, 0, name), 1);
  TValue v = TValue::Int(1);
  EXPECT_EQ(obj.GetPropVal(0, v), 1);
  EXPECT_EQ(obj.SetPropVal(0, v), 1);
  // Readable answers S_FALSE, writable S_OK; both leave the host's flag exactly as it was.
  for (std::int32_t given : {0, 1, 7, -1}) {
    std::int32_t flag = given;
    EXPECT_EQ(obj.IsPropReadable(0, flag), 1);
    EXPECT_EQ(flag, given);
    EXPECT_EQ(obj.IsPropWritable(0, flag), 0);
    EXPECT_EQ(flag, given);
  }
  EXPECT_EQ(obj.GetParamDefValue(2, 0, v), 0);
  EXPECT_EQ(v, TValue());
  TValueParams none;
  for (std::int32_t n : {0, 1, 9, 13, 14}) EXPECT_EQ(obj.CallAsProc(n, none), 1) << n;
}

// A parameter list that notes the current folder when the method reads it.
struct TFolderWitness : TValueParams {
  using TValueParams::TValueParams;
  mutable std::string seen;
  int Count() const override {
    seen = fs::WorkingFolder();
    return TValueParams::Count();
  }
  TValue Get(int index) const override {
    seen = fs::WorkingFolder();
    return TValueParams::Get(index);
  }
};

TEST_F(FiscalTables, CallsRunInTheTraceFolderAndGiveTheCurrentFolderBack) {
  const std::string before = fs::WorkingFolder();
  ASSERT_FALSE(before.empty());
  struct Case {
    std::int32_t method;
  } cases[] = {{mGetLastError}, {mClose}, {mOpen}, {14}, {-3}};
  for (const Case& c : cases) {
    TFolderWitness params({TValue(), TValue()});
    TValue result;
    obj.CallAsFunc(c.method, result, params);
    EXPECT_EQ(fs::WorkingFolder(), before) << c.method;
    if (c.method >= 0 && c.method < 14) {
      // The trace folder as the file system spells it (it was given with a final separator).
      EXPECT_EQ(params.seen + "/", ctx.TraceFolder) << c.method;
    }
  }
}

TEST_F(FiscalTables, ObjectCodesRenderWithTheirTexts) {
  struct Case {
    std::int32_t code;
    const char* text;
  } cases[] = {
      {304, "(304) Недостаточное количество параметров"},
      {305, "(305) Параметр \"Порт\" не числовой"},
      {306, "(306) Параметр \"Скорость\" не числовой или вне диапазона"},
      {307, "(307) "},
      {312, "(312) Ошибка при тесте устройства"},
      {313, "(313) Ошибка подключения устройства"},
      {309, "(309) Параметр \"Таймаут\" не числовой"},
      {310, "(310) Параметр \"Пароль пользователя\" не строка из цифр"},
      {311, "(311) Параметр \"Пароль администратора\" не строка из цифр"},
      {314, "(314) Неверный идентификатор устройства"},
      {319, "(319) Для данной кассы не возможен безналичный возврат"},
      {327, "(327) Операция не поддерживается устройством"},
      {328, "(328) Параметр \"Модель\" не строковый"},
  };
  for (const Case& c : cases) EXPECT_EQ(A("(") + std::to_string(c.code) + ") " + texts.Text(c.code), A(c.text)) << c.code;

  // Through the method: the code is the value, the text goes to parameter 0, the code stays.
  EXPECT_EQ(Call(mClose, {T(u"{no-such-device}")}), TValue::Bool(false));
  TValueParams out({TValue()});
  EXPECT_EQ(Call(mGetLastError, out), TValue::Int(314));
  EXPECT_EQ(out.Values()[0], T(u"(314) Неверный идентификатор устройства"));
  EXPECT_EQ(LastError(), 314);
  // A host that gives no element for the text still gets the code.
  EXPECT_EQ(Call(mGetLastError, std::vector<TValue>{}), TValue::Int(314));
}

TEST_F(FiscalTables, VersionIsTheLibraryVersionText) {
  ctx.VersionText = "1.0.0.1";
  EXPECT_EQ(Call(mGetVersion, std::vector<TValue>{}), T(u"1.0.0.1"));
}

TEST_F(FiscalTables, InitPreparesTheTraceAndDoneFreesTheDriver) {
  EXPECT_EQ(ctx.TraceFolder, dir.Path() + "/Roaming/Norvel/pelarcom/TraceLog/");
  EXPECT_TRUE(fs::DirectoryExists(ctx.TraceFolder));
  EXPECT_TRUE(ctx.TraceEnabled);
  EXPECT_FALSE(ctx.Settings);  // this object keeps no settings file
  ASSERT_FALSE(Trace().empty());
  EXPECT_EQ(Trace().front(), std::string("Создание объекта компоненты. Версия ") + ZTV_EXPECTED_VERSION);
  ASSERT_NE(obj.Driver(), nullptr);
  EXPECT_EQ(obj.Done(), 0);
  EXPECT_EQ(obj.Driver(), nullptr);
  EXPECT_EQ(Trace().back(), "Удаление объекта компоненты");
  // After Done the calls end as failed calls, never a crash.
  TValueParams params({TValue::Object(ListOf(ValidElements())), TValue()});
  TValue result;
  EXPECT_EQ(obj.CallAsFunc(mOpen, result, params), 0);
  EXPECT_EQ(result, TValue::Bool(false));
  EXPECT_EQ(LastError(), 313);
}

TEST_F(FiscalTables, InitWithoutWindowSupportFails) {
  struct TNoWindows : IHostConnection {
    bool GetAppMainFrame(void*&) override { return false; }
  } noWindows;
  Truvivuzer0282 other(ctx, texts);
  EXPECT_EQ(other.Init(&noWindows), 1);
  EXPECT_EQ(other.Init(nullptr), 1);
  EXPECT_EQ(other.Driver(), nullptr);
}

}  // namespace
}  // namespace fiscaltest
