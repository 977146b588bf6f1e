#include "LocaleFormats.h"

#include <windows.h>

#include <cctype>

namespace {

std::string LocaleText(LCTYPE what) {
  char buf[100] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, what, buf, sizeof buf) <= 0) return {};
  return buf;
}

}  // namespace

TLocaleFormats SystemLocaleFormats() {
  TLocaleFormats f;
  std::string s = LocaleText(LOCALE_SDECIMAL);
  if (s.size() == 1) f.DecimalSeparator = s[0];
  s = LocaleText(LOCALE_SDATE);
  if (s.size() == 1) f.DateSeparator = s[0];
  s = LocaleText(LOCALE_STIME);
  if (s.size() == 1) f.TimeSeparator = s[0];
  s = LocaleText(LOCALE_SSHORTDATE);
  if (!s.empty()) {
    // Windows writes the month as M; the library's pictures use m, as Delphi does.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    f.ShortDateFormat = s;
  }
  return f;
}
