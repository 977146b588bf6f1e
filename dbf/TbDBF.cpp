/*
 * Implements the dataset over a dBase file. InternalOpen reads the layout, builds the field
 * definitions and the per-field offset tables, and points a record window at the data. GetRecord
 * moves the zero-based index current_, copies that record into a buffer and skips deleted and
 * filtered-out records. GetFieldData and SetFieldData convert between the field text in the active
 * record buffer and typed values, and InternalPost and InternalDelete write whole records back
 * through WriteRecord. The 32-byte header copied at open is rewritten at close only when the
 * record count changed or its size word is 0.
 */
#include "dbf/TbDBF.h"

#include <cstring>
#include <limits>

#include "dbf/TableLayout.h"
#include "dbf/Values.h"
#include "platform/CodePage.h"

namespace {

// Both 'N' and 'F' are read as floating values; any other letter gives ftUnknown, on which
// GetFieldData and SetFieldData raise EDBFError.
TFieldType TypeOfLetter(char letter) {
  switch (letter) {
    case 'C': return TFieldType::ftString;
    case 'D': return TFieldType::ftDate;
    case 'N':
    case 'F': return TFieldType::ftFloat;
    case 'L': return TFieldType::ftBoolean;
    default: return TFieldType::ftUnknown;
  }
}

// Writes the low `bytes` bytes of v, least significant first; for example, 63 with 2 bytes gives
// 0x3F, 0x00.
void PutLe(unsigned char* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Reads bytes back least significant first, so 0x3F, 0x00 gives 63.
std::uint32_t GetLe(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

}  // namespace

TTbDBF::TTbDBF() : TTbDBF(nullptr) {}

// A null file system falls back to the system's, so files_ is never null after construction.
TTbDBF::TTbDBF(std::shared_ptr<ITableFileSystem> files) : files_(files ? std::move(files) : SystemTableFiles()) {
  SetFormatSettings(SystemLocaleFormats());
}

TTbDBF::~TTbDBF() {
  try {
    Close();
  } catch (...) {  // a destructor cannot report a failed header rewrite
  }
}

void TTbDBF::SetTableName(const std::string& value) {
  if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
  tableName_ = value;
}

void TTbDBF::SetReadOnly(bool value) {
  if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
  readOnly_ = value;
}

// ---- open and close -------------------------------------------------------------------------

void TTbDBF::InternalOpen() {
  // Existence is checked first so that a missing table gives this message rather than whatever
  // Open would report.
  if (!files_->Exists(tableName_)) throw EDBFError("Open: Table file not found");
  // The file is opened for writing unless the table is read-only, because posts and the header
  // rewrite at close need write access.
  file_ = files_->Open(tableName_, !readOnly_);
  try {
    const TTableLayout layout = ReadTableLayout(*file_);
    // The header is kept so that InternalClose can patch the count and size words into it and
    // write it back.
    std::memcpy(header_, layout.Header, sizeof header_);
    current_ = -1;
    // A bookmark is the 32-bit index of a record.
    SetBookmarkSize(sizeof(std::int32_t));

    std::vector<TFieldDef>& defs = MutableFieldDefs();
    defs.clear();
    fieldInfo_.clear();
    filterFields_.clear();
    for (const TTableFieldLayout& f : layout.Fields) {
      TFieldDef d;
      d.Name = f.Name;
      d.DataType = TypeOfLetter(f.Type);
      // Only string fields carry a size.
      d.Size = f.Type == 'C' ? f.Length : 0;
      // FieldNo is 1-based and equals the fieldInfo_ index + 1, which GetFieldData and
      // SetFieldData rely on.
      d.FieldNo = static_cast<int>(defs.size()) + 1;
      defs.push_back(d);
      fieldInfo_.push_back({f.Offset, f.Length, f.Decimals});
      // Filter fields take offsets counted from the start of the record, flag byte included,
      // because MatchFilter is given the whole record buffer.
      filterFields_.push_back({f.Name, f.Type, f.Offset + 1, f.Length});
    }
    recordSize_ = layout.RecordSize;
    dataStart_ = static_cast<std::uint64_t>(layout.HeaderSize);
    window_.Reset(file_.get(), dataStart_, recordSize_);

    CreateFields();
    for (int i = 0; i < FieldCount(); ++i) {
      const TFieldInfo& info = fieldInfo_[static_cast<std::size_t>(i)];
      // For example, a float field with 2 decimals gets the display format "0.00".
      if (Fields(i).DataType() == TFieldType::ftFloat && info.Decimals > 0)
        Fields(i).SetDisplayFormat("0." + std::string(static_cast<std::size_t>(info.Decimals), '0'));
    }
    // The old filter is dropped so that it is split again against this table's fields.
    filter_.reset();
    recordCount_ = static_cast<std::int32_t>(layout.RecordCount);
    // open_ is set last, so a failure anywhere above leaves the cursor closed and the header is
    // never rewritten for it.
    open_ = true;
  } catch (...) {
    // The partly opened state is released before rethrowing; with no file, a later InternalClose
    // returns at once.
    file_.reset();
    fieldInfo_.clear();
    filterFields_.clear();
    throw;
  }
}

void TTbDBF::InternalClose() {
  // A table that was never opened, or is already closed, has nothing to release.
  if (!file_) return;
  std::exception_ptr error;
  // Only a table that opened completely and may write updates its header; a table that was only
  // read keeps its file byte for byte.
  if (open_ && !readOnly_) {
    const std::uint32_t storedCount = GetLe(header_ + 4, 4);
    const std::uint32_t storedSize = GetLe(header_ + 10, 2);
    // The header is written when records were appended or when its record-size word is 0, and both
    // words are set together. For example, 5 records of 63 bytes are stored as 05 00 00 00 at byte
    // 4 and 3F 00 at byte 10.
    if (storedCount != static_cast<std::uint32_t>(recordCount_) || storedSize == 0) {
      PutLe(header_ + 10, static_cast<std::uint32_t>(recordSize_), 2);
      PutLe(header_ + 4, static_cast<std::uint32_t>(recordCount_), 4);
      try {
        file_->WriteAt(0, header_, sizeof header_);
      } catch (...) {
        // The failure is kept and raised only after the teardown below, so the fields and the file
        // are released even when this write fails.
        error = std::current_exception();
      }
    }
  }
  DestroyFields();
  fieldInfo_.clear();
  filterFields_.clear();
  filter_.reset();
  current_ = -1;
  open_ = false;
  window_.Reset(nullptr, 0, 1);
  file_.reset();
  if (error) std::rethrow_exception(error);
}

// ---- record buffers: the record's bytes, the index as bookmark, the flag, 3 spare bytes ------

TRecordBuffer TTbDBF::AllocRecordBuffer() {
  // The buffer holds recordSize_ record bytes, then a 4-byte record index used as the bookmark, 1
  // flag byte and 3 spare bytes, so a 63-byte record gets a 71-byte buffer. Filling it with blanks
  // starts a new record with a live flag and blank fields.
  TRecordBuffer b = new char[static_cast<std::size_t>(recordSize_) + 8];
  std::memset(b, ' ', static_cast<std::size_t>(recordSize_) + 8);
  return b;
}

void TTbDBF::FreeRecordBuffer(TRecordBuffer& buffer) {
  delete[] buffer;
  // Nulling the pointer makes a second call delete nothing.
  buffer = nullptr;
}

// memcpy is used because the bookmark sits at an arbitrary byte offset that need not be aligned
// for an int32.
void TTbDBF::GetBookmarkData(TRecordBuffer buffer, void* data) { std::memcpy(data, buffer + recordSize_, 4); }

TBookmarkFlag TTbDBF::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<TBookmarkFlag>(buffer[recordSize_ + 4]);
}

void TTbDBF::SetBookmarkData(TRecordBuffer buffer, const void* data) { std::memcpy(buffer + recordSize_, data, 4); }

void TTbDBF::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  buffer[recordSize_ + 4] = static_cast<char>(flag);
}

void TTbDBF::InternalInitRecord(TRecordBuffer buffer) {
  // The spare bytes are blanked along with the record, as AllocRecordBuffer does.
  std::memset(buffer, ' ', static_cast<std::size_t>(recordSize_) + 8);
}

// ---- navigation -----------------------------------------------------------------------------

TGetResult TTbDBF::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  // An empty table is at its end in every mode, gmCurrent included.
  if (recordCount_ == 0) return TGetResult::grEOF;
  // A move is repeated in the same direction until it lands on a visible record or runs off an
  // end.
  for (;;) {
    TGetResult result = TGetResult::grOK;
    switch (mode) {
      case TGetMode::gmCurrent:
        if (current_ < 0 || current_ >= recordCount_) result = TGetResult::grError;
        break;
      case TGetMode::gmNext:
        // For example, with 3 records and current_ = 2, gmNext sets current_ to 3 and reports
        // grEOF; this is the same position InternalLast sets.
        if (current_ < recordCount_ - 1) {
          ++current_;
        } else {
          current_ = recordCount_;
          result = TGetResult::grEOF;
        }
        break;
      case TGetMode::gmPrior:
        if (current_ > 0) {
          --current_;
        } else {
          // -1 is the position before the first record, the one InternalFirst sets, so a following
          // gmNext reads record 0.
          current_ = -1;
          result = TGetResult::grBOF;
        }
        break;
    }
    if (result != TGetResult::grOK) {
      if (result == TGetResult::grError && doCheck) throw EDBFError("GetRecord: Invalid record");
      return result;
    }
    // The file held every record at open and nobody else may write it; a record that cannot be
    // read now is a fault, not a record with the previous record's bytes.
    if (!window_.Read(current_, buffer))
      throw EDBFError("GetRecord: Record " + std::to_string(current_ + 1) + " lies beyond the end of the file");
    // Calculated fields are filled from the bytes just read, before the index and flag are stored
    // after the record.
    GetCalcFields(buffer);
    SetBookmarkData(buffer, &current_);
    SetBookmarkFlag(buffer, TBookmarkFlag::bfCurrent);

    // A '*' in the flag byte marks a deleted record. Deleted records are skipped even without a
    // filter, and the filter is consulted only for live ones.
    const bool visible = buffer[0] != '*' && (!Filtered() || MatchFilter(buffer));
    if (visible) return TGetResult::grOK;
    // gmCurrent cannot move on, so a current record that is deleted or filtered out is reported as
    // an error instead of being looped on.
    if (mode == TGetMode::gmCurrent) {
      if (doCheck) throw EDBFError("GetRecord: Invalid record");
      return TGetResult::grError;
    }
  }
}

void TTbDBF::InternalGotoBookmark(const void* bookmark) {
  std::int32_t index;
  std::memcpy(&index, bookmark, sizeof index);
  // Only indexes of existing records are accepted, and a deleted record's index counts as one of
  // them.
  if (index < 0 || index >= recordCount_) throw EDBFError("Bookmark " + std::to_string(index) + " not found");
  current_ = index;
}

// The bookmark stored after the record bytes is the index of the record the buffer was read from.
void TTbDBF::InternalSetToRecord(TRecordBuffer buffer) { InternalGotoBookmark(buffer + recordSize_); }

void TTbDBF::InternalSetRecNo(int value) {
  // Record numbers are 1-based, and values outside 1 to recordCount_ are ignored without
  // scrolling.
  if (value < 1 || value > recordCount_) return;
  DoBeforeScroll();
  current_ = value - 1;
  Resync(false);
  DoAfterScroll();
}

// ---- filter ---------------------------------------------------------------------------------

bool TTbDBF::MatchFilter(const char* buffer) {
  const char separator = FormatSettings().DecimalSeparator;
  // The split filter depends on the decimal separator as well as the text, so a change in either
  // one rebuilds it.
  if (!filter_ || filter_->Text() != Filter() || separator != filterSeparator_)
  {
    filter_ = std::make_unique<TDbfFilter>(Filter(), filterFields_, separator);
    filterSeparator_ = separator;
  }
  return filter_->Matches(buffer);
}

// ---- fields ---------------------------------------------------------------------------------

bool TTbDBF::GetFieldData(TField& field, void* buffer) {
  const char* record = ActiveRecordBuffer();
  const int no = field.FieldNo();
  // A missing record buffer, a missing target buffer or an out-of-range field number all read as
  // no value.
  if (!record || !buffer || no < 1 || no > static_cast<int>(fieldInfo_.size())) return false;
  const TFieldInfo& info = fieldInfo_[static_cast<std::size_t>(no - 1)];
  // The +1 skips the deletion flag.
  const char* p = record + 1 + info.Offset;
  const std::size_t length = static_cast<std::size_t>(info.Length);
  switch (field.DataType()) {
    case TFieldType::ftString: {
      // The text ends at the first NUL or at the field length, and trailing blanks are kept. The
      // target must hold Length + 1 bytes for the terminator.
      const void* nul = std::memchr(p, 0, length);
      const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : length;
      char* out = static_cast<char*>(buffer);
      if (charSet_ == csDos886) {
        for (std::size_t i = 0; i < n; ++i) out[i] = cp::DosToWin(p[i]);
      } else {
        std::memcpy(out, p, n);
      }
      out[n] = '\0';
      return true;
    }
    case TFieldType::ftFloat: {
      const std::string_view text = dbf::Trim(std::string_view(p, length));
      // An all-blank number is read as no value, not as 0.
      if (text.empty()) return false;
      double v = 0;
      // Text that cannot be read as a number sets the value to 0 and still reports no value.
      if (!dbf::ParseDecimal(text, FormatSettings().DecimalSeparator, v)) {
        *static_cast<double*>(buffer) = 0;
        return false;
      }
      *static_cast<double*>(buffer) = v;
      return true;
    }
    case TFieldType::ftDate: {
      // Eight bytes are always present here because ReadTableLayout refuses date fields shorter
      // than 8.
      const std::string_view text(p, 8);
      // Blanks and "00000000" are the two stored forms of an empty date.
      if (dbf::Trim(text).empty() || text == "00000000") return false;
      dbf::TDateValue d;
      if (!dbf::ParseStoredDate(text, d)) {
        const char sep = FormatSettings().DateSeparator;
        // The message shows the stored text as day, month and year, joined with the caller's date
        // separator.
        throw EConvertError("'" + std::string(text.substr(6, 2)) + sep + std::string(text.substr(4, 2)) + sep +
                            std::string(text.substr(0, 4)) + "' is not a valid date");
      }
      // The value handed out is a day number, with 1 January of year 1 as day 1.
      const std::int32_t day = dbf::DayNumber(d);
      std::memcpy(buffer, &day, sizeof day);
      return true;
    }
    case TFieldType::ftBoolean: {
      const char c = p[0];
      // 'F' and 'N' read as false and 'S', 'T' and 'Y' as true; any other byte, such as a blank,
      // is no value.
      if (c == 'F' || c == 'N') {
        *static_cast<bool*>(buffer) = false;
        return true;
      }
      if (c == 'S' || c == 'T' || c == 'Y') {
        *static_cast<bool*>(buffer) = true;
        return true;
      }
      return false;
    }
    default:
      throw EDBFError("very bad error in get field data");
  }
}

void TTbDBF::SetFieldData(TField& field, const void* buffer) {
  char* record = ActiveRecordBuffer();
  const int no = field.FieldNo();
  if (!record || no < 1 || no > static_cast<int>(fieldInfo_.size())) return;
  const TFieldInfo& info = fieldInfo_[static_cast<std::size_t>(no - 1)];
  char* p = record + 1 + info.Offset;
  const std::size_t length = static_cast<std::size_t>(info.Length);
  // A null value blanks the whole field.
  if (!buffer) {
    std::memset(p, ' ', length);  // a dBase field without a value is blank
    FieldChanged();
    return;
  }
  switch (field.DataType()) {
    case TFieldType::ftString: {
      const char* s = static_cast<const char*>(buffer);
      const void* nul = std::memchr(s, 0, length);
      const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - s) : length;
      // Copies up to the first NUL or up to the field length and pads the rest with blanks,
      // converting each byte when the character set is DOS. A longer string is cut at the field
      // length.
      for (std::size_t i = 0; i < length; ++i) {
        const char c = i < n ? s[i] : ' ';
        p[i] = charSet_ == csDos886 ? cp::WinToDos(c) : c;
      }
      break;
    }
    case TFieldType::ftFloat: {
      double v;
      std::memcpy(&v, buffer, sizeof v);
      // For example, 12.5 into a field of length 10 with 2 decimals gives "12.50", stored as 5
      // blanks followed by "12.50", so the number is right-aligned.
      const std::string text = dbf::FormatFixed(v, info.Decimals);
      // A cut number would read back as a different value; refuse it instead.
      if (text.empty() || text.size() > length)
        throw EDBFError("SetFieldData: Value " + (text.empty() ? std::string("NaN") : text) + " does not fit field '" +
                        field.FieldName() + "' of " + std::to_string(info.Length) + " characters with " +
                        std::to_string(info.Decimals) + " decimals");
      std::memset(p, ' ', length - text.size());
      std::memcpy(p + (length - text.size()), text.data(), text.size());
      break;
    }
    case TFieldType::ftDate: {
      std::int32_t day;
      std::memcpy(&day, buffer, sizeof day);
      // A day number outside 1 to 3652059 gives the zero date, which FormatDate writes as
      // "00000000"; GetFieldData reads that text back as no value.
      const dbf::TDateValue d = dbf::DateOfDayNumber(day);
      const std::string text = dbf::FormatDate(d, "yyyymmdd", '/');
      std::memcpy(p, text.data(), 8);
      break;
    }
    case TFieldType::ftBoolean:
      // Booleans are always written as 'T' or 'F'.
      p[0] = *static_cast<const bool*>(buffer) ? 'T' : 'F';
      break;
    default:
      throw EDBFError("very bad error in setfield data");
  }
  FieldChanged();
}

// ---- writing records ------------------------------------------------------------------------

void TTbDBF::WriteRecord(std::int32_t index, const char* buffer, const char* operation) {
  try {
    // Records start at dataStart_; for example, with a 161-byte header and 63-byte records, index
    // 2 is written at 161 + 126 = 287.
    file_->WriteAt(dataStart_ + static_cast<std::uint64_t>(index) * static_cast<std::uint64_t>(recordSize_), buffer,
                   static_cast<std::size_t>(recordSize_));
  } catch (const EDBFError& e) {
    // The window is invalidated whether or not the write succeeds, so the next read comes from the
    // file rather than from bytes held before the write.
    window_.Invalidate();
    // The error is raised again with the operation name in front, as in "Post: ...".
    throw EDBFError(std::string(operation) + ": " + e.what());
  }
  window_.Invalidate();
}

void TTbDBF::InternalPost() {
  CheckActive();
  char* buffer = ActiveRecordBuffer();
  // An edited record overwrites its own slot; in read-only mode the edit is dropped without an
  // error.
  if (State() == TDataSetState::dsEdit) {
    if (readOnly_) return;
    WriteRecord(current_, buffer, "Post");
    return;
  }
  // A new record would change a file the caller asked to leave untouched.
  if (readOnly_) throw EDBFError("Post: Table is read-only, the new record was not written");
  // The count is a signed 32-bit value, so the table cannot grow past that maximum.
  if (recordCount_ == std::numeric_limits<std::int32_t>::max()) throw EDBFError("Post: Table is full");
  current_ = recordCount_;
  // A blank in the flag byte marks the new record as live.
  buffer[0] = ' ';
  WriteRecord(recordCount_, buffer, "Post");
  // The count grows only after the write has succeeded, so a failed append leaves the table as it
  // was. The header is brought up to date at close.
  ++recordCount_;
}

void TTbDBF::InternalDelete() {
  // In read-only mode deletion does nothing, and this return comes even before the check that the
  // dataset is active.
  if (readOnly_) return;
  CheckActive();
  char* buffer = ActiveRecordBuffer();
  // Only the flag changes: the record keeps its slot and bytes, recordCount_ stays the same, and
  // GetRecord skips the record from then on.
  buffer[0] = '*';
  WriteRecord(current_, buffer, "Delete");
}
