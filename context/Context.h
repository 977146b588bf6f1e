#pragma once
// The state the whole loaded library shares: the trace switch and folder, the device error code,
// the data folder and settings file, the version text, the regional formats. The DLL owns exactly
// one context (with the driver's part, driver/DriverContext.h); each test makes its own.
// Everything else is given it by reference.
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/LocaleFormats.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The trace switch: read and set as a plain flag, and it counts how often it was turned on, so that
// the trace opens its file afresh after being off (a technician may have moved the file away).
class TTraceSwitch {
 public:
  TTraceSwitch& operator=(bool on) {
    if (on && !on_) ++turnedOn_;
    on_ = on;
    return *this;
  }
  operator bool() const { return on_; }
  std::uint32_t TimesTurnedOn() const { return turnedOn_; }

 private:
  bool on_ = false;
  std::uint32_t turnedOn_ = 0;
};

struct TContext {
  TContext() : Clock(&SystemClock()), Formats(SystemLocaleFormats()) {}
  explicit TContext(IClock& clock) : Clock(&clock), Formats(SystemLocaleFormats()) {}
  TContext(const TContext&) = delete;
  TContext& operator=(const TContext&) = delete;

  // Time for every wait and every trace line; not owned.
  IClock* Clock;

  // Trace log: off until an add-in object is initialised; the folder ends with a separator.
  TTraceSwitch TraceEnabled;
  std::string TraceFolder;

  // The day's trace file, kept open from one entry to the next (see Trace.cpp): its path and the
  // switch-on it was opened under.
  struct TTraceFile {
    fs::TAppendFile File;
    std::string Path;
    std::uint32_t TurnedOn = 0;
  } TraceFile;

  // The device error code 0..38 of the last failure (0 = success).
  std::int32_t LastErrorCode = 0;

  // The per-user data folder (no final separator) and its settings file, made by the first
  // preparation of an add-in object and kept until the library unloads.
  std::string DataFolder;
  std::unique_ptr<TIniFile> Settings;

  // The library's file version, "%d.%d.%d.%d", replaced by every Init.
  std::string VersionText;

  // Regional settings for numbers and dates.
  TLocaleFormats Formats;

  // Where the per-user application-data folder comes from (the shell's answer and its code);
  // tests replace it to see the shell's failures.
  std::function<std::int32_t(void* owner, std::string& folder)> AppDataLookup;
};
