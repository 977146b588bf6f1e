// Average time to encode a 120-character link, the size of the links printed after receipts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qr/QrEncoder.h"

int main(int argc, char** argv) {
  // With no argument there are 20000 runs; an argument that is not a number parses as 0 and gets
  // the usage message.
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20000;
  if (runs < 1) {
    std::fprintf(stderr, "usage: qr_bench [runs >= 1]\n");
    return 2;
  }
  std::string link =
      "https://check.egais.ru?id=3f2a9c1e-7b4d-4e21-9a6f-0c5d8e7b1a42&dt=2501251432&cn=030000194857&sig=ab12";
  // The text is padded with 'x' or cut to exactly 120 characters, so the timing always covers a
  // text of this length.
  link.resize(120, 'x');

  qr::Symbol symbol;
  std::string error;
  // An encoding before the timed loop checks that the text encodes at all and fills the symbol
  // that the report prints.
  if (!qr::EncodeText(link, symbol, error)) {
    std::fprintf(stderr, "encoding failed\n");
    return 1;
  }
  using Clock = std::chrono::steady_clock;
  long checksum = 0;  // keeps the optimiser from dropping the work
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < runs; ++i) {
    qr::EncodeText(link, symbol, error);
    // i modulo the module count picks a different module on each run.
    checksum += symbol.mask + symbol.matrix.modules[static_cast<std::size_t>(i) % symbol.matrix.modules.size()];
  }
  // The total is in microseconds as a double; it is divided by 1000 for milliseconds and by runs
  // for the average.
  const double total = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  std::printf("text: %zu characters, version %d (%d modules), mask %d\n", link.size(), symbol.version,
              symbol.matrix.size, symbol.mask);
  std::printf("runs: %d, total %.1f ms, average %.2f us per encoding (checksum %ld)\n", runs, total / 1000.0,
              total / runs, checksum);
  return 0;
}
