#pragma once
// The filter language of the table: up to a handful of field comparisons joined by "and" and
// "or", applied strictly from left to right to the raw bytes of a record. A filter never raises
// an error: what cannot be compared makes its condition false.
#include <string>
#include <vector>

// A field as the filter sees it.
struct TFilterField {
  std::string Name;
  char Type = 0;    // the stored type letter: C, N, F, D or L
  int Offset = 0;   // within the record buffer, the deletion flag included
  int Length = 0;
};

class TDbfFilter {
 public:
  // Splits `text` into conditions and looks their field names up among `fields` (ignoring the
  // case of Latin letters). Numbers take '.' or `decimalSeparator` as their decimal mark.
  TDbfFilter(const std::string& text, const std::vector<TFilterField>& fields, char decimalSeparator);

  // True when the record buffer (deletion flag, then the fields) passes the filter. The buffer
  // must hold every field given to the constructor.
  bool Matches(const char* record) const;

  const std::string& Text() const { return text_; }

 private:
  enum class TOp { Eq, Ne, Lt, Le, Gt, Ge, Bad };

  struct TCondition {
    int field = -1;          // index into fields_; -1: the name matched no field, always true
    TOp op = TOp::Bad;
    bool time = false;       // "#": compares texts as hhmm numbers
    std::string value;       // the value text, trimmed
    bool numberOk = false;   // the value read as a number
    double number = 0;
    bool dateOk = false;     // the value read as a yyyymmdd date
    int day = 0;
    bool timeOk = false;     // the value read as a time
    long long timeValue = 0;
    bool logical = false;    // the value read as a logical
  };

  bool Evaluate(const TCondition& c, const char* record) const;

  std::string text_;
  std::vector<TFilterField> fields_;
  char decimalSeparator_;
  bool acceptAll_ = false;   // some condition has no operator
  std::vector<TCondition> conditions_;
  std::vector<bool> orNext_;  // the connective before condition i + 1: true for OR
};
