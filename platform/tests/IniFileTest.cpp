/*
 * Tests TIniFile against a real file in a temporary folder, from absent files and integer parsing
 * to refused writes and two processes writing at once. SetFile and File go around TIniFile, so the
 * checks also show that each read takes the file afresh.
 */
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Windows-1251 bytes, so matching without case is tested on Cyrillic letters too.
const std::string kSection = A("Общие");

class IniFileTest : public ::testing::Test {
 protected:
  TTempDir dir;
  std::string path = dir / "Pelarcom.ini";
  // Members initialise in declaration order, so dir exists before path is formed and ini is bound
  // to it.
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
  // Leading digits after an optional sign are taken; no digits, a bare sign, or a number above
  // 2147483647 gives the default 99; quotes are removed first.
  for (const auto& c : cases) {
    SetFile("[" + kSection + "]\r\nTrace=" + c.text + "\r\n");
    EXPECT_EQ(ini.ReadInteger(kSection, "Trace", 99), c.expected) << '"' << c.text << '"';
  }
}

TEST_F(IniFileTest, SectionsAndKeysMatchWithoutCase) {
  // Comments and other sections are skipped, spaces around '=' and the value are trimmed, and the
  // quotes go while the trailing backslash inside them stays.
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
  // The changed key keeps its line, the new key goes at the end of its section before the blank
  // line, and the new section follows the last.
  EXPECT_EQ(File(), "[" + kSection + "]\r\nIsEnabled=1\r\nNetNum=2\r\nLinesCount=4\r\n\r\n[Other]\r\nX=1\r\n[Third]\r\nY=2\r\n");
}

TEST_F(IniFileTest, ValuesThatWouldInjectKeysAreRefused) {
  ASSERT_TRUE(ini.WriteString(kSection, "PathToDBF", "C:\\Data"));
  const std::string before = File();
  for (const std::string& value : {std::string("x\r\nTrace=0"), std::string("x\nNetNum=5"), std::string("a\rb"),
                                  std::string("a\0b", 3)}) {
    // Each value holds a CR, LF or NUL; like the key with '=' and the section with ']' and a line
    // break, it is refused with the file left byte for byte as it was.
    EXPECT_FALSE(ini.WriteString(kSection, "PathToDBF", value));
  }
  EXPECT_FALSE(ini.WriteString(kSection, "Key=Trace", "0"));
  EXPECT_FALSE(ini.WriteString("a]\r\n[b", "Key", "0"));
  EXPECT_EQ(File(), before);
  EXPECT_TRUE(ini.ReadBool(kSection, "Trace", true));
}

TEST_F(IniFileTest, UnwritableFileFailsWithoutThrowing) {
  TIniFile missing(dir / "no-such-folder/Pelarcom.ini");
  // The parent folder is missing: the write reports false, and the read falls back to the default.
  EXPECT_FALSE(missing.WriteInteger(kSection, "IsEnabled", 1));
  EXPECT_EQ(missing.ReadInteger(kSection, "IsEnabled", 0), 0);
}

// Two sessions of 1C on one machine write their settings at the same moment: every key each of
// them wrote is there afterwards, and so is the key neither of them touched.
TEST_F(IniFileTest, TwoProcessesWritingAtOnceLoseNoKey) {
  ASSERT_TRUE(ini.WriteString(kSection, "PathToDBF", "C:\\Data"));
  constexpr int kWrites = 300;
  pid_t children[2] = {};
  // Each child writes 300 keys of its own, A0 onward or B0 onward, through a separate TIniFile
  // while the parent waits.
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      TIniFile own(path);  // each session has its own settings object
      int failed = 0;
      for (int i = 0; i < kWrites; ++i)
        failed += !own.WriteInteger(kSection, std::string(1, static_cast<char>('A' + c)) + std::to_string(i), i);
      // _exit leaves the child without returning into the test, so only the parent runs the
      // checks; the count is capped because an exit status keeps eight bits.
      _exit(failed > 100 ? 100 : failed);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "writes that failed";
  }
  // One read of the merged file serves all 600 checks.
  const TIniSnapshot after = ini.Read();
  int lost = 0;
  for (const char* prefix : {"A", "B"})
    for (int i = 0; i < kWrites; ++i) lost += after.ReadInteger(kSection, prefix + std::to_string(i), -1) != i;
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(after.ReadString(kSection, "PathToDBF", ""), "C:\\Data");
  // No temporary file is left behind.
  int files = 0;
  // Lock files may stay; any other entry beside the settings file would be a leftover temporary.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.path().extension() != ".lock";
  EXPECT_EQ(files, 1);
}

TEST_F(IniFileTest, OneReadServesEveryKey) {
  SetFile("[" + kSection + "]\r\nNetNum=3\r\nPortNumber=COM4\r\n");
  const TIniSnapshot snapshot = ini.Read();
  SetFile("[" + kSection + "]\r\nNetNum=9\r\n");
  EXPECT_EQ(snapshot.ReadInteger(kSection, "NetNum", 0), 3) << "the file as it was read";
  EXPECT_EQ(snapshot.ReadString(kSection, "PortNumber", "COM1"), "COM4");
  EXPECT_EQ(ini.ReadInteger(kSection, "NetNum", 0), 9);
}

}  // namespace
