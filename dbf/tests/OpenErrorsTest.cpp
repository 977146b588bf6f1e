/*
 * Checks that Open rejects damaged or unsupported files with an error naming the defect, stays
 * inactive and leaves the file's bytes as they were. It also checks that some unusual headers
 * still open. Patched overwrites Sample's bytes at fixed header offsets to produce each kind of
 * damage.
 */
#include <gtest/gtest.h>

#include "dbf/tests/TableFixture.h"

namespace {

using dbftest::TTable;

// Records are 27 bytes: a deletion flag plus 10, 8 and 8. The messages below give the whole file
// as 184 bytes.
std::string Sample() {
  TTable t({{"NAME", 'C', 10}, {"PRICE", 'N', 8, 2}, {"DAY", 'D', 8}});
  t.Add({"Bread", "1.50", "20240101"}).Add({"Milk", "0.99", "20240102"});
  return t.Bytes();
}

// Sample() with its bytes changed at `at`.
std::string Patched(std::size_t at, const std::string& bytes) {
  std::string b = Sample();
  b.replace(at, bytes.size(), bytes);
  return b;
}

class OpenErrors : public dbftest::TTableTest {};

// Offset 4 holds the 32-bit record count and offset 8 the 16-bit header size. 32+32+16 and
// 32+64+16 are the length bytes of the PRICE and DAY descriptors. The header size is read as
// signed, so 0x8000 is -32768. 0x7FFF gives (32767-32)/32, which is 1022 descriptors. A count of
// 1048576 records of 27 bytes cannot fit, and 4294967295 exceeds int.
TEST_F(OpenErrors, DamagedFilesGiveTheTableErrorAndStayClosed) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty file", "", "Open: Table header is damaged: the file is 0 bytes long, shorter than the 32-byte header"},
      {"short header", Sample().substr(0, 20),
       "Open: Table header is damaged: the file is 20 bytes long, shorter than the 32-byte header"},
      {"header size 31", Patched(8, std::string("\x1F\x00", 2)), "Open: Table header is damaged: header size 31 is below 32"},
      {"negative header size", Patched(8, std::string("\x00\x80", 2)), "Open: Table header is damaged: header size -32768 is below 32"},
      {"more descriptors than the file holds", Patched(8, "\xFF\x7F"),
       "Open: Table header is damaged: the file ends inside its 1022 field descriptors"},
      {"field length 0", Patched(32 + 32 + 16, std::string(1, '\0')), "Open: Field 'PRICE' has length 0"},
      {"short date field", Patched(32 + 64 + 16, "\x06"), "Open: Date field 'DAY' is 6 bytes long, shorter than 8"},
      {"record count beyond the file", Patched(4, std::string("\x00\x00\x10\x00", 4)),
       "Open: Table header is damaged: it counts 1048576 records of 27 bytes, but the file of 184 bytes does not hold them"},
      {"record count beyond int", Patched(4, "\xFF\xFF\xFF\xFF"),
       "Open: Table header is damaged: record count 4294967295 is too large"},
      {"last record cut short", Sample().substr(0, Sample().size() - 3),
       "Open: Table header is damaged: it counts 2 records of 27 bytes, but the file of 181 bytes does not hold them"},
  };
  // Each case uses a new table on the in-memory files, so no earlier failure carries over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_->Put("bad.dbf", c.bytes);
    TTbDBF t(files_);
    t.SetTableName("bad.dbf");
    try {
      t.Open();
      ADD_FAILURE() << "opened";
    } catch (const EDBFError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(files_->Bytes("bad.dbf"), c.bytes);  // a failed open writes nothing
  }
}

// These cases use real files under dir_. A missing file and a folder both fail with EDBFError. A
// memo field's type is refused with EDatabaseError, and that file also stays unchanged.
TEST_F(OpenErrors, MissingFileAndUnknownType) {
  TTbDBF t;
  t.SetTableName(Path("absent.dbf"));
  try {
    t.Open();
    ADD_FAILURE();
  } catch (const EDBFError& e) {
    EXPECT_STREQ(e.what(), "Open: Table file not found");
  }
  t.SetTableName(dir_);  // a folder is no table file
  EXPECT_THROW(t.Open(), EDBFError);

  TTable memo({{"NAME", 'C', 4}, {"NOTE", 'M', 10}});
  memo.Add({"A", "1"});
  const std::string bytes = memo.Bytes();
  t.SetTableName(Put("memo.dbf", bytes));
  try {
    t.Open();
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'NOTE' is of an unknown type");
  }
  EXPECT_FALSE(t.Active());
  EXPECT_EQ(dbftest::ReadFile(t.TableName()), bytes);
}

TEST_F(OpenErrors, OddButReadableHeaders) {
  // A header of 32 to 63 bytes has no fields; the records are just their deletion flags.
  std::string noFields(32, '\0');
  // Header size 33 is the 32-byte header plus the 0x0D terminator that is appended next. After it
  // come the two one-byte records: a blank for live and '*' for deleted.
  noFields[0] = 3;
  noFields[4] = 2;
  noFields[8] = 33;
  noFields += "\x0D *";
  TTbDBF& t = Open(noFields);
  EXPECT_EQ(t.FieldCount(), 0);
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_FALSE(t.Eof());
  t.Next();
  EXPECT_TRUE(t.Eof());  // the second record is deleted
  t.Close();

  // The header's record-size word is not consulted; a number field of 255 bytes reads whole.
  TTable wide({{"BIG", 'N', 255, 2}, {"NAME", 'C', 3}});
  wide.Add({std::string(250, ' ') + "12.34", "abc"}).Add({"1" + std::string(254, '0'), "x"});
  std::string bytes = wide.Bytes();
  // Bytes 10 and 11 are the record-size word. Zeroing them does not stop the 255-byte and 3-byte
  // fields from being read.
  bytes[10] = bytes[11] = 0;
  TTbDBF& w = Open(bytes, csCp1251);
  EXPECT_DOUBLE_EQ(w.FieldByName("BIG").AsFloat(), 12.34);
  EXPECT_EQ(w.FieldByName("NAME").AsString(), "abc");
  w.Next();
  // "1" followed by 254 zeros is 1e254, which no int holds, so AsInteger throws EConvertError.
  EXPECT_DOUBLE_EQ(w.FieldByName("BIG").AsFloat(), 1e254);
  EXPECT_THROW(w.FieldByName("BIG").AsInteger(), EConvertError);
}

}  // namespace
