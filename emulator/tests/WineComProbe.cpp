// Run under Wine with COM1 mapped to ztv-emulator: opens the register through the Windows
// serial API, identifies it, makes one status exchange, waits on the silent line and closes it.
// Exit code 0 on success.
#include "driver/ZTV100KClass.h"
#include "driver/DriverContext.h"
#include "platform/Clock.h"

#include <cstdint>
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
  // Nothing comes unasked: the wait for a byte takes its whole time, steps and tail, and ends
  // only once more than its limit has passed (as every wait of the driver does), not long after.
  IClock& clock = SystemClock();
  const std::uint64_t start = clock.TickMs();
  const std::uint32_t seen = driver.WaitInput(1, 50);
  const std::uint64_t waited = clock.TickMs() - start;
  const bool silentWait = seen == 0 && waited > 50 && waited < 300;
  std::printf("a wait of 50 ms on the silent line: %u bytes after %llu ms\n", seen,
              static_cast<unsigned long long>(waited));
  driver.CloseDevice();
  return ok && status.State == 7 && silentWait ? 0 : 1;
}
