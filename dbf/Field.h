#pragma once
// One field of a dataset: its definition and typed access to its value in the current record.
#include <cstdint>
#include <string>
#include <vector>

#include "dbf/Values.h"

class TDataSet;

enum class TFieldType { ftUnknown, ftString, ftDate, ftFloat, ftBoolean };

// What a field is, as the dataset reports it before fields exist.
struct TFieldDef {
  std::string Name;
  TFieldType DataType = TFieldType::ftUnknown;
  int Size = 0;  // characters of a string field; 0 for the others
  bool Required = false;
  int FieldNo = 0;  // 1-based
};

// A field bound to its dataset. Values travel between the field and the dataset in a value buffer:
// a string field's text ended by a NUL (Size + 1 bytes), a float field's double, a date field's
// day number (std::int32_t, 1 January 1 is day 1), a Boolean field's bool.
class TField {
 public:
  TField(TDataSet& dataSet, const TFieldDef& def);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const std::string& FieldName() const { return name_; }
  TFieldType DataType() const { return type_; }
  int Size() const { return size_; }
  int FieldNo() const { return fieldNo_; }
  TDataSet& DataSet() const { return dataSet_; }

  // Picture for DisplayText of float fields: "0" or "0." followed by the decimals wanted as "0".
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& format) { displayFormat_ = format; }

  // True when the current record holds no value for the field (or there is no current record).
  // Conversions raise EConvertError for stored texts that are no valid value.
  bool IsNull() const;

  // The value as text: a string as stored (after the code-page conversion), a number in general
  // format, a date in the short date format, a Boolean as "True" or "False"; empty when null.
  std::string AsString() const;
  // A number (0 when null); a string field's text read as a number, or EConvertError.
  double AsFloat() const;
  // A number rounded half to even (0 when null); EConvertError when out of the integer range or
  // when a string field's text is no integer. EDatabaseError for dates and Booleans.
  std::int32_t AsInteger() const;
  // A Boolean (false when null); a string field is true when it starts with T, t, Y or y.
  bool AsBoolean() const;
  // A date (a zero date when null); EDatabaseError for other field types.
  dbf::TDateValue AsDate() const;
  // AsString, except that float fields follow DisplayFormat.
  std::string DisplayText() const;

  // Setters need the dataset in edit or insert state (EDatabaseError otherwise) and convert the
  // value to the field's type (EConvertError or EDatabaseError when it cannot be).
  void SetAsString(const std::string& value);
  void SetAsFloat(double value);
  void SetAsInteger(std::int32_t value);
  void SetAsBoolean(bool value);
  void SetAsDate(const dbf::TDateValue& value);
  // Stores the field's null (blanks in a dBase table).
  void Clear();

 private:
  bool Read(void* buffer) const;
  void Write(const void* buffer);
  [[noreturn]] void AccessError(const char* typeName) const;

  TDataSet& dataSet_;
  std::string name_;
  TFieldType type_;
  int size_;
  int fieldNo_;
  std::string displayFormat_;
  mutable std::vector<char> text_;  // value buffer of string fields, reused between reads
};
