/*
 * Prints in fixed notation and swaps each '.' for the separator: 3.14159, 2, ',' gives "3,14".
 */
#include "LocaleFormats.h"

#include <cstdio>

std::string FormatDecimal(double value, int decimals, char decimalSeparator) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  for (char& c : s)
    if (c == '.') c = decimalSeparator;
  return s;
}
