// Run under Wine with COM1 mapped to ztv-emulator: opens the register through the Windows
// serial API, identifies it, makes one status exchange and closes it. Exit code 0 on success.
#include "driver/ZTV100KClass.h"
#include "driver/DriverContext.h"

#include <cstdio>

int main() {
  TDriverContext ctx;
  TZTV100K driver(ctx);
  driver.ComNumber = 1;
  if (!driver.OpenDevice()) {
    std::printf("OpenDevice failed with code %d\n", static_cast<int>(ctx.LastErrorCode));
    return 1;
  }
  TKKMStatus status;
  const bool ok = driver.GetKKMStatus(status);
  std::printf("network number %d, model %d, firmware %04X, status %s, state %d\n", driver.NetworkNumber,
              driver.ModelCode, driver.FirmwareId, ok ? "read" : "failed", status.State);
  driver.CloseDevice();
  return ok && status.State == 7 ? 0 : 1;
}
