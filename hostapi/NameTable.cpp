/*
 * Picks a name from an "English,Russian" names text by splitting it at its first comma. Finds the
 * first list row whose English or Russian part equals a given name.
 */
#include "NameTable.h"

std::u16string NameForAlias(const char16_t* names, int alias) {
  const std::u16string text(names);
  const auto comma = text.find(u',');
  // Only the first comma splits, so any later comma stays in the Russian part.
  if (alias == 0) return comma == std::u16string::npos ? text : text.substr(0, comma);
  return comma == std::u16string::npos ? std::u16string() : text.substr(comma + 1);
}

bool NameMatches(const char16_t* names, const std::u16string& name) {
  // A text without a comma has an empty Russian part, so an empty name matches it.
  return NameForAlias(names, 0) == name || NameForAlias(names, 1) == name;
}

std::int32_t TNameList::Find(const std::u16string& name) const {
  // The scan runs in row order, so the lowest matching row wins. NamesOf must be set whenever
  // Count is above 0.
  for (std::int32_t row = 0; row < Count; ++row)
    if (NameMatches(NamesOf(row), name)) return row;
  return -1;
}
