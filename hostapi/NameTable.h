#pragma once
// The names under which 1C:Enterprise code sees an add-in's properties and methods: one text per
// entry, "English,Russian", from which an alias picks one name.
#include <cstdint>
#include <string>

// The part of a name text that an alias selects: alias 0 the part before the first comma (the
// whole text without a comma), any other alias the part after it (empty without a comma).
std::u16string NameForAlias(const char16_t* names, int alias);

// Whether `name` is the English or the Russian name of the text, compared exactly
// (case-sensitive).
bool NameMatches(const char16_t* names, const std::u16string& name);

// The names an add-in object lists for its properties or its methods: `Count` rows, the names
// text of row `row` from `NamesOf(row)`.
struct TNameList {
  std::int32_t Count = 0;
  const char16_t* (*NamesOf)(std::int32_t row) = nullptr;

  bool Has(std::int32_t row) const { return row >= 0 && row < Count; }
  // The number of the first row whose names text holds `name` as NameMatches finds it, or -1.
  std::int32_t Find(const std::u16string& name) const;
};
