/*
 * Checks that TTbDBF raises its dataset events in the expected order for each operation, and that
 * the error handlers and new-record and calculated-field handlers behave as expected. SetUp writes
 * a two-record table into the in-memory files and creates a TTbDBF on it. Through a table of
 * pointers to members, SetUp also binds every notify event to a lambda that appends the event's
 * name to log_. Take() empties that log, so each check sees only the events its own step caused.
 */
#include <gtest/gtest.h>

#include "dbf/tests/TableFixture.h"

namespace {

using dbftest::TTable;
using Log = std::vector<std::string>;

class Events : public dbftest::TTableTest {
 protected:
  void SetUp() override {
    TTableTest::SetUp();
    TTable t({{"NAME", 'C', 4}, {"N", 'N', 3}});
    t.Add({"A", "1"}).Add({"B", "2"});
    files_->Put(path_, t.Bytes());
    table_ = std::make_unique<TTbDBF>(files_);
    table_->SetFormatSettings(locale_);
    table_->SetTableName(path_);
    // Pairs each event's name with a pointer to the TTbDBF member that holds its handler, so that
    // one loop can hook all seventeen events.
    const std::pair<const char*, TDataSetNotifyEvent TTbDBF::*> events[] = {
        {"BeforeOpen", &TTbDBF::BeforeOpen},     {"AfterOpen", &TTbDBF::AfterOpen},
        {"BeforeClose", &TTbDBF::BeforeClose},   {"AfterClose", &TTbDBF::AfterClose},
        {"BeforeInsert", &TTbDBF::BeforeInsert}, {"AfterInsert", &TTbDBF::AfterInsert},
        {"BeforeEdit", &TTbDBF::BeforeEdit},     {"AfterEdit", &TTbDBF::AfterEdit},
        {"BeforePost", &TTbDBF::BeforePost},     {"AfterPost", &TTbDBF::AfterPost},
        {"BeforeCancel", &TTbDBF::BeforeCancel}, {"AfterCancel", &TTbDBF::AfterCancel},
        {"BeforeDelete", &TTbDBF::BeforeDelete}, {"AfterDelete", &TTbDBF::AfterDelete},
        {"BeforeScroll", &TTbDBF::BeforeScroll}, {"AfterScroll", &TTbDBF::AfterScroll},
        {"OnNewRecord", &TTbDBF::OnNewRecord},
    };
    for (const auto& e : events) {
      // The name is copied into the lambda. The lambda also captures this, which is why TearDown
      // must destroy the table before the fixture goes.
      const std::string name = e.first;
      (*table_).*(e.second) = [this, name](TDataSet&) { log_.push_back(name); };
    }
  }

  void TearDown() override {
    table_.reset();  // its close still reports into log_
    TTableTest::TearDown();
  }

  // Returns everything logged so far and leaves the log empty for the next step.
  Log Take() { return std::exchange(log_, {}); }

  Log log_;
};

// The steps run in order on one open table, so each step starts where the previous one left off.
// The second Next reaches the end and still scrolls, but the third does nothing. Insert scrolls
// before OnNewRecord fires. Moving while editing first posts and then scrolls.
TEST_F(Events, EachOperationAnnouncesItself) {
  TTbDBF& t = *table_;
  struct Step {
    const char* what;
    std::function<void()> run;
    Log expected;
  } steps[] = {
      {"open", [&] { t.Open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
      {"next", [&] { t.Next(); }, {"BeforeScroll", "AfterScroll"}},
      {"next at the end", [&] { t.Next(); }, {"BeforeScroll", "AfterScroll"}},
      {"next after the end", [&] { t.Next(); }, {}},
      {"edit", [&] { t.Edit(); }, {"BeforeEdit", "AfterEdit"}},
      {"post", [&] { t.FieldByName("N").SetAsInteger(5); t.Post(); }, {"BeforePost", "AfterPost"}},
      {"insert", [&] { t.Insert(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
      {"cancel", [&] { t.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
      {"delete", [&] { t.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
      {"set record number", [&] { t.SetRecNo(1); }, {"BeforeScroll", "AfterScroll"}},
      {"edit then move", [&] { t.Edit(); t.FieldByName("N").SetAsInteger(7); t.Last(); },
       {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
      {"close", [&] { t.Close(); }, {"BeforeClose", "AfterClose"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    EXPECT_EQ(Take(), s.expected);
  }
}

// These handlers replace the fixture's logging ones. OnCalcFields runs once per fetched record:
// once for A at Open and once for B at Next. The values carry blanks up to the field's 4 bytes.
// The default set in OnNewRecord is visible both before and after Post.
TEST_F(Events, NewRecordDefaultsAndCalculatedValues) {
  TTbDBF& t = *table_;
  t.OnNewRecord = [](TDataSet& d) { d.FieldByName("N").SetAsInteger(42); };
  Log seen;
  t.OnCalcFields = [&seen](TDataSet& d) { seen.push_back(d.FieldByName("NAME").AsString()); };
  t.Open();
  t.Next();
  EXPECT_EQ(seen, (Log{"A   ", "B   "}));  // each record as it is fetched
  t.Append();
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 42);
  t.Post();
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 42);
}

// On a read-only table, Post fails, and OnPostError receives the exception and picks an action.
// With daFail the error is thrown to the caller. With daAbort only BeforePost is logged, the table
// stays in dsInsert, and Cancel then drops the new record.
TEST_F(Events, ErrorHandlersChooseBetweenFailAndAbort) {
  TTbDBF& t = *table_;
  t.SetReadOnly(true);
  t.Open();
  std::string seen;
  TDataAction answer = TDataAction::daFail;
  t.OnPostError = [&](TDataSet&, const std::exception& e, TDataAction& action) {
    seen = e.what();
    action = answer;
  };
  t.Append();
  t.FieldByName("NAME").SetAsString("X");
  EXPECT_THROW(t.Post(), EDBFError);
  EXPECT_EQ(seen, "Post: Table is read-only, the new record was not written");
  answer = TDataAction::daAbort;
  // Clears what Append and the failed Post logged.
  Take();
  t.Post();  // abandoned quietly, still inserting
  EXPECT_EQ(Take(), Log{"BeforePost"});
  EXPECT_EQ(t.State(), TDataSetState::dsInsert);
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 2);
}

// Five bytes are shorter than the 32-byte header. Only BeforeOpen fires, and no field definitions
// are left behind.
TEST_F(Events, AFailedOpenLeavesTheTableClosed) {
  files_->Put(path_, "short");
  EXPECT_THROW(table_->Open(), EDBFError);
  EXPECT_EQ(Take(), Log{"BeforeOpen"});
  EXPECT_FALSE(table_->Active());
  EXPECT_EQ(table_->FieldCount(), 0);
}

}  // namespace
