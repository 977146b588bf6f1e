/*
 * Tests the add-in object's settings properties: the defaults it reports when no settings file
 * exists, which writes reach the INI file, how hand edits are read back, and how values of the
 * wrong type are handled. The fixture calls Init in its constructor, so every test starts from an
 * initialised object. SetIni replaces the whole file with one section, using CRLF line ends. The
 * expected acceptances and stored values come from the shared answers tables.
 */
#include "addin/tests/PelarcomAnswers.h"
#include "addin/tests/PelarcomFixture.h"
#include "context/DataFolder.h"
#include "platform/CodePage.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace pelarcom;

struct PelarcomSettings : ::testing::Test, TPelarcomFixture {
  PelarcomSettings() { EXPECT_EQ(obj.Init(&host), 0); }
  void SetIni(const std::string& body) {
    // The file is replaced, not appended to, so the previous test's writes never leak into the
    // next one.
    ASSERT_TRUE(fs::ReplaceFileContents(iniPath, "[" + settings::Section() + "]\r\n" + body));
  }
};

TEST_F(PelarcomSettings, DefaultsWithoutSettingsFile) {
  EXPECT_FALSE(fs::FileExists(iniPath));
  EXPECT_EQ(Prop(propPathDBF), TValue::Text(cp::Utf8ToUtf16(dataFolder)));
  EXPECT_EQ(Prop(propNomerPort), TValue::Int(1));
  EXPECT_EQ(Prop(propIsEnabled), TValue::Int(0));
  EXPECT_EQ(Prop(propLinesCount), TValue::Int(0));
  EXPECT_EQ(Prop(propKkmNetNum), TValue::Int(0));
  EXPECT_EQ(Prop(propStrForPrint), TValue::Text(u""));
  TValue v = TValue::Int(5);
  // A read that returns 1 still resets the caller's value to an empty TValue rather than leaving
  // the 5 it was given.
  EXPECT_EQ(obj.GetPropVal(11, v), 1);
  EXPECT_EQ(v, TValue());
}

TEST_F(PelarcomSettings, PersistentPropertiesAreWrittenAtOnce) {
  // Each case pairs one write with the exact INI line it must produce; the port is stored with a
  // COM prefix, so 12 becomes COM12.
  struct Case {
    int prop;
    TValue value;
    std::string line;
  } cases[] = {
      {propNomerPort, TValue::Int(3), "PortNumber=COM3"},
      {propNomerPort, TValue::Int(12), "PortNumber=COM12"},
      {propIsEnabled, TValue::Int(1), "IsEnabled=1"},
      {propPathDBF, TValue::Text(u"C:\\Чеки\\"), "PathToDBF=C:\\" + A("Чеки") + "\\"},
      {propLinesCount, TValue::Int(4), "LinesCount=4"},
      {propKkmNetNum, TValue::Int(7), "NetNum=7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(obj.SetPropVal(c.prop, c.value), 0);
    // Appending CRLF makes this a whole-line match: without it the PortNumber=COM1 prefix of COM12
    // would also be found.
    EXPECT_NE(Ini().find(c.line + "\r\n"), std::string::npos) << c.line;
    EXPECT_EQ(Prop(c.prop), c.value) << c.line;
  }
}

TEST_F(PelarcomSettings, MemoryPropertiesDoNotTouchTheFile) {
  // Each of these is set to 15 and read back, and after the text property too the settings file
  // must still not exist.
  for (int p : {propDiscount, propCredit, propKkmNumber, propKLNum, propCheckNum}) {
    EXPECT_EQ(obj.SetPropVal(p, TValue::Int(15)), 0);
    EXPECT_EQ(Prop(p), TValue::Int(15));
  }
  EXPECT_EQ(obj.SetPropVal(propStrForPrint, TValue::Text(u"Спасибо\r\nза покупку")), 0);
  EXPECT_EQ(Prop(propStrForPrint), TValue::Text(u"Спасибо\r\nза покупку"));
  EXPECT_FALSE(fs::FileExists(iniPath));
}

TEST_F(PelarcomSettings, EditsByHandAreSeenAtTheNextRead) {
  // The file is parsed again on every read, not cached: COM123 reads as 12, a non-numeric
  // LinesCount as 0, and COMX falls back to the default port 1.
  SetIni("PortNumber=COM123\r\nIsEnabled=1\r\nNetNum=5\r\nLinesCount=abc\r\n");
  EXPECT_EQ(Prop(propNomerPort), TValue::Int(12));
  EXPECT_EQ(Prop(propIsEnabled), TValue::Int(1));
  EXPECT_EQ(Prop(propKkmNetNum), TValue::Int(5));
  EXPECT_EQ(Prop(propLinesCount), TValue::Int(0));
  SetIni("PortNumber=COMX\r\n");
  EXPECT_EQ(Prop(propNomerPort), TValue::Int(1));
}

TEST_F(PelarcomSettings, EnableAndDisableSaveTheSwitch) {
  TValueParams none;
  // Enable and Disable write IsEnabled to the file exactly as a property write would.
  EXPECT_EQ(obj.CallAsProc(mEnable, none), 0);
  EXPECT_NE(Ini().find("IsEnabled=1"), std::string::npos);
  EXPECT_EQ(obj.CallAsProc(mDisable, none), 0);
  EXPECT_NE(Ini().find("IsEnabled=0"), std::string::npos);
  EXPECT_EQ(Prop(propIsEnabled), TValue::Int(0));
}

TEST_F(PelarcomSettings, ValuesOfTheWrongTypeAreRefusedOrConverted) {
  for (const auto& c : answers::PropWrites()) {
    // The table gives each write's expected result (0 when accepted, 1 when refused) and the value
    // a read must return afterwards.
    EXPECT_EQ(obj.SetPropVal(c.prop, c.value), c.accepted ? 0 : 1) << c.prop << " " << ::testing::PrintToString(c.value);
    EXPECT_EQ(Prop(c.prop), c.after) << c.prop << " " << ::testing::PrintToString(c.value);
  }
  // No write from the table may put a Trace key into the file.
  EXPECT_EQ(Ini().find("Trace"), std::string::npos);
  // Each number in this list refuses even a plain integer.
  for (int n : answers::kBadPropWrites) EXPECT_EQ(obj.SetPropVal(n, TValue::Int(1)), 1) << n;
}

}  // namespace
