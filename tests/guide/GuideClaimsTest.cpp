// What the guide says of the library's behaviour, held to a run of the library. A statement of the
// guide that quotes a code, a count or a behaviour carries a marker "<!-- claim: NAME -->" at the
// end of its line (or alone on the line before it, for a heading); each NAME below runs the
// objects against the in-process register and reads the statement. A behaviour that changes
// fails here, and so does a marker that is lost or that no check knows.
#include "tests/guide/GuideExamples.h"
#include "addin/tests/DeviceFixture.h"
#include "driver/DeviceErrors.h"
#include "fiscal/DeviceParams.h"
#include "fiscal/FiscalErrors.h"
#include "fiscal/tests/FiscalFixture.h"
#include "platform/CodePage.h"
#include "receipt/CashRegister.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
const std::string kRoot = ZTV_SOURCE_DIR;

using guide::ReadText;

std::vector<std::string> Chapters() {
  std::vector<std::string> out;
  for (const auto& e : stdfs::directory_iterator(kRoot + "/docs"))
    if (e.path().extension() == ".md") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

struct TStatement {
  std::string Where;  // file:line
  std::string Text;   // UTF-8, the marker taken out
};

// Every marked statement of the guide, by claim name.
std::map<std::string, std::vector<TStatement>> Statements() {
  std::map<std::string, std::vector<TStatement>> out;
  const std::regex marker("<!-- claim: ([^ ]+) -->");
  for (const std::string& file : Chapters()) {
    std::vector<std::string> lines;
    std::istringstream in(ReadText(kRoot + "/docs/" + file));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::smatch m;
      if (!std::regex_search(lines[i], m, marker)) continue;
      std::string text = std::regex_replace(lines[i], marker, "");
      std::size_t at = i;
      while (text.find_first_not_of(" \t") == std::string::npos && at + 1 < lines.size()) text = lines[++at];
      out[m[1]].push_back({file + ":" + std::to_string(at + 1), text});
    }
  }
  return out;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// "100, 103–106": the codes in order, runs of three and more as ranges.
std::string CodeList(const std::set<int>& codes) {
  std::vector<int> v(codes.begin(), codes.end());
  std::string out;
  for (std::size_t i = 0; i < v.size();) {
    std::size_t j = i;
    while (j + 1 < v.size() && v[j + 1] == v[j] + 1) ++j;
    out += (out.empty() ? "" : ", ") + std::to_string(v[i]);
    if (j >= i + 2) {
      out += "–" + std::to_string(v[j]);
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

// The rows "| code | text | when | ..." of the error table after "<!-- errors: NAME -->": code -> row.
std::map<int, std::string> ErrorRows(const std::string& name) {
  return guide::ErrorTableRows(ReadText(kRoot + "/docs/errors.md"), name);
}

// ---- the receipt-online object ----

struct GuideClaimsPelarcom : PelarcomDevice {
  std::string tables = dir.Path() + "/tables";
  GuideClaimsPelarcom() {
    stdfs::create_directories(tables);
    SetSetting(settings::PathToDBF, tables);
  }
  void Table(const char* name) { stdfs::copy_file(kRoot + "/examples/" + name, tables + "/" + name); }
  // A print method and the code it leaves (0 for success).
  int Print(int method, int discount = 0) {
    EXPECT_EQ(obj.SetPropVal(pelarcom::propDiscount, TValue::Int(discount)), 0);
    TValueParams params({TValue::Double(1000)});
    TValue r;
    EXPECT_EQ(obj.CallAsFunc(method, r, params), 0);
    return r == TValue::Int(1) ? 0 : LastError();
  }
  bool PortOpen() { return obj.Driver()->Connected; }
};

// The object's own codes are those its print methods give before a receipt begins, and they leave
// the port as it was.
TEST_F(GuideClaimsPelarcom, OwnCodesAreFoundBeforeTheReceiptAndKeepThePort) {
  using namespace pelarcom;
  std::set<int> own;
  // Before the port is taken: the register's settings are not known, so a discount is refused too.
  own.insert(Print(mPrnCheck, 150));  // discount out of range
  own.insert(Print(mPrnCheck, 5));    // discounts not enabled
  ASSERT_EQ(Call(mTakePort), TValue::Int(1));
  std::set<int> kept;
  auto run = [&](int method) {
    const int code = Print(method);
    own.insert(code);
    EXPECT_TRUE(PortOpen()) << "code " << code;
    if (PortOpen()) kept.insert(code);
  };
  run(mPrnCheck);  // no Check.dbf
  run(mPrnP);      // no CheckZG.dbf
  Table("CheckZG.dbf");
  run(mPrnP);  // no CheckKN.dbf
  EXPECT_EQ(Print(mPrnCheck, 150), 103);
  EXPECT_TRUE(PortOpen());
  kept.insert(103);
  // And the tables once there print, on the same port.
  Table("Check.dbf");
  Table("CheckKN.dbf");
  EXPECT_EQ(Print(mPrnCheck), 0);
  own.erase(0);
  ASSERT_EQ(own, (std::set<int>{100, 103, 104, 105, 106}));
  const std::string list = CodeList(own);

  auto statements = Statements();
  ASSERT_FALSE(statements["pelarcom-codes"].empty());
  for (const TStatement& s : statements["pelarcom-codes"]) EXPECT_TRUE(Contains(s.Text, list)) << s.Where << ": " << list;
  std::set<int> table;
  for (const auto& row : ErrorRows("pelarcom"))
    if (row.first >= 100) table.insert(row.first);
  EXPECT_EQ(table, own) << "the error table of the receipt-online object";
  ASSERT_FALSE(statements["pelarcom-port-kept"].empty());
  for (const TStatement& s : statements["pelarcom-port-kept"])
    EXPECT_TRUE(Contains(s.Text, list) && Contains(s.Text, "порт остаётся выделенным")) << s.Where;
}

// Trace=0 silences the receipt-online object only.
TEST_F(GuideClaimsPelarcom, TraceSwitchIsTheReceiptOnlineObjectsOnly) {
  SetSetting(settings::Trace, "0");
  ASSERT_EQ(obj.Init(&host), 0);
  EXPECT_FALSE(ctx.TraceEnabled);
  fiscaltest::TFiscalFixture fiscal;  // its own data folder with the same setting
  fiscal.ctx.TraceEnabled = false;
  std::ofstream(fiscal.dir.Path() + "/Roaming/Norvel/pelarcom/Pelarcom.ini") << cp::Utf8ToWin1251("[Общие]\r\nTrace=0\r\n");
  ASSERT_EQ(fiscal.obj.Init(&fiscal.host), 0);
  EXPECT_TRUE(fiscal.ctx.TraceEnabled);
  const auto statements = Statements();
  ASSERT_TRUE(statements.count("trace-fiscal"));
  for (const TStatement& s : statements.at("trace-fiscal"))
    EXPECT_TRUE(Contains(s.Text, "«Чековый online»") && Contains(s.Text, "фискального регистратора") &&
                Contains(s.Text, "пишет журнал всегда"))
        << s.Where;
}

// ---- the fiscal-register object ----

using fiscaltest::TOpenedFixture;

// Which methods take the device identifier: those that answer an unknown one with 314.
TEST(GuideClaimsFiscal, DeviceIdentifierIsParameterZeroOfTheMethodsThatAsk) {
  TOpenedFixture f;
  ASSERT_FALSE(f.id.empty());
  std::vector<std::string> take, others;
  for (int m = 0; m < fiscal::kMethodCount; ++m) {
    std::vector<TValue> params(static_cast<std::size_t>(fiscal::kMethodTable[m].ParamCount));
    if (!params.empty()) params[0] = TValue::Text(u"{00000000-0000-0000-0000-000000000000}");
    f.Call(m, params);
    const std::string russian = cp::Utf16ToUtf8(NameForAlias(fiscal::kMethodTable[m].Names, 1));
    (f.LastError() == fiscal::code::BadDeviceId ? take : others).push_back(russian);
  }
  ASSERT_EQ(others.size(), 4u);
  const auto statements = Statements();
  ASSERT_TRUE(statements.count("fiscal-device-id"));
  for (const TStatement& s : statements.at("fiscal-device-id")) {
    for (const std::string& n : others) EXPECT_TRUE(Contains(s.Text, "`" + n + "`")) << s.Where << " names " << n;
    for (const std::string& n : take) EXPECT_FALSE(Contains(s.Text, "`" + n + "`")) << s.Where << " excepts " << n;
  }
}

TEST(GuideClaimsFiscal, DeviceTestLeavesAnOpenedDevicesPortOpen) {
  {
    TOpenedFixture f;
    TValueParams params({TValue::Object(fiscaltest::ListOf(fiscaltest::ValidElements())), TValue()});
    EXPECT_EQ(f.Call(fiscal::mDeviceTest, params), TValue::Bool(true));
    EXPECT_TRUE(f.obj.Driver()->Connected);
    ASSERT_TRUE(f.OpenCheck());
    ASSERT_TRUE(f.Line(u"Хлеб", 1, 10, 10));
    EXPECT_TRUE(f.CloseCheck(10)) << f.LastErrorText();
  }
  {
    fiscaltest::TFiscalFixture f;
    TValueParams params({TValue::Object(fiscaltest::ListOf(fiscaltest::ValidElements())), TValue()});
    EXPECT_EQ(f.Call(fiscal::mDeviceTest, params), TValue::Bool(true));
    EXPECT_FALSE(f.obj.Driver()->Connected);
  }
  const auto statements = Statements();
  ASSERT_TRUE(statements.count("fiscal-device-test-port"));
  for (const TStatement& s : statements.at("fiscal-device-test-port"))
    EXPECT_TRUE(Contains(s.Text, "оставляет порт открытым") && Contains(s.Text, "порт после проверки закрыт")) << s.Where;
}

TEST(GuideClaimsFiscal, TheParameterListNeedsItsFirstElementsOnly) {
  const int required = fiscal::element::Required;
  std::vector<TValue> elements = fiscaltest::ValidElements();
  elements.resize(static_cast<std::size_t>(required));  // no КПП
  {
    fiscaltest::TFiscalFixture f;
    EXPECT_FALSE(f.Open(fiscaltest::ListOf(elements)).empty()) << f.LastErrorText();
  }
  {
    fiscaltest::TFiscalFixture f;
    elements.pop_back();
    EXPECT_TRUE(f.Open(fiscaltest::ListOf(elements)).empty());
    EXPECT_EQ(f.LastError(), fiscal::code::TooFewParams);
  }
  const auto statements = Statements();
  ASSERT_TRUE(statements.count("fiscal-min-params"));
  for (const TStatement& s : statements.at("fiscal-min-params"))
    EXPECT_TRUE(Contains(s.Text, "не меньше " + std::to_string(required) + " элементов") &&
                Contains(s.Text, std::to_string(fiscal::code::TooFewParams)))
        << s.Where;
}

// A code a run gives is described in its table's row as coming from the method that gave it, and
// never as one that does not occur.
TEST(GuideClaimsFiscal, CodesTheObjectGivesAreDescribedWhereTheyOccur) {
  struct TRun {
    int code;
    const char* table;
    int method;
    const char* also;  // a word the row's "when" must hold ("" for none)
    std::function<void(TOpenedFixture&)> run;
  };
  const TRun runs[] = {
      {err::BadCash, "driver", fiscal::mCloseCheck, "",
       [](TOpenedFixture& f) {
         ASSERT_TRUE(f.OpenCheck());
         ASSERT_TRUE(f.Line(u"Хлеб", 1, 10, 10));
         EXPECT_FALSE(f.CloseCheck(1e12));
       }},
      {fiscal::code::NoNonCashReturn, "fiscal", fiscal::mCloseCheck, "возврат",
       [](TOpenedFixture& f) {
         ASSERT_TRUE(f.OpenCheck(true, true));
         ASSERT_TRUE(f.Line(u"Хлеб", 1, 10, 10));
         EXPECT_FALSE(f.CloseCheck(0, 10));
       }},
      {fiscal::code::ConnectFailed, "fiscal", fiscal::mOpen, "",
       [](TOpenedFixture& f) { EXPECT_EQ(f.Call(fiscal::mOpen, {TValue::Text(u"COM1"), TValue()}), TValue::Bool(false)); }},
      {fiscal::code::NotSupported, "fiscal", fiscal::mOpenMoneyBox, "",
       [](TOpenedFixture& f) { EXPECT_EQ(f.Call(fiscal::mOpenMoneyBox, {f.Id()}), TValue::Bool(false)); }},
  };
  for (const TRun& r : runs) {
    TOpenedFixture f;
    r.run(f);
    EXPECT_EQ(f.LastError(), r.code);
    const auto rows = ErrorRows(r.table);
    ASSERT_TRUE(rows.count(r.code)) << r.code;
    const std::string& row = rows.at(r.code);
    const std::string method = cp::Utf16ToUtf8(NameForAlias(fiscal::kMethodTable[r.method].Names, 1));
    EXPECT_FALSE(Contains(row, "не возникает")) << row;
    EXPECT_TRUE(Contains(row, "`" + method + "`")) << row << " (from " << method << ")";
    EXPECT_TRUE(Contains(row, r.also)) << row;
  }
}

// ---- the guide around the library ----

// The bundle's one top folder, as the release script names it, is in the install paths.
TEST(GuideClaims, InstallPathsBeginWithTheBundlesFolder) {
  const std::string script = ReadText(kRoot + "/scripts/release.sh");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(script, m, std::regex("\nname=([^\n]*)\\$version\n"))) << "release.sh names its folder";
  ASSERT_TRUE(std::regex_search(script, std::regex("cmake -E tar cf \"\\$zip\" --format=zip \"\\$name\"")))
      << "release.sh packs the folder itself";
  const std::string folder = m[1].str() + "ВЕРСИЯ";
  const auto statements = Statements();
  ASSERT_TRUE(statements.count("bundle-top-folder"));
  for (const TStatement& s : statements.at("bundle-top-folder")) EXPECT_TRUE(Contains(s.Text, "`" + folder + "`")) << s.Where;
  // Every file row of the bundle's table starts in that folder.
  std::istringstream in(ReadText(kRoot + "/docs/install.md"));
  int rows = 0;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("| `", 0) == 0 && (Contains(line, ".dll`") || Contains(line, ".cmd`") || Contains(line, "SHA256SUMS`"))) {
      ++rows;
      EXPECT_EQ(line.rfind("| `" + folder + "\\", 0), 0u) << line;
    }
  EXPECT_GE(rows, 5);
}

// The README names every chapter of the guide.
TEST(GuideClaims, ReadmeLinksEveryChapter) {
  const std::string readme = ReadText(kRoot + "/README.md");
  for (const std::string& file : Chapters()) {
    if (file == "README.md") continue;
    EXPECT_TRUE(Contains(readme, "(docs/" + file + ")")) << file;
  }
}

// Every marker names a check of this file, so none is left behind unchecked.
TEST(GuideClaims, EveryMarkerHasItsCheck) {
  const std::set<std::string> known = {"pelarcom-codes",    "pelarcom-port-kept", "trace-fiscal",
                                       "fiscal-device-id",  "fiscal-device-test-port", "fiscal-min-params",
                                       "bundle-top-folder"};
  for (const auto& s : Statements()) EXPECT_TRUE(known.count(s.first)) << s.first << " at " << s.second.front().Where;
}

}  // namespace
