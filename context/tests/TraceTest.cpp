#include "context/Trace.h"
#include "testsupport/TraceFixture.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(Trace, EntryIsTimeStampedLineInDailyFile) {
  TTraceFixture f;
  f.clock.Advance(1234);
  WriteTrace(f.ctx, A("Создание объекта компоненты. Версия 1.0.0.1"));
  WriteTrace(f.ctx, "");
  EXPECT_EQ(f.File("2011.03.15.log"),
            "09:30:01.234 " + A("Создание объекта компоненты. Версия 1.0.0.1") + "\r\n09:30:01.234 \r\n");
}

TEST(Trace, MultiLineEntryCarriesOneStamp) {
  TTraceFixture f;
  WriteTrace(f.ctx, A("Ошибка вызова метода PrnCheck\r\nboom"));
  EXPECT_EQ(f.File(), "09:30:00.000 " + A("Ошибка вызова метода PrnCheck") + "\r\nboom\r\n");
  EXPECT_EQ(f.Texts(), std::vector<std::string>{A("Ошибка вызова метода PrnCheck\r\nboom")});
}

TEST(Trace, FirstEntryAfterMidnightGoesToNewFile) {
  TTraceFixture f;
  f.clock.Advance((14 * 3600 + 29 * 60 + 59) * 1000LL + 999);  // 23:59:59.999
  WriteTrace(f.ctx, "before");
  f.clock.Advance(1);
  WriteTrace(f.ctx, "after");
  EXPECT_EQ(f.File("2011.03.15.log"), "23:59:59.999 before\r\n");
  EXPECT_EQ(f.File("2011.03.16.log"), "00:00:00.000 after\r\n");
}

TEST(Trace, DisabledTraceTouchesNothing) {
  TTraceFixture f;
  f.ctx.TraceEnabled = false;
  WriteTrace(f.ctx, "x");
  EXPECT_FALSE(fs::FileExists(f.ctx.TraceFolder + f.DayName()));
}

TEST(Trace, UnwritableFolderIsSurvived) {
  TTraceFixture f;
  f.ctx.TraceFolder = f.dir.Path() + "/missing/deeper/";
  WriteTrace(f.ctx, "lost");  // must not throw or crash
  f.ctx.TraceFolder = f.dir.Path() + "/";
  WriteTrace(f.ctx, "kept");
  EXPECT_EQ(f.Texts(), std::vector<std::string>{"kept"});
}

}  // namespace
