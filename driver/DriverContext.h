#pragma once
// The library-wide context with the register link that every driver object shares: the open
// port, how ports are opened, the link's attempt count and the register's memory layout. The DLL
// owns exactly one; each test makes its own.
#include "context/Context.h"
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

struct TDriverContext : TContext {
  using TContext::TContext;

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
