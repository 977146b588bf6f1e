#include "PelarcomNames.h"

namespace pelarcom {

const char16_t* const kPropNames[kPropCount] = {
    u"IsEnabled,Включен",
    u"NomerPort,НомерПорта",
    u"PathDBF,ПутьБазыФР",
    u"LinesCount,КоличествоСтрок",
    u"Discount,Скидка",
    u"Credit,БезНал",
    u"KkmNumber,НомерККМ",
    u"StrForPrint,СтрокаДляПечати",
    u"KkmNetNum,СетевойНомерККМ",
    u"KLNum,НомерКЛ",
    u"CheckNum,НомерЧека",
};

const TMethodInfo kMethods[kMethodCount] = {
    {u"Enable,Включить", 0, false},
    {u"Disable,Выключить", 0, false},
    {u"TakePort,ВыделитьПорт", 0, true},
    {u"FreePort,ОсвободитьПорт", 0, false},
    {u"PrnCheck,ПечатьЧека", 1, true},
    {u"PrnVozv,ПечатьЧекаВозврата", 0, true},
    {u"PrnP,ПечатьПустогоЧека", 0, true},
    {u"LockKKM,БлокироватьККМ", 0, true},
    {u"UnlockKKM,СнятьБлокировкуККМ", 0, true},
    {u"FeedPaper,ПрогонБумаги", 1, true},
    {u"GetFrErr,ПолучитьНомерОшибки", 0, true},
    {u"GetFrErrMsg,ПолучитьТекстОшибки", 0, true},
    {u"GetKkmNumber,ПолучитьНомерККМ", 0, true},
    {u"PrintStr,ПечатьСтроки", 0, true},
    {u"GetSlotEJ,ПолучитьСлотЭЖ", 8, true},
    {u"GetTimeKKM,ПолучитьВремяККМ", 6, true},
};

std::u16string NameForAlias(const char16_t* names, int alias) {
  const std::u16string text(names);
  const auto comma = text.find(u',');
  if (alias == 0) return comma == std::u16string::npos ? text : text.substr(0, comma);
  return comma == std::u16string::npos ? std::u16string() : text.substr(comma + 1);
}

int FindName(const char16_t* const* names, int count, const std::u16string& name) {
  for (int i = 0; i < count; ++i)
    if (NameForAlias(names[i], 0) == name || NameForAlias(names[i], 1) == name) return i;
  return -1;
}

int FindMethodName(const std::u16string& name) {
  for (int i = 0; i < kMethodCount; ++i)
    if (NameForAlias(kMethods[i].names, 0) == name || NameForAlias(kMethods[i].names, 1) == name) return i;
  return -1;
}

}  // namespace pelarcom
