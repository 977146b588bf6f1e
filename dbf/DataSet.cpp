/*
 * The dataset state machine runs over the table's virtual operations. active_ holds the current
 * record and fetch_ receives each read. A successful read swaps the two buffers, so a failed read
 * leaves the current record untouched. Each move goes through CheckBrowseMode, which posts a
 * modified edit or insert and cancels an unmodified one. Edit, post and delete run through
 * CheckOperation, whose error event can retry, abort or rethrow.
 */
#include "dbf/DataSet.h"

#include "FieldName.h"

#include <utility>

namespace {

bool Editing(TDataSetState s) { return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert; }

}  // namespace

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
  // The table closes itself in its own destructor; here only what is left is released.
  fields_.clear();
}

void TDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

// On any failure the state is reset, the buffers are freed, the cursor is closed if it got opened,
// and the fields are destroyed. The original exception is then rethrown, and any error from
// InternalClose is swallowed.
void TDataSet::Open() {
  if (Active()) return;
  Fire(BeforeOpen);
  try {
    InternalOpen();
    active_ = AllocRecordBuffer();
    fetch_ = AllocRecordBuffer();
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    InternalFirst();
    hasRecord_ = Fetch(TGetMode::gmNext);
  } catch (...) {
    state_ = TDataSetState::dsInactive;
    hasRecord_ = false;
    FreeBuffers();
    if (IsCursorOpen()) {
      try {
        InternalClose();
      } catch (...) {  // the open's own error is the one worth reporting
      }
    }
    DestroyFields();
    throw;
  }
  // The first record was read from the start, so bof_ is true. eof_ is true only when there was no
  // record at all.
  bof_ = true;
  eof_ = !hasRecord_;
  Fire(AfterOpen);
  Fire(AfterScroll);
}

// The flags are cleared before InternalClose. A close that throws still leaves the dataset
// inactive, with its buffers and fields released.
void TDataSet::Close() {
  if (!Active()) return;
  Fire(BeforeClose);
  state_ = TDataSetState::dsInactive;
  hasRecord_ = false;
  bof_ = eof_ = true;
  modified_ = false;
  try {
    InternalClose();
  } catch (...) {
    FreeBuffers();
    DestroyFields();
    throw;
  }
  FreeBuffers();
  DestroyFields();
  Fire(AfterClose);
}

// Both pointers are nulled, so a second call does nothing.
void TDataSet::FreeBuffers() {
  if (active_) FreeRecordBuffer(active_);
  if (fetch_) FreeRecordBuffer(fetch_);
  active_ = fetch_ = nullptr;
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (!Editing(state_)) return;
  if (modified_)
    Post();
  else
    Cancel();
}

// Other reads may have moved the table's cursor, so it is set back onto the current record. This
// is skipped while inserting, or when the buffer's flag is not bfCurrent.
void TDataSet::UpdateCursorPos() {
  if (hasRecord_ && state_ != TDataSetState::dsInsert && GetBookmarkFlag(active_) == TBookmarkFlag::bfCurrent)
    InternalSetToRecord(active_);
}

bool TDataSet::Fetch(TGetMode mode) {
  if (GetRecord(fetch_, mode, true) != TGetResult::grOK) return false;
  std::swap(active_, fetch_);
  return true;
}

void TDataSet::First() {
  CheckBrowseMode();
  Fire(BeforeScroll);
  InternalFirst();
  hasRecord_ = Fetch(TGetMode::gmNext);
  bof_ = true;
  eof_ = !hasRecord_;
  Fire(AfterScroll);
}

// The cursor is placed past the end and read backwards, so eof_ is set and bof_ is true only for
// an empty dataset.
void TDataSet::Last() {
  CheckBrowseMode();
  Fire(BeforeScroll);
  InternalLast();
  hasRecord_ = Fetch(TGetMode::gmPrior);
  eof_ = true;
  bof_ = !hasRecord_;
  Fire(AfterScroll);
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// Example: MoveBy(3) with two records after the current one moves 2, fails the third fetch, sets
// eof_ and returns 2. MoveBy(-1) with bof_ set returns 0 and fires no events. The flag of the
// opposite end is cleared before moving.
int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
  Fire(BeforeScroll);
  int moved = 0;
  const int wanted = distance > 0 ? distance : -distance;
  const TGetMode mode = distance > 0 ? TGetMode::gmNext : TGetMode::gmPrior;
  if (distance > 0)
    bof_ = false;
  else
    eof_ = false;
  while (moved < wanted) {
    UpdateCursorPos();
    if (!hasRecord_ || !Fetch(mode)) {
      if (distance > 0)
        eof_ = true;
      else
        bof_ = true;
      break;
    }
    ++moved;
  }
  Fire(AfterScroll);
  return distance > 0 ? moved : -moved;
}

int TDataSet::RecordCount() {
  CheckActive();
  return GetRecordCount();
}

int TDataSet::RecNo() {
  CheckActive();
  UpdateCursorPos();
  return GetRecNo();
}

void TDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  InternalSetRecNo(value);
}

// The insert buffer has no stored position, so no bookmark is given while inserting.
TBookmark TDataSet::GetBookmark() {
  CheckActive();
  if (!hasRecord_ || state_ == TDataSetState::dsInsert) return {};
  TBookmark b(static_cast<std::size_t>(bookmarkSize_));
  GetBookmarkData(active_, b.data());
  return b;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckBrowseMode();
  if (bookmark.size() != static_cast<std::size_t>(bookmarkSize_) || bookmark.empty())
    throw EDatabaseError("Invalid bookmark");
  Fire(BeforeScroll);
  InternalGotoBookmark(bookmark.data());
  Resync(true);
  Fire(AfterScroll);
}

// With exact set, a current record that is gone raises an error. Otherwise the next record is
// tried, then the prior one. When all fail, bof_ and eof_ both become true and hasRecord_ false.
void TDataSet::Resync(bool exact) {
  TGetResult r = GetRecord(fetch_, TGetMode::gmCurrent, false);
  if (r != TGetResult::grOK) {
    if (exact) throw EDatabaseError("Record not found");
    r = GetRecord(fetch_, TGetMode::gmNext, false);
    if (r != TGetResult::grOK) r = GetRecord(fetch_, TGetMode::gmPrior, false);
  }
  hasRecord_ = r == TGetResult::grOK;
  if (hasRecord_) std::swap(active_, fetch_);
  bof_ = eof_ = !hasRecord_;
}

// With no handler, the action stays daFail and the exception is rethrown. daAbort returns false,
// so the caller skips its state change and its After event. Any other action, such as daRetry,
// runs the operation again. Only std::exception is caught.
bool TDataSet::CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& onError) {
  for (;;) {
    try {
      UpdateCursorPos();
      (this->*operation)();
      return true;
    } catch (const std::exception& e) {
      TDataAction action = TDataAction::daFail;
      if (onError) onError(*this, e, action);
      if (action == TDataAction::daFail) throw;
      if (action == TDataAction::daAbort) return false;
    }
  }
}

void TDataSet::Edit() {
  CheckActive();
  if (Editing(state_)) return;
  if (!hasRecord_) {
    Insert();
    return;
  }
  Fire(BeforeEdit);
  if (!CheckOperation(&TDataSet::InternalEdit, OnEditError)) return;
  state_ = TDataSetState::dsEdit;
  modified_ = false;
  Fire(AfterEdit);
}

void TDataSet::Insert() { InsertRecord(TBookmarkFlag::bfInserted); }
void TDataSet::Append() { InsertRecord(TBookmarkFlag::bfEOF); }

// The bookmark is taken before active_ is overwritten with a blank record, so Cancel can return to
// it. Append also sets eof_, since the record goes at the end.
void TDataSet::InsertRecord(TBookmarkFlag flag) {
  CheckBrowseMode();
  Fire(BeforeInsert);
  Fire(BeforeScroll);
  insertedFrom_ = GetBookmark();
  InternalInitRecord(active_);
  SetBookmarkFlag(active_, flag);
  state_ = TDataSetState::dsInsert;
  modified_ = false;
  if (flag == TBookmarkFlag::bfEOF) {
    bof_ = false;
    eof_ = true;
  }
  Fire(OnNewRecord);
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void TDataSet::Post() {
  CheckActive();
  if (!Editing(state_)) return;
  Fire(BeforePost);
  if (!CheckOperation(&TDataSet::InternalPost, OnPostError)) return;
  state_ = TDataSetState::dsBrowse;
  modified_ = false;
  Resync(false);
  Fire(AfterPost);
}

// An insert started with no current record has an empty bookmark and nothing to go back to, so the
// dataset becomes empty. Otherwise the cursor is repositioned and the record read again.
void TDataSet::Cancel() {
  CheckActive();
  if (!Editing(state_)) return;
  Fire(BeforeCancel);
  const bool inserting = state_ == TDataSetState::dsInsert;
  state_ = TDataSetState::dsBrowse;
  modified_ = false;
  if (inserting && insertedFrom_.empty()) {
    hasRecord_ = false;
    bof_ = eof_ = true;
  } else {
    if (inserting)
      InternalGotoBookmark(insertedFrom_.data());
    else
      UpdateCursorPos();
    Resync(false);  // drops the changes by reading the record again
  }
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // A record that is being inserted has nothing stored to delete, so the insert is cancelled
  // instead.
  if (state_ == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (!hasRecord_) throw EDatabaseError("Cannot perform this operation on an empty dataset");
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  if (!CheckOperation(&TDataSet::InternalDelete, OnDeleteError)) return;
  state_ = TDataSetState::dsBrowse;
  modified_ = false;
  Resync(false);
  Fire(AfterDelete);
  Fire(AfterScroll);
}

TField& TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) throw EDatabaseError("List index out of bounds (" + std::to_string(index) + ")");
  return *fields_[static_cast<std::size_t>(index)];
}

TField* TDataSet::FindField(const std::string& name) const {
  for (const auto& f : fields_)
    if (SameFieldName(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (!f) throw EDatabaseError("Field '" + name + "' not found");
  return *f;
}

// A field of unknown type clears the fields already made, so no partial list is left.
void TDataSet::CreateFields() {
  fields_.clear();
  for (const TFieldDef& def : fieldDefs_) {
    if (def.DataType == TFieldType::ftUnknown) {
      fields_.clear();
      throw EDatabaseError("Field '" + def.Name + "' is of an unknown type");
    }
    fields_.push_back(std::make_unique<TField>(*this, def));
  }
}

void TDataSet::DestroyFields() { fields_.clear(); }

TRecordBuffer TDataSet::ActiveRecordBuffer() const {
  if (state_ == TDataSetState::dsCalcFields) return calc_;
  return IsEmpty() ? nullptr : active_;
}

// The saved state is restored even when the handler throws, so the dataset does not stay in
// dsCalcFields.
void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (!OnCalcFields) return;
  const TDataSetState saved = state_;
  state_ = TDataSetState::dsCalcFields;
  calc_ = buffer;
  try {
    OnCalcFields(*this);
  } catch (...) {
    state_ = saved;
    throw;
  }
  state_ = saved;
}
