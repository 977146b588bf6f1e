#pragma once
// A driver on the in-process emulated line with one register (network number 0, by default a
// ЗТВ-100К of firmware 1001), a context on a virtual clock and a trace to read back.
#include "driver/DriverContext.h"
#include "driver/MemoryMap.h"
#include "driver/ZTV100KClass.h"
#include "emulator/EmulatedLine.h"
#include "emulator/RegisterModel.h"
#include "testsupport/TraceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct TEmulatorFixture : TTraceFixtureOf<TDriverContext> {
  TEmulatedLine line{clock};
  TRegisterModel reg;
  TZTV100K drv{ctx};

  // `profile`: the register's key in RegisterProfiles().
  explicit TEmulatorFixture(const std::string& profile = "100K-1001") : reg(clock, FindProfile(profile)) {
    line.Attach(reg);
    ctx.PortOpener = line.Opener();
  }
  ~TEmulatorFixture() { ctx.Port.reset(); }  // the port must go before the line

  // Opens the line as the library's port without identifying anything.
  void OpenPort() {
    std::string error;
    ctx.Port = line.Open(error);
  }
  // Opens the port with the register's layout selected, as a successful open leaves it.
  void OpenWithMap(int variant = 1) {
    OpenPort();
    SelectMemoryMap(ctx, variant);
  }

  std::uint64_t Now() const { return clock.TickMs(); }
};

// The driver with its port open on the register's layout and the register already found
// (network number 0, so no search lines in the trace): where most command tests start.
struct TOpenedDriver : TEmulatorFixture, ::testing::Test {
  TOpenedDriver() {
    OpenWithMap(1);
    drv.NetworkNumber = 0;
  }
};
