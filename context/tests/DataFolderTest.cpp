/*
 * These tests check the data-folder setup against a lookup that hands back a folder under the
 * fixture's own directory, so nothing touches the real user profile. The preparation is checked
 * for the folders it creates, the settings object it creates and keeps, the trace switch it reads,
 * and the message it raises for each shell failure code. The port-number parser is tested on its
 * own.
 */
#include "context/DataFolder.h"
#include "testsupport/TraceFixture.h"
#include "platform/ShellFolders.h"

#include <gtest/gtest.h>

namespace {

struct DataFolderTest : ::testing::Test {
  TTraceFixture f;
  std::string appData = f.dir.Path() + "/AppData/Roaming";
  std::string pathDBF;
  // The trace is switched off and the trace folder cleared first, so the test shows that the
  // preparation itself turns the trace on and sets the folder.
  DataFolderTest() {
    f.ctx.TraceEnabled = false;
    f.ctx.TraceFolder.clear();
    // The lambda captures this and reads appData at each call, so a test that changes appData
    // redirects the next preparation.
    f.ctx.AppDataLookup = [this](void*, std::string& folder) {
      folder = appData;
      return kShellOk;
    };
  }
};

// The settings object is created but nothing is written, so the ini file does not exist yet, and
// the absent Trace key reads as on.
TEST_F(DataFolderTest, FirstPreparationCreatesFoldersButNotTheFile) {
  PrepareDataFolder(f.ctx, nullptr, pathDBF);
  const std::string data = appData + "/Norvel/pelarcom";
  EXPECT_EQ(f.ctx.DataFolder, data);
  EXPECT_EQ(pathDBF, data);
  EXPECT_TRUE(fs::DirectoryExists(data + "/TraceLog"));
  EXPECT_EQ(f.ctx.TraceFolder, data + "/TraceLog/");
  EXPECT_TRUE(f.ctx.TraceEnabled);
  ASSERT_TRUE(f.ctx.Settings);
  EXPECT_EQ(f.ctx.Settings->FileName(), data + "/Pelarcom.ini");
  EXPECT_FALSE(fs::FileExists(data + "/Pelarcom.ini"));
}

// Each case rewrites the settings file and prepares again. So the switch is read again on every
// preparation, although the settings object made by the first one is kept.
TEST_F(DataFolderTest, TraceSwitchIsReadAtEveryPreparation) {
  struct Case {
    const char* value;  // nullptr: key absent
    bool on;
  } cases[] = {{"0", false}, {"5", true}, {nullptr, true}, {"abc", true}, {"1", true}, {" 0 ", false}};
  PrepareDataFolder(f.ctx, nullptr, pathDBF);
  for (const auto& c : cases) {
    fs::ReplaceFileContents(f.ctx.Settings->FileName(),
                            "[" + settings::Section() + "]\r\n" + (c.value ? std::string("Trace=") + c.value : "") + "\r\n");
    PrepareDataFolder(f.ctx, nullptr, pathDBF);
    EXPECT_EQ(f.ctx.TraceEnabled, c.on) << (c.value ? c.value : "(absent)");
  }
}

// After the lookup moves to another folder, pathDBF follows the new folder. The settings object
// keeps its first instance and file name.
TEST_F(DataFolderTest, SettingsObjectIsKeptByLaterPreparations) {
  PrepareDataFolder(f.ctx, nullptr, pathDBF);
  const TIniFile* first = f.ctx.Settings.get();
  appData = f.dir.Path() + "/Other";
  PrepareDataFolder(f.ctx, nullptr, pathDBF);
  EXPECT_EQ(f.ctx.Settings.get(), first);
  EXPECT_EQ(pathDBF, appData + "/Norvel/pelarcom");
}

// FindDataFolder throws before the settings object is made, so Settings stays null. For the
// no-mapping code the folder is appended to the message just as the lookup left it.
TEST_F(DataFolderTest, ShellFailuresRaiseTheirTexts) {
  struct Case {
    std::int32_t rc;
    const char* message;
  } cases[] = {
      {kShellFail, "The CSIDL in nFolder is valid, but the folder does not exist. Note that the failure code is "
                   "different for the ANSI and Unicode versions of this function."},
      {kShellFalse, "The CSIDL in nFolder is valid, but the folder does not exist. Note that the failure code is "
                    "different for the ANSI and Unicode versions of this function."},
      {kShellInvalidArg, "The CSIDL in nFolder is not valid."},
      {kShellNoMapping, "No mapping for the Unicode character exists in the target multi-byte code page: "
                        "/home/?\?/.config"},
  };
  for (const auto& c : cases) {
    f.ctx.AppDataLookup = [&](void*, std::string& folder) {
      // The ?\? escape keeps the two question marks from being read as a trigraph.
      folder = "/home/?\?/.config";  // as the lookup leaves a name it could not convert
      return c.rc;
    };
    try {
      PrepareDataFolder(f.ctx, nullptr, pathDBF);
      ADD_FAILURE() << "no exception for " << c.rc;
    } catch (const EDataFolderError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_FALSE(f.ctx.Settings);
  }
}

// Only the 4th and 5th characters are read: "COM123" gives 12. A non-digit or a text shorter than
// four characters gives 1, but "COM0" gives 0, so a zero is not replaced by the default.
TEST(PortNumber, FromText) {
  struct Case {
    const char* text;
    int port;
  } cases[] = {{"COM1", 1}, {"COM3", 3}, {"COM12", 12}, {"COM123", 12}, {"COM", 1}, {"COMX", 1}, {"", 1}, {"COM0", 0}};
  for (const auto& c : cases) EXPECT_EQ(PortNumberFromText(c.text), c.port) << c.text;
}

}  // namespace
