// The journal on the disk: records come back whole and in order, a torn or damaged tail is
// dropped and cut off, and what is written after it reads back after the whole records.
#include "service/Journal.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
// The temporary stream is destroyed at the end of the statement, so the damaged bytes are flushed
// and the file closed before the journal opens it again.
void SetBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// 0xCBF43926 is the published check value of the common CRC-32 for the nine digits "123456789".
TEST(Journal, Crc32OfTheStandardCheckString) { EXPECT_EQ(svc::Crc32("123456789"), 0xCBF43926u); }

// The records are framed by length rather than by text: one with an embedded NUL byte and one
// empty record must both come back byte for byte.
TEST(Journal, RecordsReadBackInOrderFromAnOwnerOnlyFile) {
  TTempDir dir;
  const std::string path = dir / "j";
  std::vector<std::string> records;
  std::string error;
  {
    svc::TJournal j;
    ASSERT_TRUE(j.Open(path, records, error)) << error;
    EXPECT_TRUE(records.empty());
    ASSERT_TRUE(j.Append("one"));
    ASSERT_TRUE(j.Append(std::string("t\0wo", 4)));
    ASSERT_TRUE(j.Append(""));
  }
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Masking with 077 leaves only the group and other permission bits, so zero means the file the
  // journal created is open to its owner alone.
  EXPECT_EQ(st.st_mode & 077, 0u);
  svc::TJournal j;
  ASSERT_TRUE(j.Open(path, records, error));
  EXPECT_EQ(records, (std::vector<std::string>{"one", std::string("t\0wo", 4), ""}));
}

TEST(Journal, ATornOrDamagedTailIsDroppedAndCutOff) {
  struct TCase {
    const char* what;
    std::function<std::string(const std::string&)> damage;  // the file's bytes, changed
  };
  // The five cases damage the tail of a two-record journal in different ways. Only trailing zeros
  // leave "last" whole; every other case must lose "last" and keep "first".
  const TCase cases[] = {
      {"the last record cut short", [](const std::string& b) { return b.substr(0, b.size() - 2); }},
      {"only part of the last frame", [](const std::string& b) { return b.substr(0, b.size() - 9); }},
      {"a byte of the last record changed", [](std::string b) { b[b.size() - 1] ^= 1; return b; }},
      {"a length beyond the file", [](std::string b) { b[b.size() - 9] = '\x7f'; return b; }},
      {"zeros after the last record", [](const std::string& b) { return b + std::string(20, '\0'); }},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    const std::string path = dir / "j";
    std::vector<std::string> records;
    std::string error;
    {
      svc::TJournal j;
      ASSERT_TRUE(j.Open(path, records, error));
      ASSERT_TRUE(j.Append("first"));
      ASSERT_TRUE(j.Append("last"));
    }
    const std::string whole = Bytes(path);
    SetBytes(path, c.damage(whole));
    std::uint64_t dropped = 0;
    {
      svc::TJournal j;
      // The optional counter reports how much of the tail was thrown away. A nonzero value shows
      // the damage was noticed rather than silently read past.
      ASSERT_TRUE(j.Open(path, records, error, &dropped)) << c.what;
      const bool zeros = std::string(c.what).find("zeros") != std::string::npos;
      EXPECT_EQ(records, zeros ? (std::vector<std::string>{"first", "last"}) : (std::vector<std::string>{"first"}))
          << c.what;
      EXPECT_GT(dropped, 0u) << c.what;
      // This append must land right after the last whole record. The reopen below proves that the
      // bad tail was cut off, not merely skipped.
      ASSERT_TRUE(j.Append("after"));
    }
    svc::TJournal j;
    ASSERT_TRUE(j.Open(path, records, error, &dropped));
    // After the cut and the append, nothing is left to drop: the file again ends on a whole
    // record.
    EXPECT_EQ(dropped, 0u) << c.what;
    EXPECT_EQ(records.back(), "after") << c.what;
    EXPECT_EQ(records.front(), "first") << c.what;
  }
}

}  // namespace
