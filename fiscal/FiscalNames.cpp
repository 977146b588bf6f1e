/*
 * Lists the object's methods in the order of the Method enumeration, so a row's Index equals its
 * position and a method number indexes the table directly.
 */
#include "FiscalNames.h"

namespace fiscal {

const TMethodItem81 kMethodTable[kMethodCount] = {
    {0, u"GetVersion,ПолучитьНомерВерсии", 0},
    {1, u"GetLastError,ПолучитьОшибку", 1},
    {2, u"Open,Подключить", 2},
    {3, u"Close,Отключить", 1},
    {4, u"PrintXReport,НапечататьОтчетБезГашения", 1},
    {5, u"PrintZReport,НапечататьОтчетСГашением", 1},
    {6, u"CashInOutcome,НапечататьЧекВнесенияВыемки", 2},
    {7, u"OpenCheck,ОткрытьЧек", 6},
    {8, u"PrintFiscalString,НапечататьФискСтроку", 7},
    {9, u"CloseCheck,ЗакрытьЧек", 4},
    {10, u"CancelCheck,ОтменитьЧек", 1},
    {11, u"PrintNonFiscalString,НапечататьНефискСтроку", 2},
    {12, u"DeviceTest,ТестУстройства", 2},
    {13, u"OpenMoneyBox,ОткрытьДенежныйЯщик", 1},
};

// The list reads each number's names from the table; IsMethod asks it whether a number is among
// the fourteen.
const TNameList kMethodList{kMethodCount, [](std::int32_t n) { return kMethodTable[n].Names; }};

bool IsMethod(std::int32_t number) { return kMethodList.Has(number); }

}  // namespace fiscal
