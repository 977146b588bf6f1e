/*
 * Gives typed access to one field of a dataset's current record. Every value passes through the
 * dataset: Read hands a buffer to GetFieldData, and its false result means the field is null.
 * Write checks the dataset state, then passes a buffer to SetFieldData. The getters read in the
 * field's own type and convert to what the caller asked for, and the setters convert the caller's
 * value to the field's type before writing. Requests that cannot convert end in AccessError or
 * EConvertError.
 */
#include "dbf/Field.h"

#include <cmath>
#include <limits>

#include "dbf/DataSet.h"

namespace {

// 30 December 1899, day 0 of the platform's date-time numbers.
constexpr std::int32_t kDateTimeEpoch = 693594;

// Supplies the stored type's name for AccessError messages; any type not listed reads as
// "Unknown".
const char* TypeName(TFieldType t) {
  switch (t) {
    case TFieldType::ftString: return "String";
    case TFieldType::ftDate: return "Date";
    case TFieldType::ftFloat: return "Float";
    case TFieldType::ftBoolean: return "Boolean";
    default: return "Unknown";
  }
}

// Decimals asked for by a display picture "0.00"; -1 when the picture is empty.
int PictureDecimals(const std::string& picture) {
  if (picture.empty()) return -1;
  const std::size_t point = picture.find('.');
  if (point == std::string::npos) return 0;
  int n = 0;
  // Counts only the zeros right after the first '.', so "0.00" gives 2, "0." gives 0 and "0.0#0"
  // gives 1.
  for (std::size_t i = point + 1; i < picture.size() && picture[i] == '0'; ++i) ++n;
  return n;
}

}  // namespace

TField::TField(TDataSet& dataSet, const TFieldDef& def)
    : dataSet_(dataSet), name_(def.Name), type_(def.DataType), size_(def.Size), fieldNo_(def.FieldNo) {
  // String fields need Size bytes of text plus the ending NUL; the other types read into locals on
  // the stack instead.
  if (type_ == TFieldType::ftString) text_.resize(static_cast<std::size_t>(size_) + 1);
}

// GetFieldData takes a non-const field, hence the const_cast; a false result is how every getter
// here detects null.
bool TField::Read(void* buffer) const { return dataSet_.GetFieldData(const_cast<TField&>(*this), buffer); }

void TField::Write(const void* buffer) {
  // The state is checked before anything reaches SetFieldData, so a setter called outside edit or
  // insert never touches the record.
  const TDataSetState s = dataSet_.State();
  if (s != TDataSetState::dsEdit && s != TDataSetState::dsInsert)
    throw EDatabaseError("Dataset not in edit or insert mode");
  dataSet_.SetFieldData(*this, buffer);
}

void TField::AccessError(const char* typeName) const {
  throw EDatabaseError("Field '" + name_ + "' of type " + TypeName(type_) + " cannot be accessed as type " + typeName);
}

bool TField::IsNull() const {
  switch (type_) {
    // The value is read in full into scratch storage only to learn whether the field is present.
    case TFieldType::ftString: return !Read(text_.data());
    case TFieldType::ftFloat: { double v; return !Read(&v); }
    case TFieldType::ftDate: { std::int32_t v; return !Read(&v); }
    case TFieldType::ftBoolean: { bool v; return !Read(&v); }
    default: return true;
  }
}

std::string TField::AsString() const {
  const TLocaleFormats& fmt = dataSet_.FormatSettings();
  switch (type_) {
    case TFieldType::ftString:
      // The text is copied up to its NUL, so the string never runs into unused bytes of text_.
      return Read(text_.data()) ? std::string(text_.data()) : std::string();
    case TFieldType::ftFloat: {
      double v;
      return Read(&v) ? dbf::FormatGeneral(v, fmt.DecimalSeparator) : std::string();
    }
    case TFieldType::ftDate: {
      std::int32_t v;
      return Read(&v) ? dbf::FormatDate(dbf::DateOfDayNumber(v), fmt.ShortDateFormat, fmt.DateSeparator) : std::string();
    }
    case TFieldType::ftBoolean: {
      bool v;
      return Read(&v) ? (v ? "True" : "False") : std::string();
    }
    default: return {};
  }
}

double TField::AsFloat() const {
  switch (type_) {
    case TFieldType::ftFloat: {
      double v;
      return Read(&v) ? v : 0.0;
    }
    case TFieldType::ftString: {
      const std::string s = AsString();
      double v;
      if (!dbf::ParseDecimal(s, dataSet_.FormatSettings().DecimalSeparator, v))
        throw EConvertError("'" + s + "' is not a valid floating point value");
      return v;
    }
    case TFieldType::ftDate: {
      std::int32_t v;
      // Day numbers are shifted so that kDateTimeEpoch becomes 0: day 693595 gives 1.0 and day
      // 693594 gives 0.0.
      return Read(&v) ? static_cast<double>(v - kDateTimeEpoch) : 0.0;
    }
    default: AccessError("Float");
  }
}

std::int32_t TField::AsInteger() const {
  switch (type_) {
    case TFieldType::ftFloat: {
      double v;
      if (!Read(&v)) return 0;
      // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
      const double r = std::nearbyint(v);  // the default rounding mode: half to even
      // Written as a negated range test so that NaN, for which both comparisons are false, is
      // rejected too.
      if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
        throw EConvertError("'" + AsString() + "' is not a valid integer value");
      return static_cast<std::int32_t>(r);
    }
    case TFieldType::ftString: {
      const std::string s = AsString();
      // Parsing into 64 bits lets texts beyond the 32-bit range be caught here instead of wrapping
      // in the cast.
      std::int64_t v;
      if (!dbf::ParseInteger(s, v) || v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max())
        throw EConvertError("'" + s + "' is not a valid integer value");
      return static_cast<std::int32_t>(v);
    }
    default: AccessError("Integer");
  }
}

bool TField::AsBoolean() const {
  switch (type_) {
    case TFieldType::ftBoolean: {
      bool v;
      return Read(&v) && v;
    }
    case TFieldType::ftString: {
      const std::string s = AsString();
      // "Yes" and "true" give true; "No", "False" and the empty text of a null field give false.
      return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
    }
    default: AccessError("Boolean");
  }
}

dbf::TDateValue TField::AsDate() const {
  if (type_ != TFieldType::ftDate) AccessError("Date");
  std::int32_t v;
  return Read(&v) ? dbf::DateOfDayNumber(v) : dbf::TDateValue{};
}

std::string TField::DisplayText() const {
  const int decimals = PictureDecimals(displayFormat_);
  // Non-float fields, and float fields whose picture is empty, fall back to AsString.
  if (type_ != TFieldType::ftFloat || decimals < 0) return AsString();
  double v;
  if (!Read(&v)) return {};
  // Each '.' in the fixed text is swapped for the dataset's separator; with decimals 2 and a ','
  // separator, 3.14159 becomes "3,14".
  std::string s = dbf::FormatFixed(v, decimals);
  for (char& c : s)
    if (c == '.') c = dataSet_.FormatSettings().DecimalSeparator;
  return s;
}

void TField::SetAsString(const std::string& value) {
  switch (type_) {
    case TFieldType::ftString: Write(value.c_str()); return;
    case TFieldType::ftFloat: {
      double v;
      if (!dbf::ParseDecimal(value, dataSet_.FormatSettings().DecimalSeparator, v))
        throw EConvertError("'" + value + "' is not a valid floating point value");
      Write(&v);
      return;
    }
    default: AccessError("String");
  }
}

void TField::SetAsFloat(double value) {
  switch (type_) {
    case TFieldType::ftFloat: Write(&value); return;
    // The number becomes text with the dataset's decimal separator and is then stored through
    // SetAsString.
    case TFieldType::ftString: SetAsString(dbf::FormatGeneral(value, dataSet_.FormatSettings().DecimalSeparator)); return;
    case TFieldType::ftDate: {
      // The fraction is dropped before the shift: 1.75 gives day 1 + 693594 = 693595, and -0.5
      // gives 693593.
      const double day = std::floor(value) + kDateTimeEpoch;
      // Days outside 1 to 3652059, and NaN, are refused before anything is written.
      if (!(day >= 1 && day <= 3652059)) throw EConvertError("Invalid argument to date encode");
      const std::int32_t v = static_cast<std::int32_t>(day);
      Write(&v);
      return;
    }
    default: AccessError("Float");
  }
}

void TField::SetAsInteger(std::int32_t value) {
  switch (type_) {
    // Every 32-bit integer converts to double exactly.
    case TFieldType::ftFloat: SetAsFloat(value); return;
    case TFieldType::ftString: SetAsString(std::to_string(value)); return;
    default: AccessError("Integer");
  }
}

void TField::SetAsBoolean(bool value) {
  switch (type_) {
    case TFieldType::ftBoolean: Write(&value); return;
    // The texts "True" and "False" read back through AsBoolean as true and false.
    case TFieldType::ftString: SetAsString(value ? "True" : "False"); return;
    default: AccessError("Boolean");
  }
}

void TField::SetAsDate(const dbf::TDateValue& value) {
  if (type_ != TFieldType::ftDate) AccessError("Date");
  if (!dbf::IsValidDate(value)) throw EConvertError("Invalid argument to date encode");
  const std::int32_t v = dbf::DayNumber(value);
  Write(&v);
}

// The null pointer asks SetFieldData to store null; going through Write keeps the state check.
void TField::Clear() { Write(nullptr); }
