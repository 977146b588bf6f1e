#include "Trace.h"

#include "Context.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <string>

void WriteTrace(TContext& ctx, std::string_view text) {
  TContext::TTraceFile& kept = ctx.TraceFile;
  if (!ctx.TraceEnabled) {
    // A switched-off trace holds no file.
    kept.File.Close();
    return;
  }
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
    // Opening a file costs far more than writing a line (server round trips under Wine, a scan by
    // the antivirus on a real Windows), so the day's file stays open. Others may still read, move
    // or remove it: the handle shares all of that and every line reaches the system at once. A new
    // day, another folder, the switch turned off and on, or the file removed opens it afresh; a
    // file moved away goes on taking the lines until one of those happens.
    const std::string path = ctx.TraceFolder + name;
    if (!kept.File.IsOpen() || kept.Path != path || kept.TurnedOn != ctx.TraceEnabled.TimesTurnedOn() ||
        !kept.File.StillNamed()) {
      kept.File.Close();
      // A folder that cannot be written loses this entry; the next one tries again.
      if (!kept.File.Open(path)) return;
      kept.Path = path;
      kept.TurnedOn = ctx.TraceEnabled.TimesTurnedOn();
    }
    // A failed write closes the file, so that the next entry starts from a fresh open.
    if (!kept.File.Append(line)) kept.File.Close();
  } catch (...) {
    // Out of memory while formatting: the entry is lost, the add-in call goes on.
  }
}
