#pragma once
// A scratch folder and a table object with fixed regional settings, so that results never depend
// on the machine's locale.
#include <memory>
#include <string>
#include <vector>

#include "dbf/TbDBF.h"
#include "dbf/tests/TestTable.h"

namespace dbftest {

inline TLocaleFormats PointLocale() {
  TLocaleFormats f;
  f.DecimalSeparator = '.';
  f.DateSeparator = '.';
  f.ShortDateFormat = "dd.mm.yyyy";
  return f;
}

class TTableTest : public TScratch {
 protected:
  // Opens `bytes` as a table; the table stays open for the test.
  TTbDBF& Open(const std::string& bytes, TCharSet charSet = csDos886, bool readOnly = false) {
    path_ = Put("t.dbf", bytes);
    table_ = std::make_unique<TTbDBF>();
    table_->SetFormatSettings(locale_);
    table_->SetTableName(path_);
    table_->SetCharSet(charSet);
    table_->SetReadOnly(readOnly);
    table_->Open();
    return *table_;
  }

  // The value of `field` in every visible record, going forward from the first.
  std::vector<std::string> Forward(const std::string& field) {
    std::vector<std::string> out;
    for (table_->First(); !table_->Eof(); table_->Next()) out.push_back(table_->FieldByName(field).AsString());
    return out;
  }

  std::vector<std::string> Backward(const std::string& field) {
    std::vector<std::string> out;
    for (table_->Last(); !table_->Bof(); table_->Prior()) out.push_back(table_->FieldByName(field).AsString());
    return out;
  }

  TLocaleFormats locale_ = PointLocale();
  std::string path_;
  std::unique_ptr<TTbDBF> table_;
};

}  // namespace dbftest
