// The settings page's logic: what it reads and writes, the enabling rule, the folder choice and
// the connection test, on a settings file in a fresh folder and a register on the in-process line.
#include "proppage/PropPageModel.h"

#include "context/DataFolder.h"
#include "testsupport/TraceFixture.h"
#include "driver/DeviceErrors.h"
#include "driver/DriverContext.h"
#include "driver/ZTV100KClass.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/ShellFolders.h"
#include "testsupport/SwappableRegister.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// The window as the logic sees it: boxes and repaints are recorded, the folder dialog answers
// what the test says.
struct TFakeView : IPropPageView {
  // One recorded message box, with the label text as it stood when the box was shown.
  struct TBox {
    std::string text, caption;
    TMessageIcon icon;
    std::string labelAtThatTime;
  };
  // Must point at the page before any callback runs; the fixture constructor sets it.
  const TPropPageModel* page = nullptr;
  std::vector<TBox> boxes;
  std::vector<std::pair<std::string, TLabelColour>> repaints;
  bool browseConfirms = false;
  std::string browseAnswer;
  std::vector<std::string> browseStarts;

  // Takes the label state at the moment of the repaint, so the test can see what was painted
  // before the blocking test.
  void RepaintConnectLabel() override { repaints.emplace_back(page->ConnectText, page->ConnectColour); }
  void ShowMessage(const std::string& text, const std::string& caption, TMessageIcon icon) override {
    boxes.push_back({text, caption, icon, page->ConnectText});
  }
  // Records each starting folder; on a confirm it hands back browseAnswer, otherwise it leaves
  // `chosen` untouched.
  bool BrowseForFolder(const std::string& start, std::string& chosen) override {
    browseStarts.push_back(start);
    if (browseConfirms) chosen = browseAnswer;
    return browseConfirms;
  }
};

// One port on this machine, COM1, with the line behind it.
struct PropPage : ::testing::Test, TTraceFixtureOf<TDriverContext>, TSwappableRegister {
  // Declared before `page`, so the view exists when the page binds its reference to it.
  TFakeView view;
  TPropPageModel page{ctx, view};
  std::string dataFolder = dir.Path() + "/Roaming/Norvel/pelarcom";
  std::string iniPath = dataFolder + "/Pelarcom.ini";

  // Starts with one register profile on port 1, as in the first connection case.
  PropPage() : TSwappableRegister(ctx, clock, "100K-1001", 1) {
    view.page = &page;
    // Points the application-data lookup at the test's fresh folder, so the settings file lands
    // under dir.
    ctx.AppDataLookup = [this](void*, std::string& folder) {
      folder = dir.Path() + "/Roaming";
      return kShellOk;
    };
    std::string pathDBF;
    // Leaves ctx.Settings and the data folder as an add-in object's Init would, so most tests
    // start with a prepared file.
    PrepareDataFolder(ctx, nullptr, pathDBF);  // as the add-in object's Init leaves it
    ctx.TraceFolder = dir.Path() + "/";
  }
  // Drops any port still held before the register fixture is torn down.
  ~PropPage() override { ctx.Port.reset(); }

  // Writes the section header followed by `body`, replacing the whole file.
  void WriteIni(const std::string& body) {
    ASSERT_TRUE(fs::ReplaceFileContents(iniPath, "[" + settings::Section() + "]\r\n" + body));
  }
  std::string Ini() const {
    std::string text;
    fs::ReadWholeFile(iniPath, text);
    return text;
  }
};

// Covers both ends of the list, case folding, and names that differ only in length or padding.
TEST(PropPagePorts, ListItemsAndTheirLookUp) {
  EXPECT_EQ(TPropPageModel::PortName(0), "COM1");
  EXPECT_EQ(TPropPageModel::PortName(TPropPageModel::kPortCount - 1), "COM99");
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"COM1", 0},  {"com12", 11}, {"COM99", 98}, {"COM0", -1}, {"COM100", -1},
               {"COM01", -1}, {"", -1},      {"COM", -1},   {"LPT1", -1}, {"COM1 ", -1}};
  for (const auto& c : cases) EXPECT_EQ(TPropPageModel::PortIndexOf(c.name), c.index) << c.name;
}

// Each case rewrites or removes the file and sets Modified first, to show that Fill clears it.
// "IsEnabled=5" enables and "abc" does not; "COM0", "COM100" and an empty PortNumber give -1; an
// empty PathToDBF stays empty instead of falling back to the data folder.
TEST_F(PropPage, FillShowsTheSettingsAndAppliesTheEnablingRule) {
  struct Case {
    const char* body;  // nullptr: no settings file
    bool enabled;
    int port;
    const char* folder;  // nullptr: the data folder
  } cases[] = {
      {nullptr, false, 0, nullptr},
      {"IsEnabled=1\r\nPortNumber=COM2\r\nPathToDBF=C:\\Data\r\n", true, 1, "C:\\Data"},
      {"IsEnabled=0\r\nPortNumber=com7\r\n", false, 6, nullptr},
      {"IsEnabled=5\r\nPortNumber=COM99\r\n", true, 98, nullptr},
      {"IsEnabled=abc\r\nPortNumber=COM0\r\n", false, -1, nullptr},
      {"PortNumber=COM100\r\nPathToDBF=\r\n", false, -1, ""},
      {"PortNumber=\r\n", false, -1, nullptr},
  };
  for (const auto& c : cases) {
    if (c.body)
      WriteIni(c.body);
    else
      std::remove(iniPath.c_str());
    page.Modified = true;
    page.Fill();
    const std::string label = c.body ? c.body : "(no file)";
    EXPECT_EQ(page.Enabled, c.enabled) << label;
    EXPECT_EQ(page.SettingsEditable, !c.enabled) << label;
    EXPECT_EQ(page.PortIndex, c.port) << label;
    EXPECT_EQ(page.Folder, c.folder ? c.folder : dataFolder) << label;
    EXPECT_FALSE(page.Modified) << label;
  }
}

TEST_F(PropPage, WriteStoresAllThreeKeysThatFillReadsBack) {
  // An unrelated key, which Write must keep in place, with the new keys added after it.
  WriteIni("NetNum=3\r\n");
  page.Fill();
  page.Enabled = true;
  page.PortIndex = 11;
  page.Folder = "C:\\Typed";  // typed by hand: no separator is added
  page.Modified = true;
  ASSERT_TRUE(page.Write());
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_FALSE(page.Modified);
  EXPECT_FALSE(page.SettingsEditable);
  EXPECT_EQ(Ini(), "[" + settings::Section() + "]\r\nNetNum=3\r\nIsEnabled=1\r\nPortNumber=COM12\r\nPathToDBF=C:\\Typed\r\n");

  // A second model on the same context reads through the same file object, which shows the values
  // were stored.
  TFakeView otherView;
  TPropPageModel other(ctx, otherView);
  otherView.page = &other;
  other.Fill();
  EXPECT_TRUE(other.Enabled);
  EXPECT_EQ(other.PortIndex, 11);
  EXPECT_EQ(other.Folder, "C:\\Typed");

  // No port selected: the key is written empty, and reads back as no selection.
  page.Enabled = false;
  page.PortIndex = -1;
  ASSERT_TRUE(page.Write());
  EXPECT_TRUE(page.SettingsEditable);
  EXPECT_NE(Ini().find("\r\nPortNumber=\r\n"), std::string::npos);
  EXPECT_NE(Ini().find("\r\nIsEnabled=0\r\n"), std::string::npos);
  other.Fill();
  EXPECT_EQ(other.PortIndex, -1);
}

// The enabling rule runs only in Fill and Write; ticking the box alone does not lock the controls
// until the save.
TEST_F(PropPage, TickingTheBoxAloneLeavesTheControlsAsTheyWere) {
  WriteIni("IsEnabled=0\r\n");
  page.Fill();
  ASSERT_TRUE(page.SettingsEditable);
  page.Enabled = true;  // the user ticks the box
  EXPECT_TRUE(page.SettingsEditable);
  ASSERT_TRUE(page.Write());
  EXPECT_FALSE(page.SettingsEditable);
  page.Enabled = false;
  EXPECT_FALSE(page.SettingsEditable);
}

TEST_F(PropPage, FolderWithALineBreakIsRefusedAndTheFileLeftAsItWas) {
  WriteIni("IsEnabled=0\r\nPortNumber=COM1\r\nPathToDBF=C:\\Data\r\n");
  const std::string before = Ini();
  page.Fill();
  // CR with LF, a lone LF, and a NUL; the NUL string is built with an explicit length of 6 so the
  // byte after the NUL is kept.
  for (const std::string& folder : {std::string("C:\\Data\r\nIsEnabled=1"), std::string("C:\\a\nb"),
                                   std::string("C:\\a\0b", 6)}) {
    view.boxes.clear();
    page.Enabled = true;
    page.Folder = folder;
    page.Modified = true;
    EXPECT_FALSE(page.Write());
    EXPECT_EQ(Ini(), before);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].icon, TMessageIcon::Error);
    EXPECT_NE(view.boxes[0].text.find(A("перевод строки")), std::string::npos);
    EXPECT_TRUE(page.Modified);
  }
}

TEST_F(PropPage, SettingsFileThatCannotBeWrittenIsReported) {
  // A file object whose folder does not exist, so the first write fails and the message names the
  // file.
  ctx.Settings = std::make_unique<TIniFile>(dir.Path() + "/missing-folder/Pelarcom.ini");
  page.Fill();
  page.Modified = true;
  EXPECT_FALSE(page.Write());
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_NE(view.boxes[0].text.find("missing-folder"), std::string::npos);
  EXPECT_TRUE(page.Modified);
}

// A 2000-character path reads back whole. In the junk file, the key before the junk is read, the
// IsEnabled placed after it is not found, and what was read can be written and filled again.
TEST_F(PropPage, BadSettingsFileShowsWhatItCan) {
  const std::string longPath(2000, 'x');
  WriteIni("IsEnabled=1\r\nPathToDBF=C:\\" + longPath + "\r\n");
  page.Fill();
  EXPECT_EQ(page.Folder, "C:\\" + longPath);
  EXPECT_TRUE(page.Enabled);

  std::string binary = "[" + settings::Section() + "]\r\nPortNumber=COM3\r\n";
  for (int b = 0; b < 256; ++b) binary += static_cast<char>(b);
  binary += "\r\nPathToDBF=\x01\x02\xff\xfe\r\n\xff\xfe\x00\x00IsEnabled=1"s;
  ASSERT_TRUE(fs::ReplaceFileContents(iniPath, binary));
  page.Fill();
  EXPECT_EQ(page.PortIndex, 2);
  EXPECT_EQ(page.Folder, "\x01\x02\xff\xfe");
  EXPECT_FALSE(page.Enabled);
  // What the page shows can be stored again.
  EXPECT_TRUE(page.Write());
  page.Fill();
  EXPECT_EQ(page.Folder, "\x01\x02\xff\xfe");
}

// With no prepared file object and no data folder, Fill prepares both; the folder then defaults to
// the data folder, and Write creates the file with COM1.
TEST_F(PropPage, PageBeforeAnyAddInObjectPreparesTheDataFolder) {
  ctx.Settings.reset();
  ctx.DataFolder.clear();
  page.Fill();
  ASSERT_TRUE(ctx.Settings);
  EXPECT_EQ(ctx.Settings->FileName(), iniPath);
  EXPECT_EQ(page.Folder, dataFolder);
  EXPECT_TRUE(page.Write());
  EXPECT_NE(Ini().find("PortNumber=COM1"), std::string::npos);
}

TEST_F(PropPage, PageWithoutADataFolderSavesNothingAndSaysWhy) {
  ctx.Settings.reset();
  // The lookup fails, so no folder can be prepared: Fill shows the defaults, and Write refuses
  // with the reason.
  ctx.AppDataLookup = [](void*, std::string&) { return kShellFail; };
  page.Fill();
  EXPECT_FALSE(page.Enabled);
  EXPECT_EQ(page.PortIndex, 0);
  EXPECT_FALSE(page.Write());
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_NE(view.boxes[0].text.find("folder does not exist"), std::string::npos);
}

// The cases cover a final separator being stripped from the start folder and added to the answer,
// an answer that already has one, an empty field, and a cancel. The tick box must not change in
// any of them.
TEST_F(PropPage, FolderButtonPutsTheChosenFolderWithItsSeparator) {
  const std::string sep(1, fs::PathDelim);
  struct Case {
    std::string shown;
    bool confirm;
    std::string chosen;
    std::string start, result;
  } cases[] = {
      {"C:\\Data\\", true, "C:\\Data", "C:\\Data", "C:\\Data" + sep},
      {"/srv/tables/", true, "/srv/other/", "/srv/tables", "/srv/other/"},
      {"", true, "/srv", "", "/srv" + sep},
      {"C:\\Data\\", false, "", "C:\\Data", "C:\\Data\\"},
  };
  for (const auto& c : cases) {
    page.Folder = c.shown;
    page.Enabled = true;
    page.Modified = false;
    view.browseConfirms = c.confirm;
    view.browseAnswer = c.chosen;
    view.browseStarts.clear();
    EXPECT_EQ(page.FolderButtonClick(), c.confirm) << c.shown;
    ASSERT_EQ(view.browseStarts.size(), 1u);
    EXPECT_EQ(view.browseStarts[0], c.start) << c.shown;
    EXPECT_EQ(page.Folder, c.result) << c.shown;
    EXPECT_EQ(page.Modified, c.confirm) << c.shown;
    EXPECT_TRUE(page.Enabled) << "the box keeps its state";
  }
}

// The first three profiles are accepted and the next two are reported as unsupported firmware. A
// silent register gives the interface error. Port index 2 has no line behind it, and -1 asks for
// port 0; both give the port-initialisation error.
TEST_F(PropPage, ConnectionTestOutcomes) {
  struct Case {
    const char* profile;
    bool silent;
    int port;
    std::string label;
    TLabelColour colour;
    std::string box;  // empty: no message box
  } cases[] = {
      {"100K-1001", false, 0, A("Связь установлена"), TLabelColour::Green, ""},
      {"100F", false, 0, A("Связь установлена"), TLabelColour::Green, ""},
      {"100MK-01", false, 0, A("Связь установлена"), TLabelColour::Green, ""},
      {"100", false, 0, A("Данная версия ПО ККМ не поддерживается."), TLabelColour::Red, ""},
      {"100M", false, 0, A("Данная версия ПО ККМ не поддерживается."), TLabelColour::Red, ""},
      {"100K-1001", true, 0, A("Связь не установлена"), TLabelColour::Red, ErrorMessage(err::Interface)},
      {"100K-1001", false, 2, A("Связь не установлена"), TLabelColour::Red, ErrorMessage(err::PortInit)},
      {"100K-1001", false, -1, A("Связь не установлена"), TLabelColour::Red, ErrorMessage(err::PortInit)},
  };
  for (const auto& c : cases) {
    UseRegister(c.profile);
    reg->Silent = c.silent;
    page.PortIndex = c.port;
    page.ConnectText = "old";
    page.ConnectColour = TLabelColour::Green;
    view.boxes.clear();
    view.repaints.clear();
    portsOpened.clear();
    page.ConnectButtonClick();
    const std::string what = std::string(c.profile) + (c.silent ? " silent" : "") + " port " + std::to_string(c.port);
    // The label is cleared and painted before the register is looked for.
    ASSERT_EQ(view.repaints.size(), 1u) << what;
    EXPECT_EQ(view.repaints[0].first, "") << what;
    EXPECT_EQ(view.repaints[0].second, TLabelColour::Background) << what;
    ASSERT_FALSE(portsOpened.empty()) << what;
    // The opened port number is the index plus one, so -1 opens port 0.
    EXPECT_EQ(portsOpened.back(), c.port + 1) << what;
    EXPECT_EQ(page.ConnectText, c.label) << what;
    EXPECT_EQ(page.ConnectColour, c.colour) << what;
    if (c.box.empty()) {
      EXPECT_TRUE(view.boxes.empty()) << what;
    } else {
      ASSERT_EQ(view.boxes.size(), 1u) << what;
      EXPECT_EQ(view.boxes[0].text, c.box) << what;
      EXPECT_EQ(view.boxes[0].caption, A("Информация")) << what;
      EXPECT_EQ(view.boxes[0].icon, TMessageIcon::Information) << what;
      EXPECT_EQ(view.boxes[0].labelAtThatTime, "") << what << ": the outcome shows after the box";
    }
    // After every outcome, both the line and the context's port are closed.
    EXPECT_FALSE(line->IsOpen()) << what;
    EXPECT_FALSE(ctx.Port) << what;
  }
}

// A port already opened by another driver object on the same context is closed by the test, and
// the settings file is not created.
TEST_F(PropPage, PortHeldByAnAddInObjectIsClosedByTheTest) {
  TZTV100K held(ctx);
  ASSERT_TRUE(held.OpenDevice());
  ASSERT_TRUE(line->IsOpen());
  page.PortIndex = 0;
  page.ConnectButtonClick();
  EXPECT_EQ(page.ConnectText, A("Связь установлена"));
  EXPECT_FALSE(line->IsOpen());
  EXPECT_FALSE(ctx.Port);
  // The settings are not touched by the test.
  EXPECT_FALSE(fs::FileExists(iniPath));
}

}  // namespace
