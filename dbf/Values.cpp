/*
 * Converts between the text stored in dBase fields and numbers or dates without consulting the
 * process locale. Trim underlies the parsers, and ParseDecimal checks the number grammar itself
 * before handing the text to from_chars. Dates are handled as day numbers counted from 1 January
 * of year 1, with DayNumber and DateOfDayNumber as inverse conversions through a calendar whose
 * years start in March. FormatFixed, FormatGeneral and FormatDate build the texts that are written
 * back.
 */
#include "dbf/Values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace dbf {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one part of a stored date: leading blanks, then at least one digit and nothing else.
bool ParseDatePart(std::string_view part, int& value) {
  std::size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  // A part made only of blanks is not a number.
  if (i == part.size()) return false;
  value = 0;
  // Trailing blanks are not allowed, so " 5" reads as 5 but "5 " fails.
  for (; i < part.size(); ++i) {
    if (!IsDigit(part[i])) return false;
    value = value * 10 + (part[i] - '0');
  }
  return true;
}

void AppendNumber(std::string& out, int value, int width) {
  char buf[16];
  // %0*d zero-pads to the width, so 7 at width 2 gives "07"; wider values are not cut.
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  out += buf;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
  return text.substr(b, e - b);
}

bool ParseDecimal(std::string_view text, char decimalSeparator, double& value) {
  text = Trim(text);
  // Validate the grammar ourselves: from_chars would also take "inf", "nan" and hex forms.
  std::size_t i = 0;
  bool negative = false;
  // The sign is taken off here and applied at the end because from_chars accepts no '+'.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t start = i;
  std::size_t mark = std::string_view::npos;
  int digits = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      ++digits;
    } else if ((c == '.' || c == decimalSeparator) && mark == std::string_view::npos) {
      mark = i;
    } else {
      break;
    }
  }
  // A text holding only a sign or a mark, such as "-" or ",", has no digits and fails.
  if (digits == 0) return false;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t expStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == expStart || i != text.size()) return false;
  }
  std::string_view body = text.substr(start);
  std::string copy;
  // For example, with ',' as the separator, "-12,5" leaves the body "12,5", the copy becomes
  // "12.5", and the value is -12.5.
  if (mark != std::string_view::npos && text[mark] != '.') {
    copy.assign(body);
    copy[mark - start] = '.';
    body = copy;
  }
  double v = 0;
  const auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  // An exponent out of a double's range makes from_chars report an error, so the result is false.
  if (r.ec != std::errc() || r.ptr != body.data() + body.size()) return false;
  value = negative ? -v : v;
  return true;
}

bool ParseInteger(std::string_view text, std::int64_t& value) {
  text = Trim(text);
  // from_chars takes '-' but not '+', so only a '+' is removed.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  // Assigning 0 turns a negative zero into a positive one.
  if (value == 0) value = 0;  // no "-0.00"
  char buf[640];  // a sign, 309 integer digits, the point and up to 255 decimals (the longest field)
  // For example, 12.5 with 2 decimals gives "12.50"; a text that does not fit the buffer gives an
  // empty result, as NaN does.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return {};
  return std::string(buf, r.ptr);
}

std::string FormatGeneral(double value, char decimalSeparator) {
  if (!std::isfinite(value)) return {};
  if (value == 0) value = 0;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string text(buf, r.ptr);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      out += decimalSeparator;
    } else if (c == 'e') {
      out += 'E';
      ++i;
      if (text[i] == '-') out += '-';
      ++i;
      while (i + 1 < text.size() && text[i] == '0') ++i;
      out.append(text, i, std::string::npos);
      break;
    } else {
      out += c;
    }
  }
  return out;
}

bool IsValidDate(const TDateValue& d) {
  if (d.Year < 1 || d.Year > 9999 || d.Month < 1 || d.Month > 12 || d.Day < 1) return false;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (d.Year % 4 == 0 && d.Year % 100 != 0) || d.Year % 400 == 0;
  // February has 29 days in years divisible by 4 but not by 100, and in years divisible by 400.
  return d.Day <= kDays[d.Month - 1] + (d.Month == 2 && leap ? 1 : 0);
}

std::int32_t DayNumber(const TDateValue& d) {
  // Days before the date's year, month and day in a calendar whose years start in March.
  const int y = d.Month <= 2 ? d.Year - 1 : d.Year;
  const int m = d.Month <= 2 ? d.Month + 9 : d.Month - 3;
  // For example, 1 January 1 has y = 0 and m = 10, so days = (1530 + 2) / 5 = 306, and the result
  // is 306 - 306 + 1 = 1.
  const std::int32_t days = 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + d.Day - 1;
  return days - 306 + 1;  // 1 March of year 0 is day 0 of the count above; 1 January 1 is 306
}

TDateValue DateOfDayNumber(std::int32_t day) {
  if (day < 1 || day > 3652059) return {};
  // z counts days from 1 March of year 0, and an era is a 400-year block of 146097 days.
  const std::int32_t z = day - 1 + 306;
  const std::int32_t era = z / 146097;
  const std::int32_t doe = z - era * 146097;
  const std::int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int32_t mp = (5 * doy + 2) / 153;
  TDateValue d;
  // Tracing day 1 gives z = 306, yoe = 0, doy = 306 and mp = 10, which yields day 1, month 1 and
  // year 0 + 1 = 1.
  d.Day = doy - (153 * mp + 2) / 5 + 1;
  d.Month = mp < 10 ? mp + 3 : mp - 9;
  d.Year = yoe + era * 400 + (d.Month <= 2 ? 1 : 0);
  return d;
}

bool ParseStoredDate(std::string_view text, TDateValue& date) {
  // Seven characters are enough, because the day part then holds a single character.
  if (text.size() < 7) return false;
  TDateValue d;
  if (!ParseDatePart(text.substr(0, 4), d.Year) || !ParseDatePart(text.substr(4, 2), d.Month) ||
      !ParseDatePart(text.substr(6, 2), d.Day) || !IsValidDate(d))
    return false;
  date = d;
  return true;
}

std::string FormatDate(const TDateValue& date, std::string_view picture, char dateSeparator) {
  std::string out;
  for (std::size_t i = 0; i < picture.size();) {
    // OR with 0x20 lower-cases letters, so "DD" and "dd" are the same picture; '/' and '.' are
    // left unchanged by it.
    const char c = static_cast<char>(picture[i] | 0x20);
    std::size_t run = 1;
    while (i + run < picture.size() && static_cast<char>(picture[i + run] | 0x20) == c) ++run;
    if (c == 'd') {
      AppendNumber(out, date.Day, run >= 2 ? 2 : 1);
    } else if (c == 'm') {
      AppendNumber(out, date.Month, run >= 2 ? 2 : 1);
    } else if (c == 'y') {
      // "y" and "yy" give the year modulo 100 in two digits, and three or more y's give four
      // digits.
      if (run <= 2)
        AppendNumber(out, date.Year % 100, 2);
      else
        AppendNumber(out, date.Year, 4);
    } else {
      // A run of several '/' becomes the same number of separators.
      out.append(run, picture[i] == '/' ? dateSeparator : picture[i]);
    }
    i += run;
  }
  return out;
}

}  // namespace dbf
