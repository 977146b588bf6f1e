// The reader of the guide's 1C examples and of their twin scripts, and the guide itself: every
// example has a twin that makes the same calls in the same order, and the error tables quote the
// library's own texts. (The names are checked through COM under Wine: guide_under_wine; the
// examples for 1C on Linux on libpelarcom.so: guide_through_native_api.)
#include "tests/guide/GuideExamples.h"

#include "driver/DeviceErrors.h"
#include "fiscal/FiscalErrors.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using guide::TCall;
using guide::TCallKind;

// Gives a block's calls as one comparable string: each call's Describe text joined by "; ", ""
// when the block makes no call, or "error: " followed by the reader's message when ParseCalls
// refuses the code. The cases below can then state reading and refusal in a single expected text.
std::string Calls(const std::string& code) {
  std::vector<TCall> calls;
  std::string error;
  if (!guide::ParseCalls(code, calls, error)) return "error: " + error;
  std::string out;
  for (const TCall& c : calls) out += (out.empty() ? "" : "; ") + guide::Describe(c);
  return out;
}

// One reading case: a piece of 1C code and the Calls() text it must give, "" for code with no
// add-in call.
struct TCase {
  const char* code;
  const char* calls;
};

// Each case holds one rule of the reader. Examples are the order of calls within a statement,
// which parameters count, what is not a call, the loading calls, saves, and server code. The
// refusals are checked too, with their line numbers counted from 1 in the block.
TEST(GuideCalls, ReadsTheCallsOfOneCCode) {
  const TCase cases[] = {
      {"ККМ.Скидка = 10;", "set Скидка"},
      {"Х = ККМ.НомерЧека;", "get НомерЧека"},
      {"Если ККМ.НомерЧека = 0 Тогда", "get НомерЧека"},
      {"ККМ.ОсвободитьПорт();", "proc ОсвободитьПорт/0"},
      {"ККМ.ОсвободитьПорт()", "proc ОсвободитьПорт/0"},
      {"Р = ККМ.ВыделитьПорт();", "func ВыделитьПорт/0"},
      {"Если ККМ.ПечатьЧека(1000) = 1 Тогда", "func ПечатьЧека/1"},
      // Arguments run before the call; commas inside strings and inner calls do not count.
      {"Р = ККМ.ПолучитьСлотЭЖ(Ф(1, 2), \"a, b\", В, Г, Д, Е, Ж, З);", "func ПолучитьСлотЭЖ/8"},
      {"Р = ККМ.ПечатьЧека(ККМ.НомерЧека);", "get НомерЧека; func ПечатьЧека/1"},
      // A property write happens after its right-hand side.
      {"ККМ.Скидка = ККМ.Скидка + 1;", "get Скидка; set Скидка"},
      // Comments and strings that look like calls are not calls.
      {"// ККМ.ПечатьЧека(1)\nС = \"ККМ.НомерЧека\";", ""},
      // A call may go on over lines.
      {"Р = ККМ.ПолучитьВремяККМ(Год,\n  Месяц, День,\n  Час, Минута, Секунда);", "func ПолучитьВремяККМ/6"},
      {"ККМ = Новый(\"AddIn.PelarcomExtension\");", "object AddIn.PelarcomExtension"},
      {"Объект = СоздатьОбъект(\"AddIn.X\"); Объект.ПечатьСтроки();", "object AddIn.X; proc ПечатьСтроки/0"},
      {"Т = Новый XBase; Т.Поля.Добавить(\"NAME\", \"S\", 60); Т.Записать();", ""},
      // The add-in's loading, in each of 1C's ways.
      {"Если Не ПодключитьВнешнююКомпоненту(\"AddIn.Pelarcom\") Тогда", "connect AddIn.Pelarcom"},
      {"НачатьПодключениеВнешнейКомпоненты(Новый ОписаниеОповещения(\"После\", ЭтотОбъект), \"AddIn.Pelarcom\");",
       "connect AddIn.Pelarcom"},
      {"П = ПодключитьВнешнююКомпоненту(\"ОбщийМакет.Pelarcom\", \"Касса\", ТипВнешнейКомпоненты.Native);",
       "native Касса"},
      {"НачатьПодключениеВнешнейКомпоненты(О, \"ОбщийМакет.Pelarcom\", \"Касса\", ТипВнешнейКомпоненты.Native);",
       "native Касса"},
      {"Если ЗагрузитьВнешнююКомпоненту(КаталогИБ() + \"pelarcom.dll\") = 0 Тогда", "load pelarcom.dll"},
      {"ПодключитьВнешнююКомпоненту(Имя);", "error: line 1: ПодключитьВнешнююКомпоненту without the component's name as a text"},
      // Binary data saved into a receipt table; other files and XBase's own Записать are no saves.
      {"Данные.Check.Записать(Каталог + \"Check.dbf\");", "save Check.dbf"},
      {"Данные.Записать(\"C:\\Чеки\\CheckZG.DBF\");", "save CheckZG.DBF"},
      {"Данные.Записать(Каталог + \"отчёт.txt\");", ""},
      // Server code is skipped, and must not reach the add-in.
      {"&НаСервере\nФункция Т()\n\tЗаписатьТаблицы(К);\nКонецФункции\n&НаКлиенте\nПроцедура П()\n\tР = ККМ.ПечатьЧека(1);\n"
       "КонецПроцедуры",
       "func ПечатьЧека/1"},
      {"&НаСервереБезКонтекста\nФункция Т()\n\tККМ.ОсвободитьПорт();\nКонецФункции",
       "error: line 3: server code (from line 1) uses the add-in: ККМ"},
      {"&НаСервере\nПроцедура Т()\n\tО = Новый(\"AddIn.PelarcomExtension\");\nКонецПроцедуры",
       "error: line 3: server code (from line 1) uses the add-in: Новый"},
      {"&НаСервере\nПроцедура Т()\n\tА = 1;", "error: line 1: server code is not closed"},
      {"Если Р = 1 Тогда ККМ.Скидка = 0; КонецЕсли;", "set Скидка"},
      {"Р = ККМ.ПечатьЧека(1000;", "error: line 1: a parenthesis is not closed"},
      {"Р = 1);", "error: line 1: a closing parenthesis without an opening one"},
  };
  // The code is streamed with a failure, so a mismatch names the case it came from.
  for (const TCase& c : cases) EXPECT_EQ(Calls(c.code), c.calls) << c.code;
}

// The object of each call is its variable's type. ФР and ККМ get fixed types; А gets the type of
// the Новый that was assigned to it. The Новый itself is calls[2], so А.Y is calls[3].
TEST(GuideCalls, NamesTheObjectOfEachCall) {
  std::vector<TCall> calls;
  std::string error;
  ASSERT_TRUE(guide::ParseCalls("ФР.Отключить(Ид);\nККМ.ОсвободитьПорт();\nА = Новый(\"AddIn.X\");\nА.Y();", calls, error));
  ASSERT_EQ(calls.size(), 4u);
  // ККМ and ФР are the objects of the guide's connection examples: 1C names them by extension.
  EXPECT_EQ(calls[0].Object, "AddIn.DIDIZ1I1Z");
  EXPECT_EQ(calls[1].Object, "AddIn.PelarcomExtension");
  EXPECT_EQ(calls[3].Object, "AddIn.X");
  // Line counts from 1 within the parsed text, and the newlines put А.Y() on the fourth line.
  EXPECT_EQ(calls[3].Line, 4);
}

// Literals are kept per parameter. A negative number keeps its sign, and text, numbers and Истина
// get their canonical forms. A variable, an expression or an inner call gets "".
TEST(GuideCalls, KeepsTheLiteralsOfEachCallAndTellsADifference) {
  std::vector<TCall> calls;
  std::string error;
  ASSERT_TRUE(guide::ParseCalls("ККМ.Скидка = -5;\nР = ФР.НапечататьФискСтроку(Ид, \"Хлеб\", 2, 19.99, А + 1, Истина, Ф(3));\n"
                                "ККМ.ПутьБазыФР = Каталог;",
                                calls, error))
      << error;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].Literals, std::vector<std::string>{guide::NumberLiteral(-5)});
  // The seven parameters, traced in order: Ид is a variable (""), "Хлеб" is text, 2 and 19.99 are
  // numbers, А + 1 is an expression (""), Истина is a boolean and Ф(3) is a call (""). The count
  // is therefore 7 even though Ф has a comma-free parameter of its own.
  const std::vector<std::string> line = {"", guide::TextLiteral("Хлеб"), guide::NumberLiteral(2),
                                         guide::NumberLiteral(19.99), "", guide::BoolLiteral(true), ""};
  EXPECT_EQ(calls[1].Literals, line);
  // A property write has one entry, the value written; Каталог is a variable, so it is "".
  EXPECT_EQ(calls[2].Literals, std::vector<std::string>{""});

  // The script must pass the example's literals; a folder of the run may stand in for a literal.
  const struct {
    const char* example;
    const char* script;
    bool same;
  } cases[] = {
      {"Р = ККМ.ПечатьЧека(1000);", "func ПечатьЧека(1000)", true},
      {"Р = ККМ.ПечатьЧека(1000);", "func ПечатьЧека(1000.0)", true},
      {"Р = ККМ.ПечатьЧека(1000);", "func ПечатьЧека(100)", false},
      {"Р = ККМ.ПечатьЧека(1000);", "func ПечатьЧека($Сумма)", false},
      {"Р = ККМ.ПечатьЧека(Сумма);", "func ПечатьЧека(100)", true},
      {"ККМ.ПутьБазыФР = \"C:\\Чеки\\\";", "set ПутьБазыФР = $TABLES", true},
      {"ККМ.СтрокаДляПечати = \"Обед\";", "set СтрокаДляПечати = \"Ужин\"", false},
      {"Р = ФР.Отключить(Ид, Истина);", "func Отключить($Ид, false)", false},
      {"ККМ = Новый(\"AddIn.PelarcomExtension\");", "object AddIn.Pelarcom", false},
      {"ПодключитьВнешнююКомпоненту(\"AddIn.Pelarcom\");", "connect AddIn.Pelarcom", true},
      {"ПодключитьВнешнююКомпоненту(\"AddIn.Pelarcom\");", "connect AddIn.DIDIZ1I1Z", false},
  };
  // `calls` and `error` are reused across cases; ParseCalls is expected to refill `calls` each
  // time, which the size check below depends on.
  for (const auto& c : cases) {
    std::vector<guide::TScriptStep> steps;
    ASSERT_TRUE(guide::ParseCalls(c.example, calls, error)) << c.example << ": " << error;
    // The "using" line gives the following step its object without making a call. CallsOf then
    // yields exactly the one call of the case, on the object ККМ is named by.
    ASSERT_TRUE(guide::ParseScript(std::string("using AddIn.PelarcomExtension\n") + c.script, steps, error)) << c.script << ": " << error;
    const std::vector<TCall> scripted = guide::CallsOf(steps);
    ASSERT_EQ(calls.size(), 1u) << c.example;
    ASSERT_EQ(scripted.size(), 1u) << c.script;
    // Here is a trace of the Отключить case. The object is aligned, and Ид is a variable, so $Ид
    // passes. The example's Истина against the script's false is the only difference, so SameCall
    // answers false.
    if (calls[0].Object == "AddIn.DIDIZ1I1Z") calls[0].Object = scripted[0].Object;  // ФР: only the values matter here
    std::string why;
    EXPECT_EQ(guide::SameCall(calls[0], scripted[0], why), c.same) << c.example << " / " << c.script << ": " << why;
  }
}

// A script and its example part at the first call that differs, in kind, object, name, parameter
// count or a literal; a script one call short or one call long differs too.
TEST(GuideCalls, TellsWhereAScriptFirstPartsFromItsExample) {
  // Three calls are parsed: the creation of the Native type, one property write with literal 1,
  // and one function call with literal 1000.
  const char* example =
      "ККМ = Новый(\"AddIn.Касса.PelarcomExtension\");\nККМ.НомерПорта = 1;\nР = ККМ.ПечатьЧека(1000);";
  // `where` is matched as a prefix, because the text after "call N: " is SameCall's explanation
  // and is only pinned down fully for the two cases where one side runs out.
  struct TDiff {
    const char* script;
    const char* where;  // the start of the answer; "" when the calls are the same
  } cases[] = {
      {"object AddIn.Касса.PelarcomExtension\nset НомерПорта = 1\nfunc ПечатьЧека(1000)", ""},
      {"object AddIn.Касса.PelarcomExtension\nset НомерПорта = $PORT\nfunc ПечатьЧека(1000)", ""},
      {"object AddIn.PelarcomExtension\nset НомерПорта = 1\nfunc ПечатьЧека(1000)", "call 1: "},
      {"object AddIn.Касса.PelarcomExtension\nset НомерПорта = 2\nfunc ПечатьЧека(1000)", "call 2: "},
      {"object AddIn.Касса.PelarcomExtension\nset НомерПорта = 1\nproc ПечатьЧека(1000)", "call 3: "},
      {"object AddIn.Касса.PelarcomExtension\nset НомерПорта = 1\nfunc ПечатьЧека(1000, 2)", "call 3: "},
      {"object AddIn.Касса.PelarcomExtension\nset НомерПорта = 1", "call 3: example func ПечатьЧека/1, script (nothing)"},
      {"object AddIn.Касса.PelarcomExtension\nset НомерПорта = 1\nfunc ПечатьЧека(1000)\nproc ОсвободитьПорт()",
       "call 4: example (nothing), script proc ОсвободитьПорт/0"},
  };
  std::vector<TCall> calls;
  std::string error;
  ASSERT_TRUE(guide::ParseCalls(example, calls, error)) << error;
  for (const TDiff& c : cases) {
    std::vector<guide::TScriptStep> steps;
    ASSERT_TRUE(guide::ParseScript(c.script, steps, error)) << c.script << ": " << error;
    // The example is parsed once outside the loop, and each script is compared with the same
    // example calls.
    const std::string diff = guide::FirstDifference(calls, guide::CallsOf(steps));
    // rfind(where, 0) == 0 is a starts-with test: it searches only at position 0.
    if (*c.where == 0)
      EXPECT_EQ(diff, "") << c.script;
    else
      EXPECT_EQ(diff.rfind(c.where, 0), 0u) << c.script << ": " << diff;
  }
}

// The README shows 1C code in plain blocks beside shell commands: only a plain block that loads a
// Native API component is 1C code for Linux.
TEST(GuideExamplesRead, TakesThePlainBlocksThatLoadANativeComponent) {
  // Four blocks appear in this order: a shell block, a plain block that loads Native, a ```1c
  // block and a ```sh block that mentions Native in a command. Only the plain Native block
  // qualifies. The other Native-loading block is tagged 1c, so ExtractExamples reads it and it
  // must not be counted here.
  const std::string md =
      "text\n"
      "```\ncmake --preset linux\n```\n"
      "```\nЕсли ПодключитьВнешнююКомпоненту(\"М\", \"Касса\", ТипВнешнейКомпоненты.Native) Тогда\n"
      "КонецЕсли;\n```\n"
      "```1c\nП = ПодключитьВнешнююКомпоненту(\"М\", \"Касса\", ТипВнешнейКомпоненты.Native);\n```\n"
      "```sh\necho ТипВнешнейКомпоненты.Native\n```\n";
  const std::vector<guide::TExample> blocks = guide::ExtractNativeBlocks(md, "README.md");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].Line, 5);
  EXPECT_EQ(blocks[0].File, "README.md");
  EXPECT_EQ(blocks[0].Code.rfind("Если ПодключитьВнешнююКомпоненту(", 0), 0u) << blocks[0].Code;
  EXPECT_TRUE(blocks[0].Twin.empty());
}

TEST(GuideCalls, LoadingRegistersTheTypes1CNamesAfterTheExtension) {
  // Builds a call with only a kind and a name and joins RegisterTypes' answer with spaces, "" when
  // it registers nothing.
  auto types = [](guide::TCallKind kind, const char* name) {
    guide::TCall c;
    c.Kind = kind;
    c.Name = name;
    std::string out;
    for (const std::string& t : guide::RegisterTypes(c)) out += (out.empty() ? "" : " ") + t;
    return out;
  };
  // Each line checks one rule: a ProgID maps to its extension's type, and an unknown ProgID gives
  // nothing. A 7.7 file gives both objects' types, even with the file name in capitals, while
  // another file gives nothing. Native gets AddIn.NAME.<extension>, and creating an object
  // registers nothing.
  EXPECT_EQ(types(guide::TCallKind::Connect, "AddIn.Pelarcom"), "AddIn.PelarcomExtension");
  EXPECT_EQ(types(guide::TCallKind::Connect, "AddIn.DIDIZ1I1Z"), "AddIn.DIDIZ1I1Z");
  EXPECT_EQ(types(guide::TCallKind::Connect, "AddIn.Other"), "");
  EXPECT_EQ(types(guide::TCallKind::Load, "PELARCOM.DLL"), "AddIn.PelarcomExtension AddIn.DIDIZ1I1Z");
  EXPECT_EQ(types(guide::TCallKind::Load, "other.dll"), "");
  EXPECT_EQ(types(guide::TCallKind::Native, "Касса"), "AddIn.Касса.PelarcomExtension");
  EXPECT_EQ(types(guide::TCallKind::Object, "AddIn.Pelarcom"), "");
}

// Steps are read one per line. The comment line is dropped and the array is kept as a step without
// a call, so the indexes below are those of the six remaining steps.
TEST(GuideScripts, ReadsStepsAndRefusesWhatIsNotAStep) {
  std::vector<guide::TScriptStep> steps;
  std::string error;
  ASSERT_TRUE(guide::ParseScript("# comment\nobject AddIn.PelarcomExtension\nset ПутьБазыФР = $TABLES\n"
                                 "func ПолучитьВремяККМ(>Г, >М, >Д, _, _, _) = 1\nget НомерЧека = *\n"
                                 "array П = (1, 9600, \"0\", true, 2.5)\nproc ОсвободитьПорт()\n",
                                 steps, error))
      << error;
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(guide::Describe(steps[1].Call), "set ПутьБазыФР");
  // $TABLES is read as a variable reference and kept as a Var argument, not resolved here.
  EXPECT_EQ(steps[1].Args[0].kind, guide::TArg::Var);
  EXPECT_EQ(steps[2].Call.Args, 6);
  // >Г keeps an output in Г, and _ passes an empty value. Both still count as parameters, so Args
  // is 6.
  EXPECT_EQ(steps[2].Args[0].kind, guide::TArg::Out);
  EXPECT_EQ(steps[2].Args[3].kind, guide::TArg::Empty);
  EXPECT_EQ(steps[2].Expected.i, 1);
  EXPECT_EQ(steps[3].Expected.kind, guide::TArg::Any);
  EXPECT_TRUE(steps[4].IsArray);
  EXPECT_EQ(steps[4].Args.size(), 5u);
  EXPECT_EQ(steps[5].Call.Object, "AddIn.PelarcomExtension");
  // Six steps make five calls: the array step is excluded.
  EXPECT_EQ(guide::CallsOf(steps).size(), 5u);  // the array is no call

  // The loading steps and the save of a table.
  ASSERT_TRUE(guide::ParseScript("connect AddIn.Pelarcom = true\nload pelarcom.dll = 1\n"
                                 "native Касса as AddIn.Pelarcom = true\nsave Check.dbf to $CLIENT\n",
                                 steps, error))
      << error;
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(guide::Describe(steps[0].Call), "connect AddIn.Pelarcom");
  EXPECT_EQ(steps[0].Expected.kind, guide::TArg::Bool);
  EXPECT_EQ(guide::Describe(steps[1].Call), "load pelarcom.dll");
  EXPECT_EQ(guide::Describe(steps[2].Call), "native Касса");
  EXPECT_EQ(steps[2].StandIn, "AddIn.Pelarcom");
  EXPECT_EQ(guide::Describe(steps[3].Call), "save Check.dbf");
  EXPECT_EQ(steps[3].Args[0].text, "CLIENT");

  // Each line is refused for a different reason. There are unknown words and missing values or
  // parentheses. There is an expected value on a proc and a bare ">". There are malformed text and
  // a malformed number, and an array without parentheses. A type without the "AddIn." prefix is
  // refused, and so are a native without "as", a save without "to" and a load without a file.
  const char* bad[] = {"frobnicate X",      "set Скидка",          "proc X() = 1",       "func X",
                       "object Pelarcom",   "func X(>)",           "get X = \"a\"b\"",   "array A = 1, 2",
                       "set X = 12abc",     "connect Pelarcom",    "native Касса",       "save Check.dbf",
                       "load"};
  // `steps` and `error` are reused; only the refusal is checked here, not the message.
  for (const char* line : bad) EXPECT_FALSE(guide::ParseScript(line, steps, error)) << line;
  // "using" goes on with an object made before: no call, but the steps after it are its.
  ASSERT_TRUE(guide::ParseScript("using AddIn.DIDIZ1I1Z\nfunc Отключить($Ид) = true\n", steps, error)) << error;
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].Call.Object, "AddIn.DIDIZ1I1Z");
  // "using" needs a full AddIn. type just as object does.
  EXPECT_FALSE(guide::ParseScript("using Pelarcom", steps, error));
  EXPECT_FALSE(guide::ParseScript("\n\nset X", steps, error));
  EXPECT_EQ(error.rfind("line 3:", 0), 0u) << error;
}

// The header and separator rows are not returned, and the line after the blank one ends the table.
// The row with "x" as its number is still returned, with Number -1. The first data row is the
// fourth line of the text: marker, header, separator, row.
TEST(GuideTables, ReadsNameRowsAndMarksTheUnreadable) {
  const std::string md =
      "<!-- names: AddIn.Pelarcom methods -->\n"
      "| № | En | Ru | P | R | text |\n|---|---|---|---|---|---|\n"
      "| 4 | `PrnCheck` | `ПечатьЧека` | 1 | да | чек |\n"
      "| 3 | `FreePort` | `ОсвободитьПорт` | 0 | нет | порт |\n"
      "| x | `Bad` | `Плохо` | 0 | нет | |\n"
      "\ntext | not a row\n";
  const std::vector<guide::TNameRow> rows = guide::ExtractNameTables(md, "a.md");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Number, 4);
  EXPECT_EQ(rows[0].Russian, "ПечатьЧека");
  EXPECT_EQ(rows[0].Params, 1);
  EXPECT_TRUE(rows[0].Returns);
  EXPECT_FALSE(rows[1].Returns);
  EXPECT_EQ(rows[2].Number, -1);
  EXPECT_EQ(rows[0].Line, 4);
}

// ---- the guide itself ----

using guide::ReadText;

// Lists the names in `folder` that end with `suffix` and are longer than it, so a file named just
// ".md" is left out. The names are sorted because readdir's order is unspecified. A folder that
// cannot be opened gives an empty list.
std::vector<std::string> Files(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(n);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// ZTV_SOURCE_DIR must be defined by the build as the source root, so the tests read the guide and
// scripts in place.
const std::string kDocs = std::string(ZTV_SOURCE_DIR) + "/docs";
const std::string kScripts = std::string(ZTV_SOURCE_DIR) + "/tests/guide/scripts";

// Each example must name a twin, parse, and have a readable, non-empty script that parses. The two
// call lists are then compared position by position up to the longer length, so a script one call
// short or long fails at that position. After that, every script in the folder must be some
// example's twin.
TEST(Guide, EveryExampleMakesTheCallsOfItsTwinScriptInOrder) {
  std::set<std::string> used;
  int examples = 0;
  for (const std::string& file : Files(kDocs, ".md")) {
    for (const guide::TExample& e : guide::ExtractExamples(ReadText(kDocs + "/" + file), file)) {
      ++examples;
      const std::string where = file + ":" + std::to_string(e.Line);
      ASSERT_FALSE(e.Twin.empty()) << where << ": a 1C example without <!-- hostsim: NAME --> before it";
      std::vector<TCall> calls;
      std::string error;
      ASSERT_TRUE(guide::ParseCalls(e.Code, calls, error)) << where << ": " << error;
      std::vector<guide::TScriptStep> steps;
      const std::string script = ReadText(kScripts + "/" + e.Twin + ".txt");
      ASSERT_FALSE(script.empty()) << where << ": no script " << e.Twin << ".txt";
      ASSERT_TRUE(guide::ParseScript(script, steps, error)) << e.Twin << ": " << error;
      const std::vector<TCall> scripted = guide::CallsOf(steps);
      for (std::size_t i = 0; i < std::max(calls.size(), scripted.size()); ++i) {
        // "(none)" is the reason shown when one side has run out of calls and SameCall is never
        // reached.
        std::string why = "(none)";
        // The bounds are tested first, so SameCall only runs when both lists have a call at i.
        ASSERT_TRUE(i < calls.size() && i < scripted.size() && guide::SameCall(calls[i], scripted[i], why))
            << where << " and " << e.Twin << ".txt differ at call " << i + 1
            << (i < calls.size() ? " (line " + std::to_string(calls[i].Line) + ")" : "") << ": " << why;
      }
      used.insert(e.Twin + ".txt");
    }
  }
  EXPECT_GT(examples, 0);
  // `used` holds "NAME.txt", the form Files() returns, so the two can be compared directly.
  for (const std::string& s : Files(kScripts, ".txt")) EXPECT_TRUE(used.count(s)) << s << " is no example's twin";
}

// A chapter is read on its own: an object is created only by a type that a loading call earlier in
// the chapter registers, as 1C registers it, and every call goes to such an object.
TEST(Guide, EveryObjectIsCreatedByATypeItsChapterRegistered) {
  // `types` starts empty for each file and accumulates over that file's examples in order, so a
  // type registered in one chapter does not count in another.
  int created = 0;
  for (const std::string& file : Files(kDocs, ".md")) {
    std::set<std::string> types;
    for (const guide::TExample& e : guide::ExtractExamples(ReadText(kDocs + "/" + file), file)) {
      std::vector<TCall> calls;
      std::string error;
      ASSERT_TRUE(guide::ParseCalls(e.Code, calls, error)) << file << ":" << e.Line << ": " << error;
      for (const TCall& c : calls) {
        const std::string where = file + ":" + std::to_string(e.Line + c.Line) + ": ";
        // Registration happens before the checks, so a loading call registers its types before the
        // calls that follow it.
        for (const std::string& t : guide::RegisterTypes(c)) types.insert(t);
        if (c.Kind == TCallKind::Object) {
          ++created;
          EXPECT_TRUE(types.count(c.Name)) << where << "Тип не определен (" << c.Name << ")";
        } else if (!c.Object.empty()) {
          EXPECT_TRUE(types.count(c.Object)) << where << guide::Describe(c) << " on " << c.Object
                                             << ", a type no loading call of the chapter registered before";
        }
      }
    }
  }
  EXPECT_GT(created, 0);
}

// ExtractNameTables returns an unreadable row with Number -1, so a negative number here points at
// the bad row's line. At least one row must be read at all.
TEST(Guide, NameTablesAreReadable) {
  int rows = 0;
  for (const std::string& file : Files(kDocs, ".md"))
    for (const guide::TNameRow& r : guide::ExtractNameTables(ReadText(kDocs + "/" + file), file)) {
      ++rows;
      EXPECT_GE(r.Number, 0) << file << ":" << r.Line;
    }
  EXPECT_GT(rows, 0);
}

// The text cells of the error table after "<!-- errors: NAME -->", by code.
std::map<int, std::string> ErrorRows(const std::string& md, const std::string& name) {
  std::map<int, std::string> out;
  for (const auto& [code, line] : guide::ErrorTableRows(md, name)) {
    const std::size_t a = line.find('|', 1), b = line.find('|', a + 1);
    std::string text = line.substr(a + 1, b - a - 1);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    out[code] = text;
  }
  return out;
}

TEST(Guide, TheErrorTableQuotesEveryDriverMessage) {
  // The driver table must have exactly err::Count rows and one row for each code from 0 to Count −
  // 1. Each row holds that code's message, converted from Windows-1251 to UTF-8.
  const std::map<int, std::string> rows = ErrorRows(ReadText(kDocs + "/errors.md"), "driver");
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(err::Count));
  for (int code = 0; code < err::Count; ++code) {
    std::string text = cp::Win1251ToUtf8(ErrorMessage(code));
    // Only the first "\r\n" is joined.
    const std::size_t br = text.find("\r\n");
    if (br != std::string::npos) text.replace(br, 2, " ");  // one table cell holds both lines
    ASSERT_TRUE(rows.count(code)) << code;
    EXPECT_EQ(rows.at(code), text) << "code " << code;
  }
}

TEST(Guide, TheFiscalErrorTableQuotesTheObjectsTexts) {
  // Only rows from fiscal::code::First up are compared, skipping ReceiptFailed, and each is
  // compared with the table's Windows-1251 text in UTF-8.
  const std::map<int, std::string> rows = ErrorRows(ReadText(kDocs + "/errors.md"), "fiscal");
  const fiscal::TFiscalErrorTable table;
  int quoted = 0;
  for (const auto& row : rows) {
    // 38 and 99 carry the driver's or the encoder's text, 331 the register's: no fixed text.
    if (row.first < fiscal::code::First || row.first == fiscal::code::ReceiptFailed) continue;
    EXPECT_EQ(row.second, cp::Win1251ToUtf8(table.Text(row.first))) << "code " << row.first;
    ++quoted;
  }
  // The floor keeps the test from passing on a table that lost its rows or a marker that matched
  // nothing.
  EXPECT_GE(quoted, 20);
}

}  // namespace
