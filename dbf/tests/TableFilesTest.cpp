// The system's files and the in-memory ones answer every operation of a table file alike, so
// that a table tested in memory behaves as it does on disk.
#include <gtest/gtest.h>

#include "dbf/Errors.h"
#include "dbf/MemoryTableFiles.h"
#include "dbf/tests/TestTable.h"

namespace {

// The parameter: true for the in-memory files, false for the system's.
class TableFiles : public dbftest::TScratch, public ::testing::WithParamInterface<bool> {
 protected:
  bool InMemory() const { return GetParam(); }
  ITableFileSystem& Files() { return InMemory() ? *memory_ : *system_; }
  // Creates the file `name` and returns the path to open it by.
  std::string Create(const std::string& name, const std::string& bytes) {
    if (!InMemory()) return Put(name, bytes);
    memory_->Put(name, bytes);
    return name;
  }
  std::string Stored(const std::string& path) const { return InMemory() ? memory_->Bytes(path) : dbftest::ReadFile(path); }

  std::shared_ptr<TMemoryTableFiles> memory_ = std::make_shared<TMemoryTableFiles>();
  std::shared_ptr<ITableFileSystem> system_ = SystemTableFiles();
};

TEST_P(TableFiles, MissingFilesAreNeitherFoundNorOpened) {
  const std::string path = InMemory() ? std::string("absent.dbf") : Path("absent.dbf");
  EXPECT_FALSE(Files().Exists(path));
  for (bool writable : {false, true}) {
    try {
      Files().Open(path, writable);
      ADD_FAILURE() << "opened";
    } catch (const EDBFError& e) {
      const std::string prefix = "Open: Cannot open table file '" + path + "': ";
      EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix);
    }
  }
  EXPECT_TRUE(Files().Exists(Create("there.dbf", "")));
}

TEST_P(TableFiles, ReadsStopAtTheEnd) {
  const std::unique_ptr<TTableFile> f = Files().Open(Create("t.dbf", "0123456789"), false);
  EXPECT_EQ(f->Size(), 10u);
  char buf[8] = {};
  struct Case {
    std::uint64_t offset;
    std::size_t count;
    std::string expected;
  } cases[] = {{0, 4, "0123"}, {6, 8, "6789"}, {9, 1, "9"}, {10, 4, ""}, {1u << 20, 8, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const std::size_t n = f->ReadAt(c.offset, buf, c.count);
    EXPECT_EQ(std::string(buf, n), c.expected);
  }
}

TEST_P(TableFiles, WritesOverwriteAndGrowTheFileForEveryReader) {
  const std::string path = Create("t.dbf", "0123456789");
  const std::unique_ptr<TTableFile> writer = Files().Open(path, true);
  const std::unique_ptr<TTableFile> reader = Files().Open(path, false);
  writer->WriteAt(2, "ab", 2);
  writer->WriteAt(12, "xyz", 3);  // two bytes past the end: the gap reads as zeros
  EXPECT_EQ(writer->Size(), 15u);
  EXPECT_EQ(reader->Size(), 15u);
  char buf[16] = {};
  ASSERT_EQ(reader->ReadAt(0, buf, sizeof buf), 15u);
  const std::string expected("01ab456789\0\0xyz", 15);
  EXPECT_EQ(std::string(buf, 15), expected);
  EXPECT_EQ(Stored(path), expected);
}

TEST_P(TableFiles, AFileOpenedForReadingRefusesWrites) {
  const std::string path = Create("t.dbf", "0123456789");
  const std::unique_ptr<TTableFile> f = Files().Open(path, false);
  EXPECT_THROW(f->WriteAt(0, "ab", 2), EDBFError);
  EXPECT_THROW(f->WriteAt(10, "ab", 2), EDBFError);
  EXPECT_EQ(Stored(path), "0123456789");
}

INSTANTIATE_TEST_SUITE_P(Both, TableFiles, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Memory" : "System"; });

TEST(SystemTableFiles, AFolderIsNoTableFile) {
  EXPECT_FALSE(SystemTableFiles()->Exists(std::filesystem::temp_directory_path().string()));
}

TEST(MemoryTableFiles, AFullDiskRefusesToGrowAFileAndWritesNothing) {
  TMemoryTableFiles files;
  files.Put("t.dbf", "0123456789");
  files.LimitSize(12);
  const std::unique_ptr<TTableFile> f = files.Open("t.dbf", true);
  f->WriteAt(8, "ab", 2);
  f->WriteAt(10, "cd", 2);  // up to the limit
  EXPECT_THROW(f->WriteAt(11, "ef", 2), EDBFError);
  EXPECT_EQ(files.Bytes("t.dbf"), "01234567abcd");
  EXPECT_THROW(files.Bytes("absent.dbf"), EDBFError);
  files.Put("t.dbf", std::string(20, '.'));  // a file already past the limit may still be rewritten
  f->WriteAt(15, "gh", 2);
  EXPECT_THROW(f->WriteAt(19, "ij", 2), EDBFError);
  EXPECT_EQ(files.Bytes("t.dbf"), "...............gh...");
}

}  // namespace
