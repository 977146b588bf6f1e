#pragma once
// One emulated register alone on an in-process line, which a test can swap for a register of
// another firmware, and the context's port opener recording every port the driver asks for.
#include "driver/DriverContext.h"
#include "emulator/EmulatedLine.h"
#include "emulator/RegisterModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TSwappableRegister {
  std::unique_ptr<TEmulatedLine> line;
  std::unique_ptr<TRegisterModel> reg;
  std::vector<std::int32_t> portsOpened;  // every port number the driver opened, in order

  // `onlyPort`: the one port number behind which the line hangs (others answer "no such port");
  // 0 puts the line behind every port number.
  TSwappableRegister(TDriverContext& ctx, TVirtualClock& clock, const std::string& profile, std::int32_t onlyPort)
      : ctx_(ctx), clock_(clock) {
    UseRegister(profile);
    ctx_.PortOpener = [this, onlyPort](std::int32_t number, std::string& error) -> std::unique_ptr<ISerialPort> {
      portsOpened.push_back(number);
      if (onlyPort != 0 && number != onlyPort) {
        error = "no such port";
        return nullptr;
      }
      return line->Open(error);
    };
  }
  ~TSwappableRegister() { ctx_.Port.reset(); }  // the port must go before the line
  TSwappableRegister(const TSwappableRegister&) = delete;
  TSwappableRegister& operator=(const TSwappableRegister&) = delete;

  // Puts a fresh register of the given firmware profile (its key in RegisterProfiles()) alone on
  // a fresh line; a port open on the old line is closed.
  void UseRegister(const std::string& profile) {
    ctx_.Port.reset();
    line = std::make_unique<TEmulatedLine>(clock_);
    reg = std::make_unique<TRegisterModel>(clock_, FindProfile(profile));
    line->Attach(*reg);
  }

 private:
  TDriverContext& ctx_;
  TVirtualClock& clock_;
};
