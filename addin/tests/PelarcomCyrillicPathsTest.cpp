// Folders with Cyrillic names on Linux, where their names on disk are UTF-8 and the library's are
// Windows-1251: the receipt tables 1C names, the data folder under the user's home, and names
// Windows-1251 cannot hold.
#include "addin/tests/DeviceFixture.h"
#include "addin/tests/ReceiptTables.h"
#include "dbf/tests/TestTable.h"
#include "hostapi/AddInValue.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using namespace pelarcom;
using dbftest::TTable;
namespace stdfs = std::filesystem;

using namespace receipttables;

// The user's configuration folder for one test, as the desktop sets it; the old value comes back.
class TConfigHome {
 public:
  explicit TConfigHome(const std::string& utf8) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
    setenv("XDG_CONFIG_HOME", utf8.c_str(), 1);
  }
  ~TConfigHome() {
    if (old_) setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  TConfigHome(const TConfigHome&) = delete;
  TConfigHome& operator=(const TConfigHome&) = delete;

 private:
  std::optional<std::string> old_;
};

struct TFaults : IFaultReport {
  std::vector<std::string> texts;
  void ReportFault(const std::string& text) override { texts.push_back(text); }
};

TEST_F(PelarcomDevice, ReceiptTablesInACyrillicFolderNamedByTheHost) {
  const std::string folderUtf8 = dir.Path() + "/кассир/чеки/";
  stdfs::create_directories(folderUtf8);
  dbftest::WriteFile(folderUtf8 + "Check.dbf", Body().Add({Dos("Молоко"), "45.90", "1", "2"}).Bytes());
  dbftest::WriteFile(folderUtf8 + "CheckZG.dbf", Lines().Add({Dos("МАГАЗИН")}).Bytes());
  dbftest::WriteFile(folderUtf8 + "CheckKN.dbf", Lines().Add({Dos("СПАСИБО")}).Bytes());

  // 1C passes the folder as UTF-16.
  const std::u16string folder = cp::Utf8ToUtf16(folderUtf8);
  ASSERT_EQ(obj.SetPropVal(propPathDBF, TValue::Text(folder)), 0);
  EXPECT_EQ(Prop(propPathDBF), TValue::Text(folder));
  EXPECT_NE(Ini().find("PathToDBF=" + A(folderUtf8)), std::string::npos);  // the settings file is Windows-1251

  ASSERT_EQ(Call(mTakePort), TValue::Int(1));
  TValueParams cash({TValue::Double(100)});
  ASSERT_EQ(Call(mPrnCheck, cash), TValue::Int(1)) << cp::Utf16ToUtf8(LastErrorText());
  const auto tape = reg->Tape.Utf8Lines();
  for (const char* line : {"МАГАЗИН", "Молоко", "СПАСИБО"})
    EXPECT_NE(std::find(tape.begin(), tape.end(), line), tape.end()) << line << ::testing::PrintToString(tape);
}

TEST_F(PelarcomDevice, FolderNameWithCharactersOutsideWindows1251IsRefused) {
  ctx.TraceEnabled = true;
  const TValue before = Prop(propPathDBF);
  // As '?' it would name another folder, or one that may exist.
  for (const char16_t* name : {u"/home/日本/", u"/home/\U0001F600/", u"/home/кассир\u2028/"}) {
    EXPECT_EQ(obj.SetPropVal(propPathDBF, TValue::Text(name)), 1) << cp::Utf16ToUtf8(name);
    EXPECT_EQ(Prop(propPathDBF), before);
  }
  EXPECT_EQ(Ini().find("?"), std::string::npos);
  const auto lines = Texts();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       A("Значение PathDBF отклонено: путь содержит символы вне кодовой страницы 1251")),
            3);
}

// The data folder found the way the library finds it on Linux: from XDG_CONFIG_HOME.
struct PelarcomConfigHome : ::testing::Test, TPelarcomFixture {
  TFaults faults;
  PelarcomConfigHome() {
    ctx.AppDataLookup = nullptr;
    ctx.TraceEnabled = true;
    ctx.TraceFolder.clear();
    obj.SetFaultReport(&faults);
  }
};

TEST_F(PelarcomConfigHome, CyrillicHomeHoldsTheSettingsAndTheTrace) {
  const std::string configUtf8 = dir.Path() + "/кассир/.config";
  TConfigHome home(configUtf8);
  ASSERT_EQ(obj.Init(&host), 0) << (faults.texts.empty() ? "" : cp::Win1251ToUtf8(faults.texts[0]));

  const std::string dataUtf8 = configUtf8 + "/Norvel/pelarcom";
  EXPECT_EQ(ctx.DataFolder, A(dataUtf8));
  EXPECT_EQ(Prop(propPathDBF), TValue::Text(cp::Utf8ToUtf16(dataUtf8)));  // the default, as 1C reads it

  ASSERT_EQ(obj.SetPropVal(propLinesCount, TValue::Int(3)), 0);
  std::string ini;
  ASSERT_TRUE(fs::ReadWholeFile(A(dataUtf8 + "/Pelarcom.ini"), ini));
  EXPECT_TRUE(stdfs::is_regular_file(dataUtf8 + "/Pelarcom.ini"));
  EXPECT_NE(ini.find("LinesCount=3"), std::string::npos);

  EXPECT_TRUE(stdfs::is_regular_file(dataUtf8 + "/TraceLog/" + DayName())) << dataUtf8;
  const auto lines = Texts();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind(A("Создание объекта компоненты")), 0u);
  // Nothing went under the Windows-1251 bytes of the names.
  for (const auto& entry : stdfs::recursive_directory_iterator(dir.Path())) {
    std::string name;
    EXPECT_TRUE(fs::LibraryPath(entry.path().filename().string(), name)) << entry.path();
  }
}

TEST_F(PelarcomConfigHome, HomeWindows1251CannotNameStopsTheLoadWithTheReason) {
  TConfigHome home(dir.Path() + "/日本/.config");
  ctx.TraceFolder = dir.Path() + "/";  // where the failure's own trace line can go
  EXPECT_EQ(obj.Init(&host), 1);
  ASSERT_EQ(faults.texts.size(), 1u);
  EXPECT_NE(faults.texts[0].find("No mapping for the Unicode character exists in the target multi-byte code page: " +
                                 dir.Path() + "/?\?/.config"),
            std::string::npos)
      << cp::Win1251ToUtf8(faults.texts[0]);
  EXPECT_EQ(Texts(), std::vector<std::string>{faults.texts[0]});
  EXPECT_FALSE(stdfs::exists(dir.Path() + "/??"));  // no folder under the name it does not have
  EXPECT_FALSE(stdfs::exists(dir.Path() + "/日本"));
}

}  // namespace
