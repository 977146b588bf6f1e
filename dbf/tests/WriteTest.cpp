/*
 * Checks how TTbDBF writes its file: edits stored in each field's file form, values refused when
 * they do not fit, appends at the end with the header count rewritten on close, cancel, deletion
 * marks, read-only and full-disk refusals, and that a table only read leaves its file byte for
 * byte. Most tests open bytes built by TTable in the fixture's in-memory files and compare the
 * stored bytes through RecordBytes and CountOf; one opens a real file and reads the process's
 * descriptor flags from /proc.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dbf/tests/TableFixture.h"
#include "platform/CodePage.h"

namespace {

using dbftest::TTable;

// Bytes of record `index` (0-based) of a file built by TTable.
std::string RecordBytes(const std::string& file, const TTable& t, int index) {
  // For Check() the header is 32 + 5 * 32 + 1 = 193 bytes and a record 1 + 8 + 6 + 10 + 1 + 2 =
  // 28, so record 1 starts at byte 221.
  return file.substr(static_cast<std::size_t>(t.HeaderSize() + index * t.RecordSize()), static_cast<std::size_t>(t.RecordSize()));
}

// The record count is the little-endian 32-bit value in bytes 4 to 7; the top byte is widened
// before the 24-bit shift.
std::uint32_t CountOf(const std::string& file) {
  return static_cast<unsigned char>(file[4]) | static_cast<unsigned char>(file[5]) << 8 |
         static_cast<unsigned char>(file[6]) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(file[7])) << 24;
}

TTable Check() {
  // DAY is 10 wide, two more than a date's 8 digits, so the first record's trailing XY shows that
  // a date edit keeps the bytes after it.
  TTable t({{"NAME", 'C', 8}, {"PRICE", 'N', 6, 2}, {"DAY", 'D', 10}, {"OK", 'L', 1}, {"OTDEL", 'N', 2}});
  t.Add({"BREAD", "1.50", "20240101XY", "T", "1"}).Add({"MILK", "0.99", "20240102", "F", "2"});
  return t;
}

class Write : public dbftest::TTableTest {};

TEST_F(Write, EditedFieldsAreStoredInTheirFileForm) {
  // Each expected record is the deletion flag, then NAME 8, PRICE 6, DAY 10, OK 1 and OTDEL 2; for
  // example 3.14159 becomes "  3.14" right-aligned in PRICE.
  struct Case {
    const char* what;
    std::function<void(TTbDBF&)> set;
    std::string expected;  // the whole first record afterwards
  } cases[] = {
      {"number rounded to its decimals", [](TTbDBF& t) { t.FieldByName("PRICE").SetAsFloat(3.14159); },
       " BREAD     3.1420240101XYT 1"},
      {"number as text", [](TTbDBF& t) { t.FieldByName("PRICE").SetAsString("-1.005e1"); }, " BREAD   -10.0520240101XYT 1"},
      {"integer", [](TTbDBF& t) { t.FieldByName("OTDEL").SetAsInteger(7); }, " BREAD     1.5020240101XYT 7"},
      {"date keeps the bytes after it", [](TTbDBF& t) { t.FieldByName("DAY").SetAsDate({2025, 3, 5}); },
       " BREAD     1.5020250305XYT 1"},
      {"logical", [](TTbDBF& t) { t.FieldByName("OK").SetAsBoolean(false); }, " BREAD     1.5020240101XYF 1"},
      {"text padded and converted", [](TTbDBF& t) { t.FieldByName("NAME").SetAsString(A("Ёлка")); },
       " \xF0\xAB\xAA\xA0      1.5020240101XYT 1"},
      {"text cut to the field", [](TTbDBF& t) { t.FieldByName("NAME").SetAsString("ABCDEFGHIJ"); },
       " ABCDEFGH  1.5020240101XYT 1"},
      {"clear blanks the field", [](TTbDBF& t) { t.FieldByName("PRICE").Clear(); }, " BREAD         20240101XYT 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from fresh bytes, because Open replaces the in-memory file.
    const TTable t = Check();
    TTbDBF& tb = Open(t.Bytes());
    tb.Edit();
    c.set(tb);
    tb.Post();
    tb.Close();
    const std::string file = Stored();
    EXPECT_EQ(RecordBytes(file, t, 0), c.expected);
    // The second record must come through untouched.
    EXPECT_EQ(RecordBytes(file, t, 1), RecordBytes(t.Bytes(), t, 1));
    EXPECT_EQ(file.substr(0, 32), t.Bytes().substr(0, 32));  // the count did not change
  }
}

TEST_F(Write, NumbersThatDoNotFitAreRefused) {
  TTbDBF& tb = Open(Check().Bytes());
  tb.Edit();
  // PRICE is 6 wide with 2 decimals: 1000.00 needs 7 characters, 999.996 rounds up to 1000.00, and
  // -100.00 needs 7 with its sign.
  for (double v : {1000.0, 999.996, -100.0}) {
    SCOPED_TRACE(v);
    EXPECT_THROW(tb.FieldByName("PRICE").SetAsFloat(v), EDBFError);
  }
  tb.FieldByName("PRICE").SetAsFloat(999.99);  // the widest that fits
  // A comma is not the locale's separator, so the text fails to convert rather than failing to
  // fit.
  EXPECT_THROW(tb.FieldByName("PRICE").SetAsString("12,5"), EConvertError);
  // February 30 does not exist.
  EXPECT_THROW(tb.FieldByName("DAY").SetAsDate({2023, 2, 30}), EConvertError);
  tb.Post();
  EXPECT_DOUBLE_EQ(tb.FieldByName("PRICE").AsFloat(), 999.99);
  EXPECT_THROW(tb.FieldByName("PRICE").SetAsFloat(1), EDatabaseError);  // not editing any more
}

TEST_F(Write, AppendGoesToTheEndAndCloseRewritesTheCount) {
  const TTable t = Check();
  TTbDBF& tb = Open(t.Bytes());
  tb.First();
  tb.Insert();  // inserting before the first record still appends
  EXPECT_TRUE(tb.FieldByName("PRICE").IsNull());
  tb.FieldByName("NAME").SetAsString("EGGS");
  tb.FieldByName("PRICE").SetAsFloat(2);
  // The text reads back padded to 8 even before Post.
  EXPECT_EQ(tb.FieldByName("NAME").AsString(), "EGGS    ");
  tb.Post();
  EXPECT_EQ(tb.RecordCount(), 3);
  // RecNo is 1-based: the appended record is the third.
  EXPECT_EQ(tb.RecNo(), 3);
  tb.Append();
  tb.FieldByName("NAME").SetAsString("TEA");
  tb.Next();  // moving away posts the modified record
  EXPECT_EQ(tb.RecordCount(), 4);
  tb.Append();
  tb.Next();  // an untouched new record is dropped
  EXPECT_EQ(tb.RecordCount(), 4);
  tb.Close();

  // With 193 header bytes and 28 per record, four records make exactly 305 bytes.
  const std::string file = Stored();
  EXPECT_EQ(CountOf(file), 4u);
  EXPECT_EQ(file.size(), static_cast<std::size_t>(t.HeaderSize() + 4 * t.RecordSize()));  // the end mark is overwritten
  // The fields left unset on the appended record are blanks: DAY, OK and OTDEL make 13 spaces.
  EXPECT_EQ(RecordBytes(file, t, 2), " EGGS      2.00" + std::string(13, ' '));
  // After "TEA", 5 spaces finish NAME and 19 blank the other fields.
  EXPECT_EQ(RecordBytes(file, t, 3), " TEA" + std::string(24, ' '));
  TTbDBF& again = Open(file);
  again.Last();
  EXPECT_EQ(again.FieldByName("NAME").AsString(), "TEA     ");
}

TEST_F(Write, AppendToAnEmptyTableAndCancel) {
  TTable empty({{"NAME", 'C', 4}});
  TTbDBF& tb = Open(empty.Bytes());
  tb.Append();
  tb.FieldByName("NAME").SetAsString("X");
  // Cancelling an unposted append leaves the empty table empty.
  tb.Cancel();
  EXPECT_TRUE(tb.IsEmpty());
  tb.Edit();  // editing an empty table inserts
  EXPECT_EQ(tb.State(), TDataSetState::dsInsert);
  tb.FieldByName("NAME").SetAsString("Y");
  tb.Post();
  EXPECT_FALSE(tb.IsEmpty());
  EXPECT_EQ(tb.FieldByName("NAME").AsString(), "Y   ");
  EXPECT_EQ(tb.RecordCount(), 1);
}

TEST_F(Write, CancelRestoresTheRecord) {
  TTbDBF& tb = Open(Check().Bytes());
  tb.Next();
  tb.Edit();
  tb.FieldByName("NAME").SetAsString("CHANGED");
  // Cancel brings back the record as it was read, not the edited text.
  tb.Cancel();
  EXPECT_EQ(tb.FieldByName("NAME").AsString(), "MILK    ");
  tb.Insert();
  tb.FieldByName("NAME").SetAsString("NEW");
  tb.Cancel();
  EXPECT_EQ(tb.FieldByName("NAME").AsString(), "MILK    ");
  EXPECT_EQ(tb.RecordCount(), 2);
  // The cursor returns to the record it was on before Insert, and no record is added.
  EXPECT_EQ(tb.RecNo(), 2);
}

TEST_F(Write, DeleteMarksTheRecordAndMovesOn) {
  const TTable t = Check();
  TTbDBF& tb = Open(t.Bytes());
  // Delete on record 1 moves the cursor on to the next visible record.
  tb.Delete();
  EXPECT_EQ(tb.FieldByName("NAME").AsString(), "MILK    ");
  EXPECT_EQ(tb.RecordCount(), 2);
  tb.Delete();
  EXPECT_TRUE(tb.IsEmpty());
  tb.Close();
  const std::string file = Stored();
  // Deletion changes only the flag byte, to '*'.
  EXPECT_EQ(RecordBytes(file, t, 0), "*" + RecordBytes(t.Bytes(), t, 0).substr(1));
  EXPECT_EQ(RecordBytes(file, t, 1), "*" + RecordBytes(t.Bytes(), t, 1).substr(1));
  // Nothing is added or removed: the size and the header count of 2 stay as before.
  EXPECT_EQ(file.size(), t.Bytes().size());
  EXPECT_EQ(CountOf(file), 2u);
}

TEST_F(Write, ReadOnlyTablesNeverWrite) {
  std::string bytes = Check().Bytes();
  bytes[10] = bytes[11] = 0;  // even a zero record-size word is left alone
  TTbDBF& tb = Open(bytes, csDos886, true);
  tb.Edit();
  tb.FieldByName("NAME").SetAsString("CHANGED");
  tb.Post();  // quietly nothing
  EXPECT_EQ(tb.FieldByName("NAME").AsString(), "BREAD   ");
  tb.Delete();  // quietly nothing
  // Delete does not move the cursor either.
  EXPECT_EQ(tb.RecNo(), 1);
  tb.Append();
  tb.FieldByName("NAME").SetAsString("NEW");
  try {
    tb.Post();
    ADD_FAILURE() << "posted";
  } catch (const EDBFError& e) {
    EXPECT_STREQ(e.what(), "Post: Table is read-only, the new record was not written");
  }
  // The refused Post leaves the append pending, so Cancel is still needed to leave insert state.
  EXPECT_EQ(tb.State(), TDataSetState::dsInsert);
  tb.Cancel();
  EXPECT_EQ(tb.RecordCount(), 2);
  // The read-only setting cannot change while the table is open.
  EXPECT_THROW(tb.SetReadOnly(false), EDatabaseError);
  tb.Close();
  // The stored bytes, the zeroed record-size word included, are untouched.
  EXPECT_EQ(Stored(), bytes);
}

TEST_F(Write, AFullDiskRefusesTheNewRecordAndKeepsTheTable) {
  const std::string bytes = Check().Bytes();
  // The limit is the file's current size: rewriting in place fits, and any growth is refused.
  files_->LimitSize(bytes.size());
  TTbDBF& tb = Open(bytes);
  tb.Edit();
  tb.FieldByName("OTDEL").SetAsInteger(5);
  tb.Post();  // rewriting a record needs no room
  tb.Append();
  tb.FieldByName("NAME").SetAsString("EGGS");
  try {
    tb.Post();
    ADD_FAILURE() << "posted";
  } catch (const EDBFError& e) {
    EXPECT_STREQ(e.what(), "Post: Cannot write the table file: no space left");
  }
  EXPECT_EQ(tb.State(), TDataSetState::dsInsert);
  tb.Cancel();
  EXPECT_EQ(tb.RecordCount(), 2);
  tb.Last();
  EXPECT_EQ(tb.FieldByName("NAME").AsString(), "MILK    ");
  tb.Close();
  std::string expected = bytes;
  // The only changed byte is OTDEL's last digit in record 1, at 193 + 28 - 1 = 220.
  expected[static_cast<std::size_t>(Check().HeaderSize() + Check().RecordSize() - 1)] = '5';
  EXPECT_EQ(Stored(), expected);
}

// The access mode of the descriptor this process holds on `path`.
int OpenMode(const std::string& path) {
  // Each entry of /proc/self/fd is a link to what that descriptor refers to, matched here by the
  // exact path.
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec) != std::filesystem::path(path)) continue;
    std::ifstream info("/proc/self/fdinfo/" + e.path().filename().string());
    std::string key;
    while (info >> key)
      if (key == "flags:") {
        std::string octal;
        info >> octal;
        // The fdinfo flags are octal, and their low two bits are the access mode.
        return static_cast<int>(std::stol(octal, nullptr, 8) & 3);
      }
  }
  // -1 means no descriptor of this process refers to the path.
  return -1;
}

TEST_F(Write, ReadOnlyOpensTheFileForReadingOnly) {
  // On the system's files, where the descriptor the process holds shows how it was opened.
  const std::string path = Put("t.dbf", Check().Bytes());
  TTbDBF tb;
  tb.SetFormatSettings(locale_);
  tb.SetTableName(path);
  tb.SetReadOnly(true);
  tb.Open();
  EXPECT_EQ(OpenMode(path), 0);  // O_RDONLY
  tb.Close();
  // Close releases the descriptor.
  EXPECT_EQ(OpenMode(path), -1);
  tb.SetReadOnly(false);
  tb.Open();
  EXPECT_EQ(OpenMode(path), 2);  // O_RDWR
}

TEST_F(Write, ClosingAfterReadingLeavesTheFileAlone) {
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly);
    TTable t = Check();
    // A deleted third record with a '?' logical is read past but never written back.
    t.AddDeleted({"OLD", "9", "", "?", "3"});
    const std::string bytes = t.Bytes();
    TTbDBF& tb = Open(bytes, csDos886, readOnly);
    Forward("NAME");
    Backward("PRICE");
    // Moving by SetRecNo and then Edit and Cancel touch a record without changing it.
    tb.SetRecNo(2);
    tb.Edit();
    tb.Cancel();
    tb.Close();
    EXPECT_EQ(Stored(), bytes);
  }
  // Unless the header's record-size word is 0: a writable table repairs it on close.
  std::string zero = Check().Bytes();
  zero[10] = zero[11] = 0;
  Open(zero);
  table_->Close();
  const std::string after = Stored();
  // The repaired low byte is the computed record size, 28, and everything from byte 12 on is
  // unchanged.
  EXPECT_EQ(static_cast<unsigned char>(after[10]), Check().RecordSize());
  EXPECT_EQ(after.substr(12), zero.substr(12));
}

}  // namespace
