#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

const std::string kSection = A("Общие");

class IniFileTest : public ::testing::Test {
 protected:
  TTempDir dir;
  std::string path = dir / "Pelarcom.ini";
  TIniFile ini{path};

  void SetFile(const std::string& text) { ASSERT_TRUE(fs::ReplaceFileContents(path, text)); }
  std::string File() {
    std::string text;
    fs::ReadWholeFile(path, text);
    return text;
  }
};

TEST_F(IniFileTest, AbsentFileGivesDefaultsAndWriteCreatesIt) {
  EXPECT_EQ(ini.ReadString(kSection, "PortNumber", "COM1"), "COM1");
  EXPECT_EQ(ini.ReadInteger(kSection, "NetNum", 7), 7);
  EXPECT_TRUE(ini.WriteString(kSection, "PortNumber", "COM3"));
  EXPECT_EQ(File(), "[" + kSection + "]\r\nPortNumber=COM3\r\n");
  EXPECT_EQ(ini.ReadString(kSection, "PortNumber", "COM1"), "COM3");
}

TEST_F(IniFileTest, IntegerReadsTakeLeadingDigits) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"5", 5}, {"  12  ", 12}, {"12abc", 12}, {"-3", -3}, {"+4", 4}, {"abc", 99}, {"", 99},
      {"-", 99}, {"99999999999", 99}, {"2147483647", 2147483647}, {"\"7\"", 7},
  };
  for (const auto& c : cases) {
    SetFile("[" + kSection + "]\r\nTrace=" + c.text + "\r\n");
    EXPECT_EQ(ini.ReadInteger(kSection, "Trace", 99), c.expected) << '"' << c.text << '"';
  }
}

TEST_F(IniFileTest, SectionsAndKeysMatchWithoutCase) {
  SetFile("; comment\n[other]\nKey=wrong\n[" + A("ОБЩИЕ") + "]\nisenabled = 1\nPathToDBF= \"C:\\Data\\\" \n");
  EXPECT_EQ(ini.ReadInteger(kSection, "IsEnabled", 0), 1);
  EXPECT_EQ(ini.ReadString(kSection, "PathToDBF", ""), "C:\\Data\\");
  EXPECT_EQ(ini.ReadString(kSection, "Key", "none"), "none");
  EXPECT_TRUE(ini.ReadBool(kSection, "Trace", true));
}

TEST_F(IniFileTest, WriteReplacesInPlaceAndKeepsOtherSections) {
  SetFile("[" + kSection + "]\r\nIsEnabled=0\r\nNetNum=2\r\n\r\n[Other]\r\nX=1\r\n");
  EXPECT_TRUE(ini.WriteInteger(kSection, "IsEnabled", 1));
  EXPECT_TRUE(ini.WriteString(kSection, "LinesCount", "4"));
  EXPECT_TRUE(ini.WriteString("Third", "Y", "2"));
  EXPECT_EQ(File(), "[" + kSection + "]\r\nIsEnabled=1\r\nNetNum=2\r\nLinesCount=4\r\n\r\n[Other]\r\nX=1\r\n[Third]\r\nY=2\r\n");
}

TEST_F(IniFileTest, ValuesThatWouldInjectKeysAreRefused) {
  ASSERT_TRUE(ini.WriteString(kSection, "PathToDBF", "C:\\Data"));
  const std::string before = File();
  for (const std::string& value : {std::string("x\r\nTrace=0"), std::string("x\nNetNum=5"), std::string("a\rb"),
                                  std::string("a\0b", 3)}) {
    EXPECT_FALSE(ini.WriteString(kSection, "PathToDBF", value));
  }
  EXPECT_FALSE(ini.WriteString(kSection, "Key=Trace", "0"));
  EXPECT_FALSE(ini.WriteString("a]\r\n[b", "Key", "0"));
  EXPECT_EQ(File(), before);
  EXPECT_TRUE(ini.ReadBool(kSection, "Trace", true));
}

TEST_F(IniFileTest, UnwritableFileFailsWithoutThrowing) {
  TIniFile missing(dir / "no-such-folder/Pelarcom.ini");
  EXPECT_FALSE(missing.WriteInteger(kSection, "IsEnabled", 1));
  EXPECT_EQ(missing.ReadInteger(kSection, "IsEnabled", 0), 0);
}

}  // namespace
