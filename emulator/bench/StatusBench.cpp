// Does waiting on the register burn the processor? Opens the register on ztv-emulator through
// the machine's serial-port code (a pty, in real time), runs 200 status exchanges and prints the
// wall time, the processor time of this process and their ratio. The ratio should stay far
// below 5%: every wait blocks in poll or sleeps.
//
//   ztv-status-bench [path-of-ztv-emulator]
#include "driver/DeviceErrors.h"
#include "driver/ZTV100KClass.h"
#include "emulator/EmulatorProcess.h"
#include "driver/DriverContext.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  constexpr int kExchanges = 200;
  const std::string program = argc > 1 ? argv[1] : ZTV_EMULATOR_PATH;
  TEmulatorProcess emulator;
  std::string error;
  if (!emulator.Start(program, {"--state", "7"}, 5000, error)) {
    std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), error.c_str());
    return 1;
  }
  setenv("ZTV_COM1", emulator.Path().c_str(), 1);

  TDriverContext ctx;
  TZTV100K driver(ctx);
  driver.ComNumber = 1;
  if (!driver.OpenDevice()) {
    std::fprintf(stderr, "OpenDevice failed: code %d\n", ctx.LastErrorCode);
    return 1;
  }
  const auto wallStart = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  int good = 0;
  for (int i = 0; i < kExchanges; ++i) {
    TKKMStatus status;
    good += driver.GetKKMStatus(status) && status.State == 7;
  }
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  driver.CloseDevice();
  std::printf("status exchanges: %d of %d good\n", good, kExchanges);
  std::printf("wall time: %.3f s\ncpu time:  %.3f s\nratio:     %.2f%%\n", wall, cpu, wall > 0 ? 100 * cpu / wall : 0.0);
  return good == kExchanges && cpu < 0.05 * wall ? 0 : 1;
}
