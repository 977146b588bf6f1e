#pragma once
// A table object over bytes held in memory, with fixed regional settings so that results never
// depend on the machine's locale; and a scratch folder for the tests that need the system's files.
#include <memory>
#include <string>
#include <vector>

#include "dbf/MemoryTableFiles.h"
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
    files_->Put(path_, bytes);
    table_ = std::make_unique<TTbDBF>(files_);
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

  // The bytes of the table's file as they are now.
  std::string Stored() const { return files_->Bytes(path_); }

  TLocaleFormats locale_ = PointLocale();
  std::shared_ptr<TMemoryTableFiles> files_ = std::make_shared<TMemoryTableFiles>();
  std::string path_ = "t.dbf";
  std::unique_ptr<TTbDBF> table_;
};

}  // namespace dbftest
