// Counters and state read from the register's external RAM through the memory map.
#include "ZTV100KClass.h"

#include "BadData.h"
#include "Decoding.h"
#include "DeviceErrors.h"
#include "driver/DriverContext.h"

namespace {
constexpr std::uint8_t kInitialCashMode = 5;
constexpr std::uint16_t kCashDigits = 20;
}  // namespace

bool TZTV100K::GetSerialNumber(std::int64_t& number) {
  const std::uint16_t address = ctx_.MemoryMap.SerialAddr;
  std::vector<std::uint8_t> b;
  if (!ReadOZU(address, 4, b)) {
    ReportError();
    return false;
  }
  std::int64_t value = 0;
  if (!BCDToInt(b.data(), 8, value)) {
    TraceBadData(ctx_, address, b.data(), b.size());
    ctx_.LastErrorCode = err::Interface;
    ReportError();
    return false;
  }
  number = value;
  return true;
}

bool TZTV100K::ReadCounter16(std::uint16_t address, std::int32_t& number) {
  std::vector<std::uint8_t> b;
  if (!ReadOZU(address, 2, b)) {
    ReportError();
    return false;
  }
  number = b[0] * 256 + b[1];
  return true;
}

bool TZTV100K::GetShiftNumber(std::int32_t& number) { return ReadCounter16(ctx_.MemoryMap.ShiftAddr, number); }

bool TZTV100K::GetCheckNumber(std::int32_t& number) { return ReadCounter16(ctx_.MemoryMap.CheckNoAddr, number); }

bool TZTV100K::CheckCashMode() {
  std::vector<std::uint8_t> b;
  if (!ReadOZU(ctx_.MemoryMap.ModeAddr, 1, b)) return false;
  if (b[0] == kInitialCashMode) {
    ctx_.LastErrorCode = err::Ok;
    return true;
  }
  SetLinkMode(0);
  ctx_.LastErrorCode = err::NotInitialCashMode;
  return false;
}

bool TZTV100K::GetCashInDrawer(double& sum) {
  std::vector<std::uint8_t> b;
  if (!ReadOZU(ctx_.MemoryMap.CashAddr, kCashDigits, b)) {
    ReportError();
    return false;
  }
  // One decimal digit per byte; the decimal texts of the bytes are joined, so a byte above 9
  // (which the register does not write) adds its own digits rather than breaking the read.
  double value = 0;
  for (std::uint8_t byte : b) {
    const std::string digits = std::to_string(byte);
    for (char d : digits) value = value * 10 + (d - '0');
  }
  sum = value / 100;
  return true;
}
