// Rendering the paper tape of a receipt of 100 purchases (printed on the emulated register by the
// receipt engine, virtual time) as one PNG: milliseconds per picture, its size in pixels and bytes.
//
//   ztv-tape-png-bench [OUT.png] [REPEATS]      (default: no file, 20 repeats)
#include "driver/DriverContext.h"
#include "emulator/EmulatedLine.h"
#include "emulator/RegisterModel.h"
#include "emulator/TapeImage.h"
#include "emulator/TapePng.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "receipt/CashRegister.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "";
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;

  TVirtualClock clock;
  TDriverContext ctx(clock);
  TEmulatedLine line(clock);
  TRegisterModel reg(clock, FindProfile("100K-1002"));  // takes 100 purchases in one receipt
  line.Attach(reg);
  ctx.PortOpener = line.Opener();
  TCashRegister drv(ctx);
  if (!drv.OpenDevice()) {
    std::fprintf(stderr, "the emulated register did not open: %d\n", ctx.LastErrorCode);
    return 1;
  }
  TCheck& r = *drv.Receipt;
  for (int i = 0; i < 100; ++i)
    if (!r.AddSale({A("Товар ") + std::to_string(i + 1), 100000 + i * 1000, i % 2 ? 15000 : 10000, 1 + i % 8})) return 1;
  r.AddHeaderLine(A("ООО \"Ромашка\""));
  r.AddFooterLine(A("Спасибо за покупку!"));
  if (!r.Execute(true)) {
    std::fprintf(stderr, "the receipt was not printed: %d\n", ctx.LastErrorCode);
    return 1;
  }
  ctx.Port.reset();

  std::string png;
  TTapeImage image;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) png = TapeToPng(reg.Tape);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / repeats;
  image = RenderTape(reg.Tape);
  const auto drawStart = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) image = RenderTape(reg.Tape);
  const double drawMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drawStart).count() / repeats;
  std::printf("tape of 100 purchases: %zu lines, picture %d x %d pixels, PNG %zu bytes\n", reg.Tape.Lines().size(),
              image.Width, image.Height, png.size());
  std::printf("render + PNG: %.2f ms a picture (drawing alone %.2f ms), mean of %d\n", ms, drawMs, repeats);
  if (!out.empty()) {
    // The command line is in the system's encoding; the file functions take the library's.
    std::string path;
    if (!fs::LibraryPath(out, path) || !fs::ReplaceFileContents(path, png)) {
      std::fprintf(stderr, "cannot write %s\n", out.c_str());
      return 1;
    }
    std::printf("written to %s\n", out.c_str());
  }
  return 0;
}
