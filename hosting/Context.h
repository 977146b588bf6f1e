#pragma once
// The state the whole loaded library shares: the trace switch and folder, the device error code,
// the data folder and settings file, the version text, the regional formats. The DLL owns exactly
// one context; each test makes its own. Everything else is given it by reference.
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/LocaleFormats.h"
#include "platform/SerialPort.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// External-RAM addresses of the register's settings and counters. They differ between firmware
// layouts; the driver fills them when it identifies the register. All zero until then.
struct TMemoryMap {
  std::uint16_t TapeStateAddr = 0;
  std::uint16_t TapeFlag1Addr = 0;
  std::uint16_t TapeFlag2Addr = 0;
  std::uint16_t SettingsAddr = 0;
  std::uint16_t LimitAddr = 0;
  std::uint16_t ModeAddr = 0;
  std::uint16_t CashAddr = 0;
  std::uint16_t SerialAddr = 0;
  std::uint16_t ShiftAddr = 0;
  std::uint16_t CheckNoAddr = 0;
};

struct TContext {
  TContext() : Clock(&SystemClock()), Formats(SystemLocaleFormats()) {}
  explicit TContext(IClock& clock) : Clock(&clock), Formats(SystemLocaleFormats()) {}
  TContext(const TContext&) = delete;
  TContext& operator=(const TContext&) = delete;

  // Time for every wait and every trace line; not owned.
  IClock* Clock;

  // Trace log: off until an add-in object is initialised; the folder ends with a separator.
  bool TraceEnabled = false;
  std::string TraceFolder;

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

  // ---- The register link, shared by every driver object (the driver layer owns these) ----
  // The open serial port; null while closed. Opening or closing through any driver object
  // affects all of them.
  std::unique_ptr<ISerialPort> Port;
  // How a port number becomes an open port (null result and the system's message on failure);
  // empty means the machine's own serial ports. Tests put the emulated line here.
  std::function<std::unique_ptr<ISerialPort>(std::int32_t number, std::string& errorText)> PortOpener;
  // Attempts of the register commands whose attempt count is the link's.
  std::int32_t LinkAttempts = 10;
  // The register's memory layout, chosen when a register is identified.
  TMemoryMap MemoryMap;
};
