/*
 * Defines the tables the host reads to learn the object's property and method names, each entry
 * one "English,Russian" text. Entries follow the order of the Prop and Method enums, so an enum
 * value indexes its own entry. kMethods adds each method's parameter count and return flag, and
 * kPropList and kMethodList expose both tables as TNameList views.
 */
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

// These counts and flags are what GetNParams and HasRetVal report. For example, GetSlotEJ takes 8
// parameters: the object reads parameter 0 and fills 1..7.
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

// Each lambda maps an entry number to that entry's combined text. For methods it takes only the
// names field of the record.
const TNameList kPropList{kPropCount, [](std::int32_t n) { return kPropNames[n]; }};
const TNameList kMethodList{kMethodCount, [](std::int32_t n) { return kMethods[n].names; }};

}  // namespace pelarcom
