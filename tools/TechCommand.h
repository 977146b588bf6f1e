#pragma once
// The technician's command: what a service engineer reads from a register and the few things he
// makes it do, through the library's own driver (no link of its own). The output is Russian text
// for people or JSON for scripts; a failure gives the driver's code and text.
//
//   std::vector<tech::TStep> steps;
//   tech::ParseSteps({"serial", "slot", "5"}, steps, error);
//   tech::TRunOptions o;  o.ComNumber = 1;
//   tech::TOutcome r = tech::Run(ctx, o, steps);   // r.Out, r.Err, r.ExitCode
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TDriverContext;

namespace tech {

// One command of the command line: "status", "clock", "serial", "counters", "cash",
// "purchases", "lock", "unlock", "slot" (Slot 1..2000), "print" (Text, UTF-8) or "parity"
// (whether the port carries mark and space parity; it needs no register and runs first).
struct TStep {
  std::string Name;
  int Slot = 0;
  std::string Text;
};

// Reads the commands that follow the options; false with a message for anything else.
bool ParseSteps(const std::vector<std::string>& words, std::vector<TStep>& steps, std::string& error);

struct TRunOptions {
  std::int32_t ComNumber = 1;
  int NetworkNumber = -1;  // -1: search the line for the register
  bool Json = false;
  // A line of progress for long operations (the search on the line, the purchase records);
  // an empty text ends it. Unset: no progress is shown.
  std::function<void(const std::string&)> Progress;
};

struct TOutcome {
  int ExitCode = 0;  // 0 every command succeeded; 1 a command failed (the ones after it did not run)
  std::string Out;   // UTF-8 text, or one JSON object
  std::string Err;   // the error text of a failure, UTF-8, one line
};

// Opens the register on the port, runs the steps in order on that one connection and closes the
// port again. The first failure ends the run: its error goes to Err (and into the JSON).
TOutcome Run(TDriverContext& ctx, const TRunOptions& options, const std::vector<TStep>& steps);

}  // namespace tech
