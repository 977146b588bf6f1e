/*
 * These tests drive WriteTrace through the fixture's clock and trace folder. They cover the line
 * format, the daily file name, survival of an unwritable folder and the handle kept open between
 * entries. The kept handle is probed by moving the day's file away. Lines that still arrive in the
 * moved file went through the old handle, and lines that appear under the day's name came from a
 * fresh open.
 */
#include "context/Trace.h"
#include "testsupport/TraceFixture.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// Advancing 1234 ms from 09:30:00.000 gives the stamp 09:30:01.234. An empty text still gets a
// stamp and a line end.
TEST(Trace, EntryIsTimeStampedLineInDailyFile) {
  TTraceFixture f;
  f.clock.Advance(1234);
  WriteTrace(f.ctx, A("Создание объекта компоненты. Версия 1.0.0.1"));
  WriteTrace(f.ctx, "");
  EXPECT_EQ(f.File("2011.03.15.log"),
            "09:30:01.234 " + A("Создание объекта компоненты. Версия 1.0.0.1") + "\r\n09:30:01.234 \r\n");
}

// An embedded CRLF gets no stamp of its own, so Texts() gives back the whole text as one entry.
TEST(Trace, MultiLineEntryCarriesOneStamp) {
  TTraceFixture f;
  WriteTrace(f.ctx, A("Ошибка вызова метода PrnCheck\r\nboom"));
  EXPECT_EQ(f.File(), "09:30:00.000 " + A("Ошибка вызова метода PrnCheck") + "\r\nboom\r\n");
  EXPECT_EQ(f.Texts(), std::vector<std::string>{A("Ошибка вызова метода PrnCheck\r\nboom")});
}

TEST(Trace, FirstEntryAfterMidnightGoesToNewFile) {
  TTraceFixture f;
  // 14 h 29 min 59.999 s after 09:30:00.000 is 23:59:59.999. One more millisecond changes the day,
  // so the file name changes and the kept file is replaced.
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

// The first folder does not exist, so the open fails and the entry is dropped without an
// exception. The next entry has a different path and opens afresh.
TEST(Trace, UnwritableFolderIsSurvived) {
  TTraceFixture f;
  f.ctx.TraceFolder = f.dir.Path() + "/missing/deeper/";
  WriteTrace(f.ctx, "lost");  // must not throw or crash
  f.ctx.TraceFolder = f.dir.Path() + "/";
  WriteTrace(f.ctx, "kept");
  EXPECT_EQ(f.Texts(), std::vector<std::string>{"kept"});
}

// The day's file is kept open between entries. A file moved away while it is kept goes on taking
// the lines, which a file opened for every entry would not: that tells a kept handle from a new one.
bool MoveAway(const std::string& from, const std::string& to) {
  return std::rename(fs::SystemPath(from).c_str(), fs::SystemPath(to).c_str()) == 0;
}

std::vector<std::string> EntriesOf(const std::string& path) {
  std::string text;
  fs::ReadWholeFile(path, text);
  return TraceEntries(text);
}

// After the move, 49 more entries all reach moved.log and no day file is made again. That shows
// one open served all of them, and that a moved file does not count as removed.
TEST(TraceKeptOpen, ManyEntriesGoThroughOneOpen) {
  TTraceFixture f;
  const std::string day = f.ctx.TraceFolder + f.DayName(), moved = f.ctx.TraceFolder + "moved.log";
  WriteTrace(f.ctx, "0");
  ASSERT_TRUE(MoveAway(day, moved));
  std::vector<std::string> expected{"0"};
  for (int i = 1; i < 50; ++i) {
    f.clock.Advance(1000);
    WriteTrace(f.ctx, std::to_string(i));
    expected.push_back(std::to_string(i));
  }
  EXPECT_EQ(f.Texts("moved.log"), expected);
  EXPECT_FALSE(fs::FileExists(day));
}

// Each change must break the kept handle: a new day name, a new folder path, or a new
// TimesTurnedOn count. The count covers switching off and on with no entry between, where
// TraceEnabled is true both before and after. A dropped entry while the trace is off closes the
// file in the disabled branch.
TEST(TraceKeptOpen, NewDayFolderOrSwitchOpensAfresh) {
  struct TCase {
    const char* name;
    std::function<void(TTraceFixture&, const std::string& otherFolder)> change;
  };
  const TCase cases[] = {
      {"the day changes", [](TTraceFixture& f, const std::string&) { f.clock.Advance(24 * 3600 * 1000LL); }},
      {"the folder changes", [](TTraceFixture& f, const std::string& other) { f.ctx.TraceFolder = other; }},
      {"the folder changes and an entry goes there before it changes back",
       [](TTraceFixture& f, const std::string& other) {
         const std::string first = f.ctx.TraceFolder;
         f.ctx.TraceFolder = other;
         WriteTrace(f.ctx, "elsewhere");
         f.ctx.TraceFolder = first;
       }},
      {"the trace is switched off and on with no entry between",
       [](TTraceFixture& f, const std::string&) {
         f.ctx.TraceEnabled = false;
         f.ctx.TraceEnabled = true;
       }},
      {"the trace is switched off, an entry is dropped, it is switched on",
       [](TTraceFixture& f, const std::string&) {
         f.ctx.TraceEnabled = false;
         WriteTrace(f.ctx, "dropped");
         f.ctx.TraceEnabled = true;
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTraceFixture f;
    const std::string other = f.dir.Path() + "/other/";
    ASSERT_TRUE(fs::ForceDirectories(other));
    const std::string moved = f.ctx.TraceFolder + "moved.log";
    WriteTrace(f.ctx, "before");
    ASSERT_TRUE(MoveAway(f.ctx.TraceFolder + f.DayName(), moved));
    c.change(f, other);
    WriteTrace(f.ctx, "after");
    WriteTrace(f.ctx, "after again");
    // The moved file holds only "before", so no later line went through the old handle. Both later
    // lines are in one new day file, so the new handle was then kept.
    EXPECT_EQ(EntriesOf(moved), std::vector<std::string>{"before"});
    EXPECT_EQ(f.Texts(), (std::vector<std::string>{"after", "after again"}));
  }
}

// After the removal, "after" lands in a new file under the day's name, so a removed file is
// noticed at the next entry.
TEST(TraceKeptOpen, RemovedFileIsMadeAgain) {
  TTraceFixture f;
  WriteTrace(f.ctx, "before");
  ASSERT_TRUE(fs::RemoveFile(f.ctx.TraceFolder + f.DayName()));
  WriteTrace(f.ctx, "after");
  EXPECT_EQ(f.Texts(), std::vector<std::string>{"after"});
}

// A reader holds the file open while a second context, sharing the clock, formats and folder,
// appends to the same file. All four entries come out in call order.
TEST(TraceKeptOpen, OthersReadAndAppendWhileItIsKept) {
  TTraceFixture f;
  WriteTrace(f.ctx, "first");
  // A reader as the library's own, and one as a plain editor opens a file.
  EXPECT_EQ(f.Texts(), std::vector<std::string>{"first"});
  std::FILE* reader = std::fopen(fs::SystemPath(f.ctx.TraceFolder + f.DayName()).c_str(), "rb");
  ASSERT_NE(reader, nullptr);
  // Thirteen bytes hold the 12-character stamp plus the terminator that EXPECT_STREQ needs.
  char head[13] = {};
  EXPECT_EQ(std::fread(head, 1, 12, reader), 12u);
  EXPECT_STREQ(head, "09:30:00.000");
  // A second session of the same user traces into the same file meanwhile.
  TContext other{f.clock};
  other.Formats = f.ctx.Formats;
  other.TraceFolder = f.ctx.TraceFolder;
  other.TraceEnabled = true;
  WriteTrace(other, "second");
  WriteTrace(f.ctx, "third");
  WriteTrace(other, "fourth");
  std::fclose(reader);
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"first", "second", "third", "fourth"}));
}

}  // namespace
