#include <gtest/gtest.h>

#include "dbf/tests/TableFixture.h"
#include "platform/CodePage.h"

namespace {

using dbftest::TTable;
using Ids = std::vector<std::string>;

const std::string kDosMoloko = "\x8C\x8E\x8B\x8E\x8A\x8E";

TTable Shop() {
  TTable t({{"ID", 'C', 2}, {"NAME", 'C', 10}, {"PRICE", 'N', 8, 2}, {"OTDEL", 'N', 4, 2}, {"DAY", 'D', 8},
            {"FLAG", 'L', 1}, {"TIME", 'C', 5}});
  t.Add({"r1", "BREAD", "10.00", "3", "20240115", "T", "10:15"});
  t.Add({"r2", "MILK", "9.50", "3", "20240201", "y", "9:05"});
  t.Add({"r3", "", "", "3.00", "20231231", "S", "12:30"});
  t.Add({"r4", "BREADS", "12.5", "1", "", "F", "x"});
  t.Add({"r5", kDosMoloko, "10", "2", "20240131", "?", "9:30"});
  t.AddDeleted({"r6", "BREAD", "10", "3", "20240115", "T", "10:15"});
  return t;
}

class Filter : public dbftest::TTableTest {
 protected:
  Ids Shown(const std::string& filter) {
    table_->SetFilter(filter);
    table_->SetFiltered(true);
    Ids out;
    for (table_->First(); !table_->Eof(); table_->Next()) out.push_back(table_->FieldByName("ID").AsString());
    return out;
  }
};

TEST_F(Filter, ConditionsConnectivesAndOperators) {
  const Ids all = {"r1", "r2", "r3", "r4", "r5"};
  struct Case {
    std::string filter;
    Ids shown;
  } cases[] = {
      // numbers
      {"OTDEL=3", {"r1", "r2", "r3"}},
      {"OTDEL = 3", {"r1", "r2", "r3"}},
      {"PRICE<>10", {"r2", "r4"}},  // a blank price is no number: not shown
      {"PRICE=9.5", {"r2"}},
      {"PRICE>10", {"r4"}},
      {"PRICE<=9.5", {"r2"}},
      {"PRICE>=9,5", {}},  // not a number on a system with a decimal point
      // texts: the stored bytes, case-sensitive, the shorter text first
      {"NAME>=BREAD", {"r1", "r2", "r4", "r5"}},
      {"NAME>BREAD", {"r2", "r4", "r5"}},
      {"NAME<BREADS", {"r1", "r3"}},
      {"NAME=", {"r3"}},
      {"NAME=milk", {}},
      {"name=MILK", {"r2"}},
      {"NAME=" + A("МОЛОКО"), {}},  // the file holds DOS bytes, compared unconverted
      {"NAME=" + kDosMoloko, {"r5"}},
      // dates
      {"DAY>=20240101 and DAY<20240201", {"r1", "r5"}},
      {"DAY<>20240115", {"r2", "r3", "r5"}},  // a blank date is no date
      {"DAY<>2024-1-1", {}},  // a value that is no date makes every comparison false
      // logicals
      {"FLAG=Y", {"r1", "r2", "r3"}},
      {"FLAG=s", {"r1", "r2", "r3"}},
      {"FLAG=YES", {"r4", "r5"}},
      {"FLAG>=T", {"r1", "r2", "r3"}},
      {"FLAG>= T", all},  // the character right after ">=" decides: a blank is false
      {"FLAG<>T", {"r4", "r5"}},
      {"FLAG>F", {"r1", "r2", "r3"}},
      {"FLAG<Y", {"r4", "r5"}},
      // times on text fields
      {"TIME#>=9:30", {"r1", "r3", "r5"}},
      {"TIME#<10:00", {"r2", "r5"}},
      {"TIME#<>9:05", {"r1", "r3", "r5"}},
      {"TIME#=x", {}},
      {"PRICE#=10", {}},  // only on text fields
      {"TIME#10:15", {}},  // "#" without a comparison
      // connectives, strictly left to right
      {"OTDEL=3 or OTDEL=1 and PRICE>=10", {"r1", "r4"}},
      {"OTDEL=1 and PRICE>=10 or OTDEL=3", {"r1", "r2", "r3", "r4"}},
      {"OTDEL=3 AND PRICE<10", {"r2"}},
      {"OTDEL=3 and PRICE<10", {"r2"}},
      {"OTDEL=3 And OTDEL=1", {}},  // one condition whose value is "3 And OTDEL=1"
      {"OTDEL=3 Or OTDEL=1", {}},
      {"OTDEL=1 OR OTDEL=2", {"r4", "r5"}},
      {"OTDEL=3 or OTDEL=1 or OTDEL=2 or PRICE=0 or NAME=x or ID=r9", all},  // more than five conditions
      {"ID=r1 or ID=r2 or ID=r3 or ID=r4 or ID=r5 and ID=r5", {"r5"}},
      // what always shows every live record
      {"", all},
      {"BREAD", all},
      {"OTDEL=1 and NAME", all},  // a condition without operator accepts at once
      {"NOSUCH=1", all},
      {"NOSUCH=1 and OTDEL=2", {"r5"}},
  };
  Open(Shop().Bytes(), csCp1251);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(Shown(c.filter), c.shown);
  }
  table_->SetFiltered(false);
  EXPECT_EQ(Forward("ID"), all);
  EXPECT_EQ(table_->RecordCount(), 6);  // the filter does not change the count
}

TEST_F(Filter, DecimalCommaSystems) {
  locale_.DecimalSeparator = ',';
  Open(Shop().Bytes(), csCp1251);
  EXPECT_EQ(Shown("PRICE>=9,5 and PRICE<10"), Ids{"r2"});
  EXPECT_EQ(Shown("PRICE=9.5"), Ids{"r2"});
}

TEST_F(Filter, ChangesTakeEffectAtTheNextMove) {
  TTbDBF& t = Open(Shop().Bytes(), csCp1251);
  t.SetFilter("OTDEL=1");
  t.SetFiltered(true);
  EXPECT_EQ(t.FieldByName("ID").AsString(), "r1");  // the current record stays
  t.Next();
  EXPECT_EQ(t.FieldByName("ID").AsString(), "r4");
  t.SetFilter("OTDEL=3");
  t.Prior();
  EXPECT_EQ(t.FieldByName("ID").AsString(), "r3");
  t.SetRecNo(5);  // hidden by the filter: the next shown record, or the prior one
  EXPECT_EQ(t.FieldByName("ID").AsString(), "r3");
}

}  // namespace
