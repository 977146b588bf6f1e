// Tables written by shapelib are read correctly, and what we write shapelib reads back.
#include <gtest/gtest.h>
#include <shapefil.h>

#include "dbf/tests/Shapelib.h"
#include "dbf/tests/TableFixture.h"
#include "platform/CodePage.h"

namespace {

using dbftest::RunTool;

// Handed to dbfadd as raw bytes, so the file stores them unchanged and the second row checks that
// the table reads them back equal to A("МОЛОКО ё").
const std::string kDosMoloko = "\x8C\x8E\x8B\x8E\x8A\x8E \xF1";  // МОЛОКО ё in the DOS code page

// Gives each test a scratch folder for the tools' files, plus the fixture's fixed locale_ for the
// tables opened by path below.
class Shapelib : public dbftest::TTableTest {
 protected:
  // The receipt body's table as the configuration lays it out, empty.
  std::string CreateCheck() {
    const std::string path = Path("Check.dbf");
    // -s takes a name and width, and each -n takes a name, width and decimals: NAME is 40
    // characters, PRICE 10 with 2 decimals, KOLVO 10 with 3, and OTDEL 2 with none.
    RunTool({"dbfcreate", path, "-s", "NAME", "40", "-n", "PRICE", "10", "2", "-n", "KOLVO", "10", "3", "-n", "OTDEL", "2", "0"});
    return path;
  }
};

TEST_F(Shapelib, TablesWrittenByTheToolsAreRead) {
  const std::string path = CreateCheck();
  // dbfadd takes one text per field in the created order; the third row has an empty name, a
  // negative price and a quantity using all three decimals.
  RunTool({"dbfadd", path, "Bread", "19.99", "1.5", "2"});
  RunTool({"dbfadd", path, kDosMoloko, "0.5", "12", "8"});
  RunTool({"dbfadd", path, "", "-3.25", "0.001", "1"});
  // Kept so the end of the test can show that opening, reading and closing leaves the tool's file
  // byte for byte.
  const std::string before = dbftest::ReadFile(path);

  TTbDBF t;
  t.SetFormatSettings(locale_);
  t.SetTableName(path);
  t.Open();
  ASSERT_EQ(t.RecordCount(), 3);
  ASSERT_EQ(t.FieldCount(), 4);
  struct Row {
    std::string name;
    double price, kolvo;
    int otdel;
  } rows[] = {{"Bread", 19.99, 1.5, 2}, {A("МОЛОКО ё"), 0.5, 12, 8}, {"", -3.25, 0.001, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_FALSE(t.Eof());
    // Text fields come back padded to their full width: "Bread" gives 5 letters and 35 spaces, and
    // the empty name gives 40 spaces.
    EXPECT_EQ(t.FieldByName("NAME").AsString(), r.name + std::string(40 - r.name.size(), ' '));
    EXPECT_DOUBLE_EQ(t.FieldByName("PRICE").AsFloat(), r.price);
    EXPECT_DOUBLE_EQ(t.FieldByName("KOLVO").AsFloat(), r.kolvo);
    EXPECT_EQ(t.FieldByName("OTDEL").AsInteger(), r.otdel);
    t.Next();
  }
  EXPECT_TRUE(t.Eof());
  // Next past the last record leaves the third record's values readable, and DisplayText shows
  // KOLVO with its 3 decimals, so 0.001 stays "0.001".
  EXPECT_EQ(t.FieldByName("KOLVO").DisplayText(), "0.001");
  t.Close();
  EXPECT_EQ(dbftest::ReadFile(path), before);
}

TEST_F(Shapelib, DatesLogicalsNullsAndDeletionsFromTheLibrary) {
  const std::string path = Path("kinds.dbf");
  DBFHandle h = DBFCreate(path.c_str());
  ASSERT_NE(h, nullptr);
  // Each add returns the new field's index, 0 to 3 in order, and the writes below address fields
  // by those indexes.
  ASSERT_EQ(DBFAddNativeFieldType(h, "DAY", 'D', 8, 0), 0);
  ASSERT_EQ(DBFAddNativeFieldType(h, "OK", 'L', 1, 0), 1);
  ASSERT_EQ(DBFAddField(h, "SUM", FTDouble, 9, 3), 2);
  ASSERT_EQ(DBFAddField(h, "NAME", FTString, 6, 0), 3);
  DBFWriteAttributeDirectly(h, 0, 0, const_cast<char*>("20240229"));  // the library writes dates as given
  DBFWriteLogicalAttribute(h, 0, 1, 'T');
  DBFWriteDoubleAttribute(h, 0, 2, -12.345);
  DBFWriteStringAttribute(h, 0, 3, "first");
  // Record 1 is null in every field, though only DAY, OK and SUM are checked.
  for (int f = 0; f < 4; ++f) DBFWriteNULLAttribute(h, 1, f);
  DBFWriteAttributeDirectly(h, 2, 0, const_cast<char*>("19991231"));
  DBFWriteLogicalAttribute(h, 2, 1, 'F');
  DBFWriteDoubleAttribute(h, 2, 2, 0.5);
  DBFWriteStringAttribute(h, 2, 3, "gone");
  // Record 2 is fully written before being marked, so skipping it depends on the flag and not on
  // empty values.
  DBFMarkRecordDeleted(h, 2, 1);
  DBFClose(h);

  // The finished file is copied into the fixture's in-memory files and opened with the default DOS
  // character set.
  TTbDBF& t = Open(dbftest::ReadFile(path));
  // The deleted record still counts: 3 records, of which only two are visited.
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(t.FieldByName("DAY").AsDate(), (dbf::TDateValue{2024, 2, 29}));
  EXPECT_TRUE(t.FieldByName("OK").AsBoolean());
  EXPECT_DOUBLE_EQ(t.FieldByName("SUM").AsFloat(), -12.345);
  // SUM is 9 wide with 3 decimals, so the display keeps all three digits.
  EXPECT_EQ(t.FieldByName("SUM").DisplayText(), "-12.345");
  // NAME is 6 wide, so the 5-letter value carries one trailing space.
  EXPECT_EQ(t.FieldByName("NAME").AsString(), "first ");
  t.Next();
  for (const char* f : {"DAY", "OK", "SUM"}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(t.FieldByName(f).IsNull());  // shapelib's nulls read as nulls
  }
  t.Next();
  EXPECT_TRUE(t.Eof());  // the third record is deleted
}

TEST_F(Shapelib, TablesWeWriteAreReadByShapelib) {
  const std::string path = CreateCheck();
  // One record from the tool, so the edit below changes a record the table did not write itself.
  RunTool({"dbfadd", path, "Old", "1", "1", "1"});
  {
    TTbDBF t;
    t.SetFormatSettings(locale_);
    t.SetTableName(path);
    t.Open();
    // Only PRICE of the first record changes; dbfdump later shows it as 2.50 beside the unchanged
    // name Old.
    t.Edit();
    t.FieldByName("PRICE").SetAsFloat(2.5);
    t.Post();
    const struct {
      std::string name;
      double price, kolvo;
      int otdel;
    } rows[] = {{A("Хлеб ржаной"), 19.99, 1.5, 2}, {A("Ёжики"), 1234567.891, 0.125, 8}, {"Gone", 1, 1, 1}};
    for (const auto& r : rows) {
      t.Append();
      t.FieldByName("NAME").SetAsString(r.name);
      t.FieldByName("PRICE").SetAsFloat(r.price);
      t.FieldByName("KOLVO").SetAsFloat(r.kolvo);
      t.FieldByName("OTDEL").SetAsInteger(r.otdel);
      t.Post();
    }
    // Delete acts on the current record, the last one appended ("Gone"), which becomes record 3 in
    // shapelib's numbering.
    t.Delete();
    t.Close();
  }
  // With -m the dump is one "Record:" line per record and one "NAME: value" line per field, as the
  // expected text below spells out.
  const std::string dump = RunTool({"dbfdump", "-m", path});
  // dbfdump prints each field at its width: texts padded on the right, numbers on the left.
  const auto record = [](int no, const std::string& name, const char* price, const char* kolvo, const char* otdel) {
    const auto right = [](const std::string& v, std::size_t w) { return std::string(w - v.size(), ' ') + v; };
    return "\nRecord: " + std::to_string(no) + "\nNAME: " + name + std::string(40 - name.size(), ' ') +
           "\nPRICE: " + right(price, 10) + "\nKOLVO: " + right(kolvo, 10) + "\nOTDEL: " + right(otdel, 2) + "\n";
  };
  // dbfdump prints the stored bytes as they are, so names written through the table are expected
  // in their cp::WinToDos form.
  const std::string expected = record(0, "Old", "2.50", "1.000", "1") +
                               record(1, cp::WinToDos(A("Хлеб ржаной")), "19.99", "1.500", "2") +
                               record(2, cp::WinToDos(A("Ёжики")), "1234567.89", "0.125", "8") +
                               record(3, "Gone", "1.00", "1.000", "1") + "(DELETED)\n";
  EXPECT_EQ(dump, expected);

  DBFHandle h = DBFOpen(path.c_str(), "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(DBFGetRecordCount(h), 4);
  // Record 2 is the "Ёжики" row; only the last record carries the deletion mark.
  EXPECT_FALSE(DBFIsRecordDeleted(h, 2));
  EXPECT_TRUE(DBFIsRecordDeleted(h, 3));
  // shapelib reads back the rounded stored text, so the written .891 comes back as .89.
  EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 2, 1), 1234567.89);
  // Field 3 is OTDEL, and record 1 is the "Хлеб ржаной" row with department 2.
  EXPECT_EQ(DBFReadIntegerAttribute(h, 1, 3), 2);
  DBFClose(h);
}

}  // namespace
