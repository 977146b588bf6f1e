/*
 * Holds the fixed texts of the object's own codes in one array indexed by code minus 301, filled
 * once by the constructor; codes the list leaves out, such as 307, or 331 before a receipt fails,
 * read as an empty text.
 */
#include "FiscalErrors.h"

#include "platform/CodePage.h"

namespace fiscal {

namespace {

struct TFixedText {
  std::int32_t Code;
  const char* Utf8;
};

// The inner quotation marks belong to the texts.
constexpr TFixedText kTexts[] = {
    {301, "Не удалось создать объект драйвера RUZOZ"},
    {302, "Недопустимый индекс ККМ"},
    {303, "Недопустимый номер ККМ"},
    {304, "Недостаточное количество параметров"},
    {305, "Параметр \"Порт\" не числовой"},
    {306, "Параметр \"Скорость\" не числовой или вне диапазона"},
    {309, "Параметр \"Таймаут\" не числовой"},
    {310, "Параметр \"Пароль пользователя\" не строка из цифр"},
    {311, "Параметр \"Пароль администратора\" не строка из цифр"},
    {312, "Ошибка при тесте устройства"},
    {313, "Ошибка подключения устройства"},
    {314, "Неверный идентификатор устройства"},
    {315, "Отказ от заправки чековой ленты"},
    {316, "Документ не напечатан"},
    {317, "Чек не открыт"},
    {318, "Для данной кассы не возможен смешанный тип оплаты"},
    {319, "Для данной кассы не возможен безналичный возврат"},
    {323, "Закрытая смена на кассе"},
    {326, "Превышен интервал ожидания завершения операции"},
    {327, "Операция не поддерживается устройством"},
    {328, "Параметр \"Модель\" не строковый"},
    {330, "Ошибка вызова метода"},
};

const std::string kNone;

}  // namespace

TFiscalErrorTable::TFiscalErrorTable() {
  // Code 330, for instance, lands in slot 29; the array has 31 slots, one per code from 301 to
  // 331.
  for (const TFixedText& t : kTexts) texts_[static_cast<std::size_t>(t.Code - code::First)] = A(t.Utf8);
}

const std::string& TFiscalErrorTable::Text(std::int32_t c) const {
  // Out of range gives a reference to the shared empty string, which lives as long as the program,
  // never a temporary.
  if (c < code::First || c > code::Last) return kNone;
  return texts_[static_cast<std::size_t>(c - code::First)];
}

}  // namespace fiscal
