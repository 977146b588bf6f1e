// Linux: a serial device (a port number as the driver names it, or a device path), the register
// emulated in this process on a virtual clock, or ztv-emulator on a pseudo-terminal.
#include "TechLine.h"

#include "driver/DriverContext.h"
#include "emulator/EmulatedLine.h"
#include "emulator/EmulatorProcess.h"
#include "emulator/RegisterModel.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

class TEmulatedTechLine final : public TTechLine {
 public:
  explicit TEmulatedTechLine(const std::string& model)
      : clock_(SystemClock().Now()), line_(clock_), reg_(clock_, FindProfile(model)), ctx_(clock_) {
    line_.Attach(reg_);
    ctx_.PortOpener = line_.Opener();
  }
  ~TEmulatedTechLine() override { ctx_.Port.reset(); }  // the port goes before the line
  TDriverContext& Context() override { return ctx_; }
  std::int32_t ComNumber() const override { return 1; }

 private:
  TVirtualClock clock_;
  TEmulatedLine line_;
  TRegisterModel reg_;
  TDriverContext ctx_;
};

class TPtyTechLine final : public TTechLine {
 public:
  TDriverContext& Context() override { return ctx_; }
  std::int32_t ComNumber() const override { return 1; }
  TEmulatorProcess process;

 private:
  TDriverContext ctx_;
};

bool IsModel(const std::string& key) {
  for (const TRegisterProfile& p : RegisterProfiles())
    if (p.Key == key) return true;
  return false;
}

}  // namespace

std::unique_ptr<TTechLine> OpenTechLine(const TLineOptions& o, const std::string& programPath, std::string& error) {
  if ((o.Emulator || o.Pty) && !IsModel(o.Model)) {
    error = "no emulated register model " + o.Model + " (ztv-emulator --list-models)";
    return nullptr;
  }
  if (o.Emulator) return std::make_unique<TEmulatedTechLine>(o.Model);
  if (o.Pty) {
    auto line = std::make_unique<TPtyTechLine>();
    std::string program = o.EmulatorProgram;
    if (program.empty())
      program = (std::filesystem::path(programPath).parent_path().parent_path() / "emulator" / "ztv-emulator").string();
    if (!line->process.Start(program, {"--model", o.Model}, 5000, error)) return nullptr;
    setenv("ZTV_COM1", line->process.Path().c_str(), 1);
    return line;
  }
  // A device path stands for port 1; a number is the driver's port n (ZTV_COMn, else /dev/ttyS(n-1)).
  if (!o.Port.empty() && o.Port[0] == '/') {
    setenv("ZTV_COM1", o.Port.c_str(), 1);
    return MakePortLine(1);
  }
  char* end = nullptr;
  const long n = std::strtol(o.Port.c_str(), &end, 10);
  if (o.Port.empty() || *end || n < 1 || n > 255) {
    error = "--port takes a port number or a device path: " + o.Port;
    return nullptr;
  }
  return MakePortLine(static_cast<std::int32_t>(n));
}

void WriteText(bool toError, const std::string& utf8) {
  std::FILE* f = toError ? stderr : stdout;
  std::fwrite(utf8.data(), 1, utf8.size(), f);
  std::fflush(f);
}

bool ErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void ShowProgress(const std::string& utf8) {
  // Carriage return and "erase to the end of the line": the line is drawn over in place.
  WriteText(true, "\r\x1b[K" + utf8);
}
