/*
 * Checks how TTbDBF turns a field's stored bytes into values. Strings depend on the chosen
 * character set, numbers on the locale's decimal separator, and dates and logicals on their stored
 * forms. Field names, types and the errors for wrong accessors are checked too. Most cases use
 * One(), which builds a one-field, one-record table from a descriptor and a stored text, opens it
 * through the fixture and hands back that field.
 */
#include <gtest/gtest.h>

#include "dbf/tests/TableFixture.h"
#include "platform/CodePage.h"

namespace {

using dbftest::TTable;

class FieldRead : public dbftest::TTableTest {
 protected:
  // Opens a one-field table holding `stored` and returns that field.
  TField& One(char type, int length, int decimals, const std::string& stored, TCharSet cs = csDos886) {
    TTable t({{"F", type, length, decimals}});
    t.Add({stored});
    // The character set decides the string reading: csDos886 converts DOS bytes, while csCp1251
    // copies them unchanged, as the cases below show.
    return Open(t.Bytes(), cs).FieldByName("F");
  }
};

// Each value goes into an 8-byte character field. Shorter values read back padded with blanks to 8
// bytes, except where a NUL cuts the text off.
TEST_F(FieldRead, StringsInBothCodePages) {
  const std::string dosMoloko = "\x8C\x8E\x8B\x8E\x8A\x8E";  // МОЛОКО in the DOS code page
  struct Case {
    std::string stored;
    TCharSet cs;
    std::string expected;
  } cases[] = {
      {dosMoloko, csDos886, A("МОЛОКО") + "  "},       // trailing blanks stay part of the value
      {dosMoloko, csCp1251, dosMoloko + "  "},          // copied byte for byte
      {"\xF0\xAB\xAA\xA0 \xF1", csDos886, A("Ёлка ё  ")},  // Ё and ё are letters too
      {"\xF0\xF1", csCp1251, std::string("\xF0\xF1") + "      "},
      {"Bread 2%", csDos886, "Bread 2%"},              // no Cyrillic: unchanged
      {std::string("AB\0CD", 5), csDos886, "AB"},       // a NUL ends the text
      {"\xB0\xDB\xF2\x7F", csDos886, "\xB0\xDB\xF2\x7F    "},  // DOS graphics pass unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TField& f = One('C', 8, 0, c.stored, c.cs);
    EXPECT_EQ(f.DataType(), TFieldType::ftString);
    // Size is the declared field length, whatever text is stored.
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.AsString(), c.expected);
    EXPECT_FALSE(f.IsNull());
  }
}

// A blank value or one that does not parse reads as null, and AsFloat then gives 0. For example,
// "12,50" is null while the separator is '.', but 12.5 once it is ','. "inf", "1.2.3" and a lone
// "." are also rejected.
TEST_F(FieldRead, NumbersWithTheirNulls) {
  struct Case {
    std::string stored;
    char separator;
    bool null;
    double value;
  } cases[] = {
      {"12.50", '.', false, 12.5},
      {"", '.', true, 0},
      {"12,50", '.', true, 0},       // the system's separator is '.': no number
      {"12,50", ',', false, 12.5},
      {"12.50", ',', false, 12.5},   // '.' in the file is always the decimal point
      {"-3", '.', false, -3},
      {"1e3", '.', false, 1000},
      {"\t7.25\x01", '.', false, 7.25},  // control characters are trimmed
      {"abc", '.', true, 0},
      {"1.2.3", '.', true, 0},
      {"inf", '.', true, 0},
      {".", '.', true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " with " + c.separator);
    // Changed before One, so that the table opened there reads with this separator.
    locale_.DecimalSeparator = c.separator;
    TField& f = One('N', 8, 2, c.stored);
    EXPECT_EQ(f.IsNull(), c.null);
    EXPECT_DOUBLE_EQ(f.AsFloat(), c.value);
  }
}

// The display format follows the decimals: 2 gives "0.00", 0 gives none and 4 gives "0.0000".
// AsString uses the system separator and drops trailing zeros, so 12.5 reads "12,5", while
// DisplayText pads to the decimals, giving "12,50". AsInteger rounds 2.5 to 2 and -3.5 to -4. A
// blank number reads as "" and 0.
TEST_F(FieldRead, NumberTextsIntegersAndDisplayFormats) {
  locale_.DecimalSeparator = ',';
  TTable t({{"PRICE", 'N', 8, 2}, {"OTDEL", 'N', 2, 0}, {"RATE", 'F', 12, 4}});
  t.Add({"12.5", "3", "2.5"}).Add({"12345.67", "", "-3.5"});
  TTbDBF& tb = Open(t.Bytes());
  TField& price = tb.FieldByName("price");  // names are found in any case
  EXPECT_EQ(price.DisplayFormat(), "0.00");
  EXPECT_EQ(tb.FieldByName("OTDEL").DisplayFormat(), "");
  EXPECT_EQ(tb.FieldByName("RATE").DisplayFormat(), "0.0000");
  EXPECT_EQ(price.AsString(), "12,5");
  EXPECT_EQ(price.DisplayText(), "12,50");
  EXPECT_EQ(tb.FieldByName("OTDEL").AsInteger(), 3);
  EXPECT_EQ(tb.FieldByName("RATE").AsInteger(), 2);  // half to even
  tb.Next();
  EXPECT_EQ(price.DisplayText(), "12345,67");
  EXPECT_EQ(tb.FieldByName("OTDEL").AsString(), "");
  EXPECT_EQ(tb.FieldByName("OTDEL").AsInteger(), 0);
  EXPECT_EQ(tb.FieldByName("RATE").AsInteger(), -4);
  // FieldByName throws for an unknown name, while FindField reports it as nullptr.
  EXPECT_THROW(tb.FieldByName("NOPE"), EDatabaseError);
  EXPECT_EQ(tb.FindField("NOPE"), nullptr);
}

// Dates are stored as YYYYMMDD and read as DD.MM.YYYY text. All zeros or all blanks is null, with
// an empty text and a default-constructed date.
TEST_F(FieldRead, Dates) {
  struct Case {
    std::string stored;
    bool null;
    dbf::TDateValue date;
    std::string text;
  } cases[] = {
      {"20240229", false, {2024, 2, 29}, "29.02.2024"},
      {"00010101", false, {1, 1, 1}, "01.01.0001"},
      {"99991231", false, {9999, 12, 31}, "31.12.9999"},
      {"00000000", true, {}, ""},
      {"        ", true, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TField& f = One('D', 8, 0, c.stored);
    EXPECT_EQ(f.IsNull(), c.null);
    EXPECT_EQ(f.AsDate(), c.date);
    EXPECT_EQ(f.AsString(), c.text);
  }
  // 30 December 1899 is day 0 of the platform's date-time numbers.
  EXPECT_DOUBLE_EQ(One('D', 8, 0, "18991231").AsFloat(), 1.0);
}

// AsString throws EConvertError when the stored date cannot exist. The message rearranges the
// stored parts into DD.MM.YYYY, even when they are not digits: "2024AB01" becomes '01.AB.2024'.
TEST_F(FieldRead, ImpossibleDatesRaiseTheConversionError) {
  const char* cases[][2] = {
      {"20230230", "'30.02.2023' is not a valid date"},
      {"20231301", "'01.13.2023' is not a valid date"},
      {"2024AB01", "'01.AB.2024' is not a valid date"},
      {"00000001", "'01.00.0000' is not a valid date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    TField& f = One('D', 8, 0, c[0]);
    try {
      f.AsString();
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c[1]);
    }
  }
}

// Only uppercase T, Y and S read as true, and F and N as false. Any other byte, lowercase
// included, is null: AsBoolean gives false and AsString gives an empty text.
TEST_F(FieldRead, Logicals) {
  struct Case {
    const char* stored;
    bool null;
    bool value;
  } cases[] = {
      {"T", false, true}, {"Y", false, true}, {"S", false, true}, {"F", false, false},
      {"N", false, false}, {" ", true, false}, {"?", true, false}, {"t", true, false}, {"y", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TField& f = One('L', 1, 0, c.stored);
    EXPECT_EQ(f.IsNull(), c.null);
    EXPECT_EQ(f.AsBoolean(), c.value);
    EXPECT_EQ(f.AsString(), c.null ? "" : c.value ? "True" : "False");
  }
}

// FieldNo counts from 1, so Fields(2) is field 3. Fields(4) is past the four fields and throws.
// Reading a logical as a float, or a date as an integer, is refused with EDatabaseError.
TEST_F(FieldRead, FieldNamesAndTypes) {
  TTable t({{A("ЦЕНА"), 'N', 5}, {"ABCDEFGHIJK", 'C', 3}, {"OK", 'L', 1}, {"WHEN", 'D', 8}});
  TTbDBF& tb = Open(t.Bytes());
  ASSERT_EQ(tb.FieldCount(), 4);
  EXPECT_EQ(tb.Fields(0).FieldName(), "\x96\x85\x8D\x80");  // ЦЕНА in the DOS code page
  EXPECT_EQ(tb.Fields(1).FieldName(), "ABCDEFGHIJK");        // no NUL: all 11 bytes, not the type
  EXPECT_EQ(tb.Fields(1).DataType(), TFieldType::ftString);
  EXPECT_EQ(tb.Fields(2).DataType(), TFieldType::ftBoolean);
  EXPECT_EQ(tb.Fields(3).DataType(), TFieldType::ftDate);
  EXPECT_EQ(tb.Fields(0).DataType(), TFieldType::ftFloat);
  EXPECT_EQ(tb.Fields(2).FieldNo(), 3);
  EXPECT_THROW(tb.Fields(4), EDatabaseError);
  EXPECT_THROW(tb.FieldByName("OK").AsFloat(), EDatabaseError);
  EXPECT_THROW(tb.FieldByName("WHEN").AsInteger(), EDatabaseError);
}

}  // namespace
