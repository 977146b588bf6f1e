#pragma once
// The fiscal-register object's method table as every host sees it: names in both languages and
// parameter counts, in number order; every method returns a value. The object's own tests and
// the host simulators' shared answers (tests/hosts/FiscalAnswers.cpp) read this one copy. Plain
// data: it builds for every target.
#include <cstdint>

namespace fiscalanswers {

struct TMethodAnswer {
  const char16_t* english;
  const char16_t* russian;
  std::int32_t params;
};

inline constexpr TMethodAnswer kMethods[] = {
    {u"GetVersion", u"ПолучитьНомерВерсии", 0},
    {u"GetLastError", u"ПолучитьОшибку", 1},
    {u"Open", u"Подключить", 2},
    {u"Close", u"Отключить", 1},
    {u"PrintXReport", u"НапечататьОтчетБезГашения", 1},
    {u"PrintZReport", u"НапечататьОтчетСГашением", 1},
    {u"CashInOutcome", u"НапечататьЧекВнесенияВыемки", 2},
    {u"OpenCheck", u"ОткрытьЧек", 6},
    {u"PrintFiscalString", u"НапечататьФискСтроку", 7},
    {u"CloseCheck", u"ЗакрытьЧек", 4},
    {u"CancelCheck", u"ОтменитьЧек", 1},
    {u"PrintNonFiscalString", u"НапечататьНефискСтроку", 2},
    {u"DeviceTest", u"ТестУстройства", 2},
    {u"OpenMoneyBox", u"ОткрытьДенежныйЯщик", 1},
};
inline constexpr std::int32_t kMethodCount = sizeof kMethods / sizeof kMethods[0];

}  // namespace fiscalanswers
