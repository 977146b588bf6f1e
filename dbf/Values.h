#pragma once
// Conversions between the texts stored in dBase fields and values, independent of the process
// locale: the caller passes the separators it wants.
#include <cstdint>
#include <string>
#include <string_view>

namespace dbf {

// A calendar date of the proleptic Gregorian calendar.
struct TDateValue {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  bool operator==(const TDateValue& o) const { return Year == o.Year && Month == o.Month && Day == o.Day; }
};

// Strips every byte up to and including the blank (control characters and blanks) from both ends.
std::string_view Trim(std::string_view text);

// Reads a decimal number: optional sign, digits with at most one decimal mark ('.' or
// `decimalSeparator`), optional exponent; blanks around are allowed. False when the text is no
// number or out of the range of a double.
bool ParseDecimal(std::string_view text, char decimalSeparator, double& value);

// Reads a whole number (optional sign, digits only). False when it is no number or overflows.
bool ParseInteger(std::string_view text, std::int64_t& value);

// The value in fixed notation with `decimals` digits after a '.', rounded. Empty for NaN and
// infinities.
std::string FormatFixed(double value, int decimals);

// The value as the shortest general text of at most 15 significant digits ("12.5", "1E20"),
// with `decimalSeparator` as the decimal mark.
std::string FormatGeneral(double value, char decimalSeparator);

// True for a valid date with a year from 1 to 9999.
bool IsValidDate(const TDateValue& date);

// Day number of a valid date: 1 January of year 1 is day 1.
std::int32_t DayNumber(const TDateValue& date);

// The date of a day number from 1 (1 January 1) to 3652059 (31 December 9999); a zero date
// outside that range.
TDateValue DateOfDayNumber(std::int32_t day);

// Reads a date stored as year in characters 1-4, month in 5-6, day in 7-8; each part may start
// with blanks and must then hold digits only. False when a part is missing, not a number, or the
// date does not exist.
bool ParseStoredDate(std::string_view text, TDateValue& date);

// The date laid out by a picture such as "dd.mm.yyyy": runs of d, m and y are day, month and year
// ("d", "m" unpadded; "yy" two digits), '/' is `dateSeparator`, anything else is copied.
std::string FormatDate(const TDateValue& date, std::string_view picture, char dateSeparator);

}  // namespace dbf
