#pragma once
// The names under which 1C:Enterprise code sees an add-in's properties and methods: one text per
// entry, "English,Russian", from which an alias picks one name.
#include <string>

// The part of a name text that an alias selects: alias 0 the part before the first comma (the
// whole text without a comma), any other alias the part after it (empty without a comma).
std::u16string NameForAlias(const char16_t* names, int alias);

// Whether `name` is the English or the Russian name of the text, compared exactly
// (case-sensitive).
bool NameMatches(const char16_t* names, const std::u16string& name);

// The number of the first of `count` rows whose names text (`namesOf(row)`) holds `name` as
// NameMatches finds it, or -1: one lookup for every table of names an add-in object has.
template <class TRow, class TNamesOf>
int FindRowByName(const TRow* rows, int count, TNamesOf namesOf, const std::u16string& name) {
  for (int i = 0; i < count; ++i)
    if (NameMatches(namesOf(rows[i]), name)) return i;
  return -1;
}
