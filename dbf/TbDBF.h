#pragma once
// A dataset over one dBase table file: the receipt tables that the accounting configuration
// writes are read through it, and records can be edited, appended and marked deleted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbf/DataSet.h"
#include "dbf/Errors.h"
#include "dbf/Filter.h"
#include "dbf/RecordWindow.h"
#include "dbf/TableFile.h"

// How the text of string fields is held on disk.
enum TCharSet {
  csDos886,  // the DOS Cyrillic code page, converted letter by letter on every read and write
  csCp1251   // Windows-1251, copied unchanged
};

class TTbDBF : public TDataSet {
 public:
  // Regional settings start as the system's; SetFormatSettings fixes them. The table file is
  // opened from `files`, the system's files when none (or null) is given.
  TTbDBF();
  explicit TTbDBF(std::shared_ptr<ITableFileSystem> files);
  ~TTbDBF() override;

  // The full path of the .dbf file. Changing it on an open table raises EDatabaseError.
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& value);
  // A read-only table opens its file for reading only and never writes: editing posts nothing,
  // deleting does nothing, and posting a new record raises EDBFError. Changing it on an open
  // table raises EDatabaseError.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  TCharSet CharSet() const { return charSet_; }
  void SetCharSet(TCharSet value) { charSet_ = value; }

  // True when the record buffer passes the Filter text; asked for every live record the cursor
  // visits while Filtered is set. Never raises.
  bool MatchFilter(const char* buffer);

  bool GetFieldData(TField& field, void* buffer) override;
  // Raises EDBFError when a number does not fit its field.
  void SetFieldData(TField& field, const void* buffer) override;

 protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  void GetBookmarkData(TRecordBuffer buffer, void* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
  int GetRecordSize() override { return recordSize_; }
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  void InternalFirst() override { current_ = -1; }
  void InternalLast() override { current_ = recordCount_; }
  void InternalGotoBookmark(const void* bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return open_; }
  int GetRecordCount() override { return recordCount_; }
  int GetRecNo() override { return current_ < 0 ? 1 : current_ + 1; }
  void InternalSetRecNo(int value) override;

 private:
  struct TFieldInfo {
    int Offset;  // within the record, after the deletion flag
    int Length;
    int Decimals;
  };

  void WriteRecord(std::int32_t index, const char* buffer, const char* operation);

  std::string tableName_;
  bool readOnly_ = false;
  TCharSet charSet_ = csDos886;

  std::shared_ptr<ITableFileSystem> files_;
  std::unique_ptr<TTableFile> file_;
  TRecordWindow window_;
  unsigned char header_[32] = {};
  std::int32_t recordCount_ = 0;
  int recordSize_ = 1;
  std::uint64_t dataStart_ = 0;
  std::int32_t current_ = -1;
  bool open_ = false;
  std::vector<TFieldInfo> fieldInfo_;   // by field number - 1
  std::vector<TFilterField> filterFields_;
  std::unique_ptr<TDbfFilter> filter_;  // the last Filter text, split; rebuilt when the text changes
  char filterSeparator_ = '.';
};
