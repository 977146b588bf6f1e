#pragma once
#include <cstdint>

class TRegisterModel;

// How long the register's printer is busy with a QR element, a row of modules at a time; it
// answers no address byte meanwhile, as the driver's wait after a QR code expects.
struct TPrintOutTiming {
  std::uint32_t QrRowMs = 40;  // 25 modules: a second
};

// The print-out command 0xA1: text lines, the end of the print-out, a QR bitmap and a 64-byte
// block go onto the paper tape; each answer's data byte is 1 when the element was taken. Installs
// (or replaces) the handler with the given printer timing.
void InstallPrintOutHandlers(TRegisterModel& model, TPrintOutTiming timing = TPrintOutTiming());
