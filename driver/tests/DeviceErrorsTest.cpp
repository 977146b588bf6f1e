/*
 * Checks the error message table and the report: every code below err::Count has a non-empty
 * message, codes outside the table give an empty string, and ReportError writes the code with its
 * message to the trace.
 */
#include "driver/DeviceErrors.h"
#include "context/Context.h"
#include "testsupport/TraceFixture.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceErrors, MessageTableCoversExactlyTheCodes) {
  EXPECT_EQ(ErrorMessage(0), A("Операция успешно завершена."));
  EXPECT_EQ(ErrorMessage(17), A("База описателей товаров не пуста.\r\nПроведение операции невозможно."));
  EXPECT_EQ(ErrorMessage(26), A("На ККМ не включен режим \"Есть сеть\"."));
  EXPECT_EQ(ErrorMessage(34), A("Неверный код клавиши"));
  EXPECT_EQ(ErrorMessage(38), A("Ошибка печати QRCode"));
  for (int code = 0; code < err::Count; ++code) EXPECT_FALSE(ErrorMessage(code).empty()) << code;
  // Both sides of the table, -1 and 39, give an empty text.
  EXPECT_EQ(ErrorMessage(-1), "");
  EXPECT_EQ(ErrorMessage(39), "");
}

TEST(DeviceErrors, ReportWritesCodeAndMessage) {
  TTraceFixture f;
  f.ctx.LastErrorCode = err::PortInit;
  EXPECT_EQ(ErrorText(f.ctx), A("Ошибка инициализации порта."));
  ReportError(f.ctx);
  // The report line puts the code in parentheses before the message.
  EXPECT_EQ(f.Texts(), std::vector<std::string>{A("ERROR (1) Ошибка инициализации порта.")});
}

}  // namespace
