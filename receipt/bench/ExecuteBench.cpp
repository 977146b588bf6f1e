// How close does a receipt come to what the line allows? Runs Execute for receipts of 1, 10
// and 100 sales on the emulated register (virtual time) and prints, for each, the virtual
// duration, the lower bound made of the line time of every byte exchanged plus the pauses the
// dialogue must make, their ratio, and the wall time the run took.
//
// The register's own printing time (the emulator's model of its printer) is shown apart: the
// driver waits for it but the protocol does not decide it.
//
//   ztv-receipt-bench [profile]      (default 100K-1002; e.g. 100MK, 100K-1001)
//
// The ЗТВ-100К of firmware 1001 keeps at most 45 purchases in its buffer, so a receipt of 100
// sales fails there by design.
#include "driver/ZTV100KClass.h"
#include "emulator/EmulatedLine.h"
#include "emulator/RegisterModel.h"
#include "driver/DriverContext.h"
#include "platform/Clock.h"
#include "receipt/CashRegister.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Pauses every receipt makes whatever the line: after the opening keys, one 25 ms pause per sale
// before its status read, before the sanction after the close, the first probe for the end of
// printing, before the online mode goes off.
std::uint64_t PausesMs(int sales, bool openingKeys) {
  return (openingKeys ? 100 : 0) + 25ull * static_cast<std::uint64_t>(sales) + 300 + 1000 + 200;
}

bool Run(const std::string& profile, int sales) {
  TVirtualClock clock;
  TDriverContext ctx(clock);
  TEmulatedLine line(clock);
  TRegisterModel reg(clock, FindProfile(profile));
  line.Attach(reg);
  ctx.PortOpener = line.Opener();
  TCashRegister drv(ctx);
  if (!drv.OpenDevice()) {
    std::fprintf(stderr, "open failed: %d\n", ctx.LastErrorCode);
    return false;
  }
  TCheck& r = *drv.Receipt;
  for (int i = 0; i < sales; ++i)
    if (!r.AddSale({"GOODS " + std::to_string(i + 1), 100000 + i * 100, i % 2 ? 15000 : 10000, 1 + i % 8})) return false;
  r.AddHeaderLine("BENCH");
  const std::size_t sentBefore = line.Sent.size(), receivedBefore = line.Received;
  const std::uint64_t start = clock.TickMs();
  const auto wallStart = std::chrono::steady_clock::now();
  const bool ok = r.Execute(true);
  const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
  const std::uint64_t virtualMs = clock.TickMs() - start;
  const std::uint64_t printingMs = reg.Dialogue.PrintBaseMs + reg.Dialogue.PrintLineMs * reg.Tape.Lines().size();
  const std::size_t bytes = line.Sent.size() - sentBefore + line.Received - receivedBefore;
  const double lineMs = static_cast<double>(bytes) * line.ByteUs / 1000.0;
  const double boundMs = lineMs + static_cast<double>(PausesMs(sales, drv.ModelCode != 1 && drv.ModelCode != 7));
  std::printf("%-10s %4d sales  %s  virtual %8llu ms  bound %8.1f ms (line %8.1f ms, %6zu bytes)  ratio %5.2f  "
              "register printing %6llu ms  ratio with it %5.2f  wall %6.2f ms\n",
              profile.c_str(), sales, ok ? "printed" : "FAILED ", static_cast<unsigned long long>(virtualMs), boundMs,
              lineMs, bytes, static_cast<double>(virtualMs) / boundMs, static_cast<unsigned long long>(printingMs),
              static_cast<double>(virtualMs) / (boundMs + static_cast<double>(printingMs)), wallMs);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string profile = argc > 1 ? argv[1] : "100K-1002";
  bool ok = true;
  for (int sales : {1, 10, 100}) ok = Run(profile, sales) && ok;
  return ok ? 0 : 1;
}
