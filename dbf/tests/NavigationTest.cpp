/*
 * Checks record movement on TTbDBF when some records are deleted. First, Next, Prior, Last,
 * SetRecNo, MoveBy and bookmarks all skip deleted records, while RecordCount and RecNo still count
 * every record by its place in the file. Abc builds three records with the middle one deleted, so
 * only physical records 1 and 3 can be visited.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dbf/tests/TableFixture.h"

namespace {

using dbftest::TTable;
using Strings = std::vector<std::string>;

TTable Abc() {
  TTable t({{"NAME", 'C', 4}});
  t.Add({"A"}).AddDeleted({"B"}).Add({"C"});
  return t;
}

class Navigation : public dbftest::TTableTest {};

// RecNo is the physical number, so Next from record 1 lands on 3.
TEST_F(Navigation, DeletedRecordsAreSkippedBothWaysButCounted) {
  TTbDBF& t = Open(Abc().Bytes(), csCp1251);
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(Forward("NAME"), (Strings{"A   ", "C   "}));
  EXPECT_EQ(Backward("NAME"), (Strings{"C   ", "A   "}));
  t.First();
  EXPECT_EQ(t.RecNo(), 1);
  t.Next();
  EXPECT_EQ(t.RecNo(), 3);
  t.Next();
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.FieldByName("NAME").AsString(), "C   ");  // the last record stays current at the end
  EXPECT_EQ(t.RecNo(), 3);
}

// A table with no records and one whose records are all deleted behave the same. Bof and Eof are
// both true, fields are null, and Delete is refused.
TEST_F(Navigation, TablesWithoutVisibleRecords) {
  TTable none({{"NAME", 'C', 4}});
  TTable allDeleted({{"NAME", 'C', 4}});
  allDeleted.AddDeleted({"X"}).AddDeleted({"Y"});
  for (const TTable* table : {&none, &allDeleted}) {
    TTbDBF& t = Open(table->Bytes());
    EXPECT_TRUE(t.Bof() && t.Eof() && t.IsEmpty());
    EXPECT_TRUE(t.FieldByName("NAME").IsNull());
    t.Last();
    EXPECT_TRUE(t.Bof() && t.Eof());
    EXPECT_THROW(t.Delete(), EDatabaseError);
    t.Close();
  }
}

TEST_F(Navigation, SettingTheRecordNumber) {
  struct Case {
    int from, value, expectedRecNo;
    const char* name;
  } cases[] = {
      {3, 1, 1, "A   "},
      {3, 0, 3, "C   "},  // out of range: nothing happens
      {1, 4, 1, "A   "},
      {1, -1, 1, "A   "},
      {1, 2, 3, "C   "},  // a deleted record: the next live one
      {1, 3, 3, "C   "},
  };
  TTbDBF& t = Open(Abc().Bytes(), csCp1251);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    t.SetRecNo(c.from);
    t.SetRecNo(c.value);
    EXPECT_EQ(t.RecNo(), c.expectedRecNo);
    EXPECT_EQ(t.FieldByName("NAME").AsString(), c.name);
  }
}

// Only physical records 1, 3 and 4 are live. MoveBy(5) from the first takes just the two steps
// that remain and returns 2. MoveBy(-5) from the last likewise returns -2.
TEST_F(Navigation, MoveByCountsOnlyVisibleRecords) {
  TTable t5({{"N", 'N', 2}});
  t5.Add({"1"}).AddDeleted({"2"}).Add({"3"}).Add({"4"}).AddDeleted({"5"});
  TTbDBF& t = Open(t5.Bytes());
  EXPECT_EQ(t.MoveBy(5), 2);
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 4);
  EXPECT_EQ(t.MoveBy(-5), -2);
  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 1);
}

// A bookmark here is a 4-byte index. Index 3 is rejected although RecNo 3 exists, and index 1
// fails differently from the unknown indexes. This matches indexes counted from 0, with 1 being
// the deleted B.
TEST_F(Navigation, BookmarksReturnToTheirRecordAndRejectOthers) {
  TTbDBF& t = Open(Abc().Bytes(), csCp1251);
  t.Last();
  const TBookmark last = t.GetBookmark();
  t.First();
  t.GotoBookmark(last);
  EXPECT_EQ(t.FieldByName("NAME").AsString(), "C   ");
  EXPECT_EQ(t.RecNo(), 3);

  struct Case {
    std::int32_t index;
    const char* message;
  } cases[] = {{7, "Bookmark 7 not found"}, {-1, "Bookmark -1 not found"}, {3, "Bookmark 3 not found"}};
  for (const Case& c : cases) {
    TBookmark b(sizeof c.index);
    std::memcpy(b.data(), &c.index, sizeof c.index);
    try {
      t.GotoBookmark(b);
      ADD_FAILURE() << c.message;
    } catch (const EDBFError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  TBookmark deleted(4);
  const std::int32_t one = 1;
  std::memcpy(deleted.data(), &one, 4);
  EXPECT_THROW(t.GotoBookmark(deleted), EDatabaseError);
}

// A table that was never opened refuses record access but reports itself inactive without error.
TEST_F(Navigation, ClosedTableRefusesRecordAccess) {
  TTbDBF t;
  EXPECT_THROW(t.RecordCount(), EDatabaseError);
  EXPECT_THROW(t.First(), EDatabaseError);
  EXPECT_FALSE(t.Active());
}

}  // namespace
