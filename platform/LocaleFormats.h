#pragma once
// The regional settings the library formats and parses numbers, dates and times with.
#include <string>

struct TLocaleFormats {
  char DecimalSeparator = '.';
  char DateSeparator = '.';
  char TimeSeparator = ':';
  // Delphi-style picture: d, m (month), y; for example "dd.mm.yyyy".
  std::string ShortDateFormat = "dd.mm.yyyy";
};

// The current user's regional settings (Windows: GetLocaleInfo; POSIX: the locale named by the
// environment, LC_ALL / LC_NUMERIC / LC_TIME). Falls back to the defaults above when unknown.
TLocaleFormats SystemLocaleFormats();

// `value` with `decimals` digits after the point, the point written as `decimalSeparator`
// (the "0.00" formats of the trace lines).
std::string FormatDecimal(double value, int decimals, char decimalSeparator);
