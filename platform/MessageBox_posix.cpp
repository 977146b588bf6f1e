/*
 * Writes "[caption] text", converted from Windows-1251 to UTF-8, to standard error and returns
 * false.
 */
#include "MessageBox.h"

#include "CodePage.h"

#include <cstdio>

bool ShowMessageBox(void*, const std::string& text, const std::string& caption, TMessageIcon) {
  std::fprintf(stderr, "[%s] %s\n", cp::Win1251ToUtf8(caption).c_str(), cp::Win1251ToUtf8(text).c_str());
  return false;
}
