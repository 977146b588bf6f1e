#pragma once
// A context on a virtual clock whose trace goes to a fresh folder, and a reader for what it wrote.
#include "context/Context.h"
#include "platform/FileSystem.h"
#include "testsupport/TempDir.h"

#include <cstdio>
#include <string>
#include <vector>

// The entries of a trace file's text without their time stamps; a line without a stamp continues
// the entry before it.
inline std::vector<std::string> TraceEntries(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    const bool stamped = line.size() >= 13 && line[2] == ':' && line[5] == ':' && line[8] == '.' && line[12] == ' ';
    if (stamped || out.empty())
      out.push_back(stamped ? line.substr(13) : line);
    else
      out.back() += "\r\n" + line;
    pos = end + 2;
  }
  return out;
}

// `Ctx` is the context the code under test takes: TContext, or a layer's context built on it.
template <class Ctx>
struct TTraceFixtureOf {
  TTempDir dir;
  mutable TVirtualClock clock{TDateTime{2011, 3, 15, 9, 30, 0, 0}};
  Ctx ctx{clock};

  TTraceFixtureOf() {
    ctx.TraceEnabled = true;
    ctx.TraceFolder = dir.Path() + "/";
    ctx.Formats = TLocaleFormats{};
  }

  // The raw bytes of the day's trace file (default: the clock's current day).
  std::string File(const std::string& name = "") const {
    std::string text;
    fs::ReadWholeFile(ctx.TraceFolder + (name.empty() ? DayName() : name), text);
    return text;
  }

  std::string DayName() const {
    const TDateTime t = clock.Now();
    char name[32];
    std::snprintf(name, sizeof name, "%04d.%02d.%02d.log", t.Year, t.Month, t.Day);
    return name;
  }

  // The entries of the day's file (see TraceEntries).
  std::vector<std::string> Texts(const std::string& name = "") const { return TraceEntries(File(name)); }
};

using TTraceFixture = TTraceFixtureOf<TContext>;
