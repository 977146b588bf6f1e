// ztv-tech: the technician's command. Reads a register's status and model, clock, serial number,
// shift and receipt counters, journal slots, cash in the drawer and the purchases of the receipt
// being built; prints a line of text; locks and unlocks the keyboard. Through the library's own
// driver, on a serial port or (Linux) the register emulator.
//
//   ztv-tech [--port N|DEVICE] [--net N] [--json] [--trace FOLDER] COMMAND...
//   ztv-tech --emulator [--model KEY] ...        (Linux) a register emulated in this process
//   ztv-tech --pty [--model KEY] [--emulator-program P] ...   (Linux) ztv-emulator on a pty
//
// Commands run in the order given, on one connection: status, clock, serial, counters, cash,
// purchases, slot N, print TEXT, lock, unlock; parity (whether the port carries the mark and
// space parity the register's line needs) runs before them and needs no register. Exit status 0
// when all succeeded; 1 when one failed (its error on standard error: "command: (code) text");
// 2 for a wrong command line.
#include "TechCommand.h"
#include "TechLine.h"

#include "driver/DriverContext.h"
#include "platform/FileSystem.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Usage(const std::string& why) {
  WriteText(true, "ztv-tech: " + why + "\n"
            "usage: ztv-tech [--port N|DEVICE | --emulator | --pty [--emulator-program P]] [--model KEY]\n"
            "                [--net N] [--json] [--trace FOLDER] COMMAND...\n"
            "commands: status clock serial counters cash purchases lock unlock | slot N | print TEXT | parity\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  TLineOptions line;
  line.Port = "1";
  tech::TRunOptions run;
  std::string traceFolder;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--port" && more) line.Port = argv[++i];
    else if (a == "--emulator") line.Emulator = true;
    else if (a == "--pty") line.Pty = true;
    else if (a == "--model" && more) line.Model = argv[++i];
    else if (a == "--emulator-program" && more) line.EmulatorProgram = argv[++i];
    else if (a == "--json") run.Json = true;
    else if (a == "--trace" && more) traceFolder = argv[++i];
    else if (a == "--net" && more) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (*end || n < 0 || n > 15) return Usage("--net takes a network number 0..15");
      run.NetworkNumber = static_cast<int>(n);
    } else if (a.rfind("--", 0) == 0) {
      return Usage("unknown option " + a);
    } else {
      words.push_back(a);
    }
  }
  // The library names its trace files in Windows-1251, as it names every file.
  std::string traceLibraryFolder;
  if (!fs::LibraryPath(traceFolder, traceLibraryFolder))
    return Usage("--trace: the folder name has characters the Windows-1251 code page cannot hold");
  std::vector<tech::TStep> steps;
  std::string error;
  if (!tech::ParseSteps(words, steps, error)) return Usage(error);

  std::unique_ptr<TTechLine> tl = OpenTechLine(line, argv[0], error);
  if (!tl) {
    WriteText(true, "ztv-tech: " + error + "\n");
    return 1;
  }
  TDriverContext& ctx = tl->Context();
  if (!traceFolder.empty()) {
    ctx.TraceEnabled = true;
    ctx.TraceFolder = traceLibraryFolder + "/";
  }
  run.ComNumber = tl->ComNumber();
  if (ErrorIsTerminal()) run.Progress = ShowProgress;

  const tech::TOutcome r = tech::Run(ctx, run, steps);
  WriteText(false, r.Out);
  if (r.ExitCode != 0) WriteText(true, "ztv-tech: " + r.Err + "\n");
  return r.ExitCode;
}
