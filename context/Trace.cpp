#include "Trace.h"

#include "Context.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <string>

void WriteTrace(TContext& ctx, std::string_view text) {
  if (!ctx.TraceEnabled) return;
  try {
    const TDateTime day = ctx.Clock->Now();
    char name[32];
    std::snprintf(name, sizeof name, "%04d.%02d.%02d.log", day.Year, day.Month, day.Day);
    const TDateTime t = ctx.Clock->Now();
    const char sep = ctx.Formats.TimeSeparator;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d%c%02d%c%02d.%03d ", t.Hour, sep, t.Minute, sep, t.Second,
                  t.Millisecond);
    std::string line = stamp;
    line.append(text);
    line += "\r\n";
    // The file is opened and closed for each entry, so others may read or remove it at any time.
    fs::AppendToFile(ctx.TraceFolder + name, line);
  } catch (...) {
    // Out of memory while formatting: the entry is lost, the add-in call goes on.
  }
}
