#pragma once
// What the receipt-online object answers its host, whatever the host: the names, parameter counts
// and return flags of its tables, how names are found, and which property writes it takes. The
// tests of the host-neutral object and the host simulators run these same tables, so an answer
// cannot differ between COM, the Native API and the object itself. Plain data: it builds for
// every target.
#include "hostapi/AddInValue.h"

#include <cmath>
#include <vector>

namespace answers {

struct TPropAnswer {
  const char16_t* english;
  const char16_t* russian;
  bool text;  // the value is a text (else a 32-bit integer)
};

inline constexpr TPropAnswer kProps[] = {
    {u"IsEnabled", u"Включен", false},
    {u"NomerPort", u"НомерПорта", false},
    {u"PathDBF", u"ПутьБазыФР", true},
    {u"LinesCount", u"КоличествоСтрок", false},
    {u"Discount", u"Скидка", false},
    {u"Credit", u"БезНал", false},
    {u"KkmNumber", u"НомерККМ", false},
    {u"StrForPrint", u"СтрокаДляПечати", true},
    {u"KkmNetNum", u"СетевойНомерККМ", false},
    {u"KLNum", u"НомерКЛ", false},
    {u"CheckNum", u"НомерЧека", false},
};
inline constexpr int kPropCount = sizeof kProps / sizeof kProps[0];

struct TMethodAnswer {
  const char16_t* english;
  const char16_t* russian;
  int params;
  bool hasRetVal;
};

inline constexpr TMethodAnswer kMethods[] = {
    {u"Enable", u"Включить", 0, false},
    {u"Disable", u"Выключить", 0, false},
    {u"TakePort", u"ВыделитьПорт", 0, true},
    {u"FreePort", u"ОсвободитьПорт", 0, false},
    {u"PrnCheck", u"ПечатьЧека", 1, true},
    {u"PrnVozv", u"ПечатьЧекаВозврата", 0, true},
    {u"PrnP", u"ПечатьПустогоЧека", 0, true},
    {u"LockKKM", u"БлокироватьККМ", 0, true},
    {u"UnlockKKM", u"СнятьБлокировкуККМ", 0, true},
    {u"FeedPaper", u"ПрогонБумаги", 1, true},
    {u"GetFrErr", u"ПолучитьНомерОшибки", 0, true},
    {u"GetFrErrMsg", u"ПолучитьТекстОшибки", 0, true},
    {u"GetKkmNumber", u"ПолучитьНомерККМ", 0, true},
    {u"PrintStr", u"ПечатьСтроки", 0, true},
    {u"GetSlotEJ", u"ПолучитьСлотЭЖ", 8, true},
    {u"GetTimeKKM", u"ПолучитьВремяККМ", 6, true},
};
inline constexpr int kMethodCount = sizeof kMethods / sizeof kMethods[0];

// Numbers just outside the tables: no name, no flags, no parameters.
inline constexpr int kBadPropNumbers[] = {-1, 11, 16};
inline constexpr int kBadMethodNumbers[] = {-1, 16};

// A name looked up: the entry's number, or -1 (not found, with result S_FALSE through COM).
struct TFindCase {
  const char16_t* name;
  int number;
};

// Exact and case-sensitive, in either language, and never the whole "English,Russian" text.
inline constexpr TFindCase kMethodFinds[] = {
    {u"ПечатьЧека", 4}, {u"PrnCheck", 4}, {u"prncheck", -1}, {u"GetTimeKKM", 15},
    {u"Включить", 0},   {u"", -1},        {u"PrnCheck,ПечатьЧека", -1},
};
inline constexpr TFindCase kPropFinds[] = {
    {u"СетевойНомерККМ", 8}, {u"checknum", -1}, {u"CheckNum", 10}, {u"IsEnabled,Включен", -1},
};

// Alias 0 is the English name; any other alias the Russian one.
struct TAliasCase {
  int method;
  int alias;
  const char16_t* name;
};
inline constexpr TAliasCase kMethodAliases[] = {
    {4, 0, u"PrnCheck"}, {4, 1, u"ПечатьЧека"}, {4, 7, u"ПечатьЧека"}, {4, -1, u"ПечатьЧека"},
};

// Property writes in order, each with what the property reads afterwards: values converted as
// the host's own conversion would, and refused when they cannot stand for the property's type
// (the property keeps its value). Start from a settings file without the keys.
struct TPropWrite {
  int prop;
  TValue value;
  bool accepted;
  TValue after;
};

inline std::vector<TPropWrite> PropWrites() {
  return {
      {1, TValue::Int(3), true, TValue::Int(3)},
      {1, TValue::Text(u"COM3"), false, TValue::Int(3)},
      {1, TValue::Text(u"abc"), false, TValue::Int(3)},
      {1, TValue(), true, TValue::Int(0)},  // an empty value is 0, as COM converts it
      {1, TValue::Other(), false, TValue::Int(0)},
      {1, TValue::Double(NAN), false, TValue::Int(0)},
      {1, TValue::Double(1e12), false, TValue::Int(0)},
      {1, TValue::Text(u" 4 "), true, TValue::Int(4)},
      {1, TValue::Double(5.0), true, TValue::Int(5)},
      {0, TValue::Bool(true), true, TValue::Int(1)},
      {4, TValue::Text(u"99999999999"), false, TValue::Int(0)},
      {7, TValue::Int(5), true, TValue::Text(u"5")},
      {2, TValue::Int(5), true, TValue::Text(u"5")},
      {2, TValue(), true, TValue::Text(u"")},  // and an empty text
      {2, TValue::Text(u"C:\\x\r\nTrace=0"), false, TValue::Text(u"")},
  };
}

// Writes to numbers outside the table are refused.
inline constexpr int kBadPropWrites[] = {11, 16, -1};

}  // namespace answers
