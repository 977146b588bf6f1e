#pragma once
// The least of a dataset that a table class plugs into: fields, navigation, bookmarks, the browse,
// edit and insert states with post and cancel, append and delete, events and the filter switch.
// The table supplies the record access through the protected virtual operations; one record
// buffer holds the current record and a second one receives each record fetched.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbf/Errors.h"
#include "dbf/Field.h"
#include "platform/LocaleFormats.h"

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
enum class TGetMode { gmCurrent, gmNext, gmPrior };
enum class TGetResult { grOK, grBOF, grEOF, grError };
enum class TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum class TDataAction { daFail, daAbort, daRetry };

using TRecordBuffer = char*;
using TBookmark = std::vector<char>;
using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
using TDataSetErrorEvent = std::function<void(TDataSet&, const std::exception&, TDataAction&)>;

class TDataSet {
 public:
  TDataSet();
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  // Opening and closing; any exception of the table's open leaves the dataset closed.
  void Open();
  void Close();
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  void SetActive(bool value) { value ? Open() : Close(); }
  TDataSetState State() const { return state_; }

  // Navigation over the visible records. Each move first posts a modified record being edited
  // or inserted, or cancels an unmodified one.
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);  // returns the number of records actually moved over
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  // True when there is no current record and no record is being inserted.
  bool IsEmpty() const { return !hasRecord_ && state_ != TDataSetState::dsInsert; }
  int RecordCount();
  int RecNo();
  void SetRecNo(int value);

  // Bookmarks: an empty bookmark when there is no current record. GotoBookmark raises the
  // table's error for a bookmark outside the records and EDatabaseError("Record not found") for
  // one that is no longer visible.
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& bookmark);

  // Editing. Edit on an empty dataset inserts. Delete on an empty dataset raises EDatabaseError.
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  bool Modified() const { return modified_; }

  // Fields, in field order. FieldByName ignores the case of Latin letters and raises
  // EDatabaseError("Field 'X' not found"); FindField answers nullptr instead.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index) const;
  TField& FieldByName(const std::string& name) const;
  TField* FindField(const std::string& name) const;
  const std::vector<TFieldDef>& FieldDefs() const { return fieldDefs_; }

  // The filter text and switch only store their value; the table applies them at the next move.
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& value) { filter_ = value; }
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool value) { filtered_ = value; }

  // The regional settings used to convert values to and from text.
  const TLocaleFormats& FormatSettings() const { return formats_; }
  void SetFormatSettings(const TLocaleFormats& formats) { formats_ = formats; }

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert,
      BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete,
      AfterDelete, BeforeScroll, AfterScroll, OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnDeleteError, OnEditError, OnPostError;

  // The value of a field in the current record; false when it is null. The table converts it.
  virtual bool GetFieldData(TField& field, void* buffer) = 0;
  // Stores a value into the current record (nullptr: the field's null).
  virtual void SetFieldData(TField& field, const void* buffer) = 0;

 protected:
  // Record buffers of the table's own layout.
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  virtual void GetBookmarkData(TRecordBuffer buffer, void* data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, const void* data) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;
  virtual int GetRecordSize() = 0;
  // Cursor movements and record access.
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalGotoBookmark(const void* bookmark) = 0;
  virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
  virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
  virtual void InternalEdit() {}
  virtual void InternalPost() = 0;
  virtual void InternalDelete() = 0;
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual int GetRecordCount() = 0;
  virtual int GetRecNo() = 0;
  virtual void InternalSetRecNo(int value) = 0;

  // Services for the table.
  void SetBookmarkSize(int size) { bookmarkSize_ = size; }
  std::vector<TFieldDef>& MutableFieldDefs() { return fieldDefs_; }
  // Creates one field per definition; EDatabaseError "Field 'X' is of an unknown type".
  void CreateFields();
  void DestroyFields();
  // The buffer whose fields are read and written: the current record, the record being computed
  // during OnCalcFields, or nullptr when there is none.
  TRecordBuffer ActiveRecordBuffer() const;
  // Lets OnCalcFields see a record just fetched.
  void GetCalcFields(TRecordBuffer buffer);
  // Re-reads the current record, or the next visible one, or the prior one.
  void Resync(bool exact);
  // Tells the dataset that a field of the current record changed.
  void FieldChanged() { modified_ = true; }
  void CheckActive() const;
  void DoBeforeScroll() { Fire(BeforeScroll); }
  void DoAfterScroll() { Fire(AfterScroll); }

 private:
  void CheckBrowseMode();
  void UpdateCursorPos();
  bool Fetch(TGetMode mode);
  void Fire(const TDataSetNotifyEvent& event) { if (event) event(*this); }
  bool CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& onError);
  void InsertRecord(TBookmarkFlag flag);
  void FreeBuffers();

  TDataSetState state_ = TDataSetState::dsInactive;
  TRecordBuffer active_ = nullptr;
  TRecordBuffer fetch_ = nullptr;
  TRecordBuffer calc_ = nullptr;
  bool hasRecord_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  int bookmarkSize_ = 0;
  TBookmark insertedFrom_;  // the record to go back to when an insert is cancelled
  std::vector<TFieldDef> fieldDefs_;
  std::vector<std::unique_ptr<TField>> fields_;
  std::string filter_;
  bool filtered_ = false;
  TLocaleFormats formats_;
};
