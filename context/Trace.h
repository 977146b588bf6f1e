#pragma once
// The daily trace log: one file per day, "yyyy.mm.dd.log" in the trace folder, one time-stamped
// line per entry, Windows-1251 bytes as given. The only diagnostic record of what was sent to the
// register and why an operation failed.
#include <string_view>

struct TContext;

// Appends one entry "hh:nn:ss.zzz Text\r\n" when the trace is on. Never fails its caller: an
// unwritable folder or file loses the entry and nothing else.
void WriteTrace(TContext& ctx, std::string_view text);
