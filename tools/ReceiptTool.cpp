// ztv-receipt: prints a receipt from the three receipt tables through the receipt-online object's
// own methods, as 1C:Enterprise calls them (TakePort, PrnCheck, the counters, FreePort).
//
//   ztv-receipt [--tables DIR] [--cash SUM] [--discount N] [--credit] [--return | --empty]
//               [--model KEY] [--net N] [--tape FILE] [--png FILE]   register emulated in this process
//   ztv-receipt --pty [--emulator PROGRAM] ...           ztv-emulator on a pseudo-terminal
//   ztv-receipt --port DEVICE [--net N] ...              a real register on a serial port
//
// With the emulator it shows the paper tape as the customer would see it; in every form it
// shows the trace lines the receipt left, and how long the receipt took. --png writes the whole
// tape as one picture (text and QR codes in place) and prints its path.
#include "addin/PelarcomObject.h"
#include "receipt/CashRegister.h"
#include "emulator/EmulatedLine.h"
#include "emulator/EmulatorProcess.h"
#include "emulator/RegisterModel.h"
#include "emulator/TapeImage.h"
#include "driver/DriverContext.h"
#include "context/DataFolder.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/ShellFolders.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TOptions {
  std::string tables = "examples";
  double cash = 1000.0;
  int discount = 0;
  bool credit = false;
  enum { Sale, Return, Empty } kind = Sale;
  enum { InProcess, Pty, Port } line = InProcess;
  std::string device;
  std::string emulator;
  std::string model = "100K-1001";
  int net = 0;
  std::string tapeFile;  // the emulator's paper tape, UTF-8, one line per printed line
  std::string pngFile;   // the same as one picture
};

struct THost : IHostConnection {
  bool GetAppMainFrame(void*& window) override {
    window = nullptr;
    return true;
  }
};

std::string Utf8(const std::string& text1251) { return cp::Win1251ToUtf8(text1251); }

// A path of the command line or of this system (UTF-8) as the library names files (Windows-1251);
// false, with the reason on stderr, when the name has a character Windows-1251 cannot hold.
bool LibraryPathOf(const std::string& what, const std::string& utf8, std::string& path) {
  if (fs::LibraryPath(utf8, path)) return true;
  std::fprintf(stderr, "ztv-receipt: the %s '%s' has characters the Windows-1251 code page cannot hold\n",
               what.c_str(), utf8.c_str());
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: ztv-receipt [--tables DIR] [--cash SUM] [--discount N] [--credit] [--return|--empty]\n"
               "                   [--model KEY] [--net N] [--tape FILE] [--png FILE]\n"
               "                   [--pty [--emulator PROGRAM] | --port DEVICE]\n");
  return 2;
}

bool Parse(int argc, char** argv, TOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--tables" && more) o.tables = argv[++i];
    else if (a == "--cash" && more) o.cash = std::strtod(argv[++i], nullptr);
    else if (a == "--discount" && more) o.discount = std::atoi(argv[++i]);
    else if (a == "--credit") o.credit = true;
    else if (a == "--return") o.kind = TOptions::Return;
    else if (a == "--empty") o.kind = TOptions::Empty;
    else if (a == "--model" && more) o.model = argv[++i];
    else if (a == "--net" && more) o.net = std::atoi(argv[++i]);
    else if (a == "--pty") o.line = TOptions::Pty;
    else if (a == "--emulator" && more) o.emulator = argv[++i];
    else if (a == "--port" && more) o.line = TOptions::Port, o.device = argv[++i];
    else if (a == "--tape" && more) o.tapeFile = argv[++i];
    else if (a == "--png" && more) o.pngFile = argv[++i];
    else return false;
  }
  return o.net >= 0 && o.net <= 15;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TDateTime LocalNow() { return SystemClock().Now(); }

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  if (!Parse(argc, argv, o)) return Usage();
  const std::string tablesUtf8 = std::filesystem::absolute(o.tables).string();

  // The library's state lives in a folder of its own, not in the user's settings.
  const std::string appDataUtf8 =
      std::filesystem::temp_directory_path().string() + "/ztv-receipt-" + std::to_string(getpid());
  std::string tables, appData, tapeFile, pngFile;
  if (!LibraryPathOf("table folder", tablesUtf8, tables) || !LibraryPathOf("temporary folder", appDataUtf8, appData) ||
      !LibraryPathOf("tape file", o.tapeFile, tapeFile) || !LibraryPathOf("picture file", o.pngFile, pngFile))
    return 1;
  TVirtualClock virtualClock(LocalNow());
  const bool inProcess = o.line == TOptions::InProcess;
  TDriverContext ctx(inProcess ? static_cast<IClock&>(virtualClock) : SystemClock());
  ctx.AppDataLookup = [&](void*, std::string& folder) {
    folder = appData;
    return kShellOk;
  };

  // The register: emulated here, on a pseudo-terminal, or real.
  TEmulatedLine line(virtualClock);
  std::unique_ptr<TRegisterModel> reg;
  TEmulatorProcess process;
  if (inProcess) {
    reg = std::make_unique<TRegisterModel>(virtualClock, FindProfile(o.model));
    reg->NetworkNumber = static_cast<std::uint8_t>(o.net);
    line.Attach(*reg);
    ctx.PortOpener = line.Opener();
  } else if (o.line == TOptions::Pty) {
    std::string program = o.emulator;
    if (program.empty()) program = (std::filesystem::path(argv[0]).parent_path().parent_path() / "emulator" / "ztv-emulator").string();
    std::string error;
    std::vector<std::string> args = {"--model", o.model, "--net", std::to_string(o.net)};
    if (!o.tapeFile.empty()) args.insert(args.end(), {"--tape", std::filesystem::absolute(o.tapeFile).string()});
    if (!o.pngFile.empty()) args.insert(args.end(), {"--png", std::filesystem::absolute(o.pngFile).string()});
    if (!process.Start(program, args, 5000, error)) {
      std::fprintf(stderr, "ztv-receipt: %s\n", error.c_str());
      return 1;
    }
    setenv("ZTV_COM1", process.Path().c_str(), 1);
  } else {
    setenv("ZTV_COM1", o.device.c_str(), 1);
  }

  THost host;
  TPelarcomObject obj(ctx);
  if (obj.Init(&host) != 0) return 1;
  // On a terminal, a progress line follows the purchases as the register takes them.
  if (isatty(STDERR_FILENO)) {
    obj.Driver()->OnProgress = [](TZTV100K&, int percent) {
      std::fprintf(stderr, "\r\x1b[K%s %d %%", u8"Покупки переданы ККМ:", percent);
      if (percent >= 100) std::fprintf(stderr, "\r\x1b[K");
      std::fflush(stderr);
    };
  }
  ctx.Settings->WriteString(settings::Section(), settings::PathToDBF, tables);
  ctx.Settings->WriteString(settings::Section(), settings::PortNumber, "COM1");
  ctx.Settings->WriteInteger(settings::Section(), settings::NetNum, o.net);
  obj.SetPropVal(pelarcom::propDiscount, TValue::Int(o.discount));
  obj.SetPropVal(pelarcom::propCredit, TValue::Int(o.credit ? 1 : 0));

  auto call = [&](int method, std::vector<TValue> params = {}) {
    TValueParams p(std::move(params));
    TValue result;
    const int hr = obj.CallAsFunc(method, result, p);
    return hr == 0 && result.kind == TValue::Kind::Int ? result.i : -1;
  };
  auto prop = [&](int number) {
    TValue v;
    obj.GetPropVal(number, v);
    return v.i;
  };
  auto error = [&]() {
    TValue v;
    TValueParams none;
    obj.CallAsFunc(pelarcom::mGetFrErrMsg, v, none);
    return std::to_string(call(pelarcom::mGetFrErr)) + " " + cp::Utf16ToUtf8(v.text);
  };

  std::printf("Receipt tables: %s\n", tablesUtf8.c_str());
  int rc = call(pelarcom::mTakePort);
  std::printf("TakePort  -> %d", rc);
  if (rc == 1) std::printf("  (shift %d, receipt %d, %s)\n", prop(pelarcom::propKLNum), prop(pelarcom::propCheckNum),
                           Utf8(obj.Driver()->ModelName).c_str());
  else std::printf("  error %s\n", error().c_str());

  const std::uint64_t printTick0 = ctx.Clock->TickMs();
  const auto printWall0 = std::chrono::steady_clock::now();
  const double printCpu0 = CpuSeconds();
  if (rc == 1) {
    const char* name = o.kind == TOptions::Sale ? "PrnCheck" : o.kind == TOptions::Return ? "PrnVozv" : "PrnP";
    rc = o.kind == TOptions::Sale     ? call(pelarcom::mPrnCheck, {TValue::Double(o.cash)})
         : o.kind == TOptions::Return ? call(pelarcom::mPrnVozv)
                                      : call(pelarcom::mPrnP);
    std::printf("%-9s -> %d", name, rc);
    if (rc == 1) std::printf("  (shift %d, receipt %d)\n", prop(pelarcom::propKLNum), prop(pelarcom::propCheckNum));
    else std::printf("  error %s\n", error().c_str());
  }
  const double printWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - printWall0).count();
  const double printCpu = CpuSeconds() - printCpu0;
  const std::uint64_t printTicks = ctx.Clock->TickMs() - printTick0;
  TValueParams none;
  obj.CallAsProc(pelarcom::mFreePort, none);

  bool pictureWritten = false;
  if (reg) {
    std::printf("\nPaper tape:\n");
    for (const std::string& l : reg->Tape.Utf8Lines()) std::printf("  | %s\n", l.c_str());
    if (!o.tapeFile.empty()) fs::ReplaceFileContents(tapeFile, reg->Tape.Utf8Text());
    if (!o.pngFile.empty()) pictureWritten = fs::ReplaceFileContents(pngFile, TapeToPng(reg->Tape));
  } else if (o.line == TOptions::Pty) {
    process.Stop();  // the emulator writes its tape and its picture when it is stopped
    pictureWritten = !o.pngFile.empty() && std::filesystem::exists(o.pngFile);
    std::string text;
    if (!o.tapeFile.empty() && fs::ReadWholeFile(tapeFile, text)) {
      std::printf("\nPaper tape (ztv-emulator):\n");
      std::size_t pos = 0;
      for (std::size_t end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
        std::printf("  | %s\n", text.substr(pos, end - pos).c_str());
    }
  }

  if (pictureWritten)
    std::printf("\nTape picture: %s\n", std::filesystem::absolute(o.pngFile).string().c_str());
  else if (!o.pngFile.empty())
    std::fprintf(stderr, "ztv-receipt: no tape picture: %s\n",
                 o.line == TOptions::Port ? "a real register's tape is paper" : "it could not be written");

  // The day's trace file, as the library wrote it.
  const TDateTime day = ctx.Clock->Now();
  char name[32];
  std::snprintf(name, sizeof name, "%04d.%02d.%02d.log", day.Year, day.Month, day.Day);
  std::string trace;
  fs::ReadWholeFile(ctx.TraceFolder + name, trace);
  std::printf("\nTrace (%s, Windows-1251, shown in UTF-8):\n%s", name, Utf8(trace).c_str());

  if (inProcess)
    std::printf("\nThe receipt took %.3f s on the line (virtual time); %.3f s of this machine.\n",
                printTicks / 1000.0, printWall);
  else
    std::printf("\nThe receipt took %.3f s of wall time and %.3f s of processor time (%.2f %%).\n", printWall,
                printCpu, printWall > 0 ? 100.0 * printCpu / printWall : 0.0);
  obj.Done();
  ctx.Port.reset();
  std::error_code ec;
  std::filesystem::remove_all(appDataUtf8, ec);
  return rc == 1 ? 0 : 1;
}
