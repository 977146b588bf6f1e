/*
 * Compiles filter text into a list of field comparisons and applies them to raw record bytes. The
 * constructor splits the text at "and"/"or" connectives. It resolves each part's field name,
 * operator and value, and parses the value up front as a number, date, time and logical. Matches
 * evaluates every condition against the record's stored text and folds the results strictly from
 * left to right. Evaluate picks a comparison by the field's type letter, and any part that cannot
 * be parsed makes its condition false instead of raising an error.
 */
#include "dbf/Filter.h"

#include "FieldName.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "dbf/Values.h"

namespace {

bool IsOperatorChar(char c) { return c == '#' || c == '<' || c == '>' || c == '='; }

// Letters counted as a true logical, in stored bytes and in filter values alike.
bool IsTrueLetter(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == 'S' || c == 's'; }

// The comparison named by an operator's first two characters.
int OpFrom(char c0, char c1, bool& bad) {
  // Results follow TOp's order: 0 "=", 1 "<>", 2 "<", 3 "<=", 4 ">", 5 ">="; after '=' the second
  // character is ignored, so "==" is "=".
  bad = false;
  switch (c0) {
    case '=': return 0;
    case '>': return c1 == '=' ? 5 : 4;
    case '<': return c1 == '=' ? 3 : c1 == '>' ? 1 : 2;
    default: bad = true; return 0;
  }
}

std::string WithoutColons(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ':') out += c;
  return out;
}

// Colons are dropped before reading, so "12:30" reads as 1230.
bool ReadTime(std::string_view s, long long& value) {
  std::int64_t v = 0;
  if (!dbf::ParseInteger(WithoutColons(s), v)) return false;
  value = v;
  return true;
}

// The op values follow TOp's order; any value past 4 compares with >=.
template <typename T>
bool Compare(const T& a, const T& b, int op) {
  switch (op) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a < b;
    case 3: return a <= b;
    case 4: return a > b;
    default: return a >= b;
  }
}

// Byte-wise comparison of unsigned bytes; a text that begins the other is the lesser.
int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  // memcmp is skipped for zero length, where an empty view's data pointer may be null. "AB"
  // against "ABC" gives -1.
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

TDbfFilter::TDbfFilter(const std::string& text, const std::vector<TFilterField>& fields, char decimalSeparator)
    : text_(text), fields_(fields), decimalSeparator_(decimalSeparator) {
  // Split at " or ", " OR ", " and ", " AND "; the blanks around the word belong to the connective.
  std::vector<std::string_view> parts;
  const std::string_view t(text_);
  std::size_t start = 0, i = 0;
  // "NAME = Smith and AGE > 30" splits into "NAME = Smith" and "AGE > 30", with orNext_ holding
  // false.
  while (i < t.size()) {
    const std::string_view rest = t.substr(i);
    if (rest.substr(0, 4) == " or " || rest.substr(0, 4) == " OR ") {
      parts.push_back(t.substr(start, i - start));
      orNext_.push_back(true);
      i += 4;
      start = i;
    } else if (rest.substr(0, 5) == " and " || rest.substr(0, 5) == " AND ") {
      parts.push_back(t.substr(start, i - start));
      orNext_.push_back(false);
      i += 5;
      start = i;
    } else {
      ++i;
    }
  }
  // The last part is always pushed, so there is one more part than there are connectives, and
  // empty text gives one empty part.
  parts.push_back(t.substr(start));

  for (std::string_view part : parts) {
    // The search order finds the start of the usual operators: "A<=5" and "A<>5" find '<', and
    // "A>=5" finds '>'.
    std::size_t pos = part.find('#');
    if (pos == std::string_view::npos) pos = part.find('<');
    if (pos == std::string_view::npos) pos = part.find('>');
    if (pos == std::string_view::npos) pos = part.find('=');
    if (pos == std::string_view::npos) {
      acceptAll_ = true;  // no operator: the whole filter accepts, nothing else is looked at
      break;
    }
    TCondition c;
    // A trimmed name that matches no field leaves field at -1, which makes the condition true.
    const std::string_view name = dbf::Trim(part.substr(0, pos));
    for (std::size_t k = 0; k < fields_.size(); ++k)
      if (SameFieldName(fields_[k].Name, name)) {
        c.field = static_cast<int>(k);
        break;
      }
    std::size_t end = pos;
    while (end < part.size() && IsOperatorChar(part[end])) ++end;
    c.value = std::string(dbf::Trim(part.substr(end)));

    // Positions past the part read as NUL, so OpFrom sees '\0' after a one-character operator.
    const auto at = [&](std::size_t k) { return k < part.size() ? part[k] : '\0'; };
    bool bad = false;
    int op;
    if (part[pos] == '#') {
      c.time = true;
      // After '#' the next two characters give the comparison: "#>=" is Ge, and '#' followed by no
      // operator character is Bad.
      op = OpFrom(at(pos + 1), at(pos + 2), bad);
    } else {
      op = OpFrom(part[pos], at(pos + 1), bad);
    }
    c.op = bad ? TOp::Bad : static_cast<TOp>(op);

    // Each reading is kept with its own success flag, so Evaluate parses only the stored bytes per
    // record.
    c.numberOk = dbf::ParseDecimal(c.value, decimalSeparator_, c.number);
    dbf::TDateValue d;
    c.dateOk = dbf::ParseStoredDate(c.value, d);
    if (c.dateOk) c.day = dbf::DayNumber(d);
    c.timeOk = ReadTime(c.value, c.timeValue);
    // Which character decides a logical value depends on the operator's shape.
    if (c.op == TOp::Eq) {
      c.logical = c.value.size() == 1 && IsTrueLetter(c.value[0]);
    } else if (c.op == TOp::Gt || c.op == TOp::Lt) {
      c.logical = !c.value.empty() && IsTrueLetter(c.value[0]);
    } else {
      // For the remaining operators the character two past the operator's start is taken:
      // "ACTIVE<>Y" gives true.
      c.logical = IsTrueLetter(at(pos + 2));
    }
    conditions_.push_back(std::move(c));
  }
}

bool TDbfFilter::Evaluate(const TCondition& c, const char* record) const {
  // Unmatched names accept; malformed operators reject.
  if (c.field < 0) return true;
  if (c.op == TOp::Bad) return false;
  const TFilterField& f = fields_[static_cast<std::size_t>(c.field)];
  const char* p = record + f.Offset;
  const void* nul = std::memchr(p, 0, static_cast<std::size_t>(f.Length));
  // The stored text ends at the first NUL or at the field's length, whichever comes first.
  const std::size_t len = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : static_cast<std::size_t>(f.Length);
  const std::string_view stored = dbf::Trim(std::string_view(p, len));
  const int op = static_cast<int>(c.op);
  switch (f.Type) {
    case 'C':
      if (c.time) {
        long long v;
        // Time comparisons apply only to character fields; other types return false when c.time is
        // set.
        return c.timeOk && ReadTime(stored, v) && Compare(v, c.timeValue, op);
      }
      // The sign of the byte comparison is compared with 0, so "<" holds when the stored text
      // sorts first.
      return Compare(CompareBytes(stored, c.value), 0, op);
    case 'N':
    case 'F': {
      double v;
      return !c.time && c.numberOk && dbf::ParseDecimal(stored, decimalSeparator_, v) && Compare(v, c.number, op);
    }
    case 'D': {
      dbf::TDateValue d;
      return !c.time && c.dateOk && dbf::ParseStoredDate(stored, d) && Compare(dbf::DayNumber(d), c.day, op);
    }
    case 'L':
      // The logical reads the field's first raw byte, untrimmed.
      return !c.time && Compare(IsTrueLetter(p[0]), c.logical, op);
    default:
      return false;
  }
}

bool TDbfFilter::Matches(const char* record) const {
  if (acceptAll_) return true;
  // Without acceptAll_, every part produced a condition, so conditions_ has at least one entry
  // here.
  bool result = Evaluate(conditions_[0], record);
  // Strictly left to right, every condition evaluated: "A or B and C" is (A or B) and C.
  for (std::size_t i = 1; i < conditions_.size(); ++i) {
    const bool next = Evaluate(conditions_[i], record);
    // orNext_[i - 1] is the connective between the result so far and condition i.
    result = orNext_[i - 1] ? (result || next) : (result && next);
  }
  return result;
}
