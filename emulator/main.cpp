// ztv-emulator: a register of the ЗТВ family on a pseudo-terminal. Prints the path of the pty
// (the computer's serial port) on the first line of its output and serves it until SIGINT or
// SIGTERM. With --log every byte heard, its ninth bit and the answer go to the log file. With
// --eeprom the register's EEPROM lives in a file (65536 bytes), read at start and written after
// every EEPROM write, so a network number written by lineaddr holds after a restart: the
// register then answers to the number the file holds (--net only names a fresh register's).
// With --tape the printed lines go to a text file when it stops, with --pictures every QR code it
// printed goes to PREFIX1.png, PREFIX2.png, ... beside them, and with --png the whole tape goes to
// one picture (text and QR codes in place). --print-ms and --print-line-ms set how long the register
// stays deaf while it prints a receipt (the time of the whole and of each line): 0 for load tests,
// long for tests that must catch the register in the middle of printing. --byte-us sets the time of
// one byte on the line (default: 9600 bit/s with the ninth bit), 0 for load tests.
#include "PrintOutHandlers.h"
#include "PtyServer.h"
#include "RegisterModel.h"
#include "TapeImage.h"
#include "TapePng.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

constexpr std::size_t kEepromSize = sizeof(TRegisterModel::TMemory);

bool LoadEeprom(const std::string& path, TRegisterModel::TMemory& eeprom) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  TRegisterModel::TMemory image{};
  const bool whole = std::fread(image.data(), 1, kEepromSize, f) == kEepromSize && std::fgetc(f) == EOF;
  std::fclose(f);
  if (whole) eeprom = image;
  return whole;
}

void SaveEeprom(const std::string& path, const TRegisterModel::TMemory& eeprom) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(eeprom.data(), 1, kEepromSize, f);
    std::fclose(f);
  }
}

// A picture the emulator keeps when it stops; a file it cannot write is said, not fatal.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f) std::fclose(f);
  if (!written) std::fprintf(stderr, "ztv-emulator: cannot write %s\n", path.c_str());
}

void Usage() {
  std::fprintf(stderr,
               "usage: ztv-emulator [--model KEY] [--net N] [--reaction-us N] [--busy K] [--refuse]\n"
               "                    [--silent] [--serial N] [--state S] [--log FILE] [--tape FILE]\n"
               "                    [--eeprom FILE] [--pictures PREFIX] [--qr-row-ms N] [--png FILE]\n"
               "                    [--print-ms N] [--print-line-ms N] [--byte-us N]\n"
               "                    [--list-models]\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string model = "100K-1001", logPath, tapePath, eepromPath, picturePrefix, pngPath;
  long net = 0, reactionUs = 1000, busy = 0, serial = 12345678, state = 0;
  long qrRowMs = static_cast<long>(TPrintOutTiming().QrRowMs);
  long printMs = static_cast<long>(TReceiptDialogue().PrintBaseMs);
  long printLineMs = static_cast<long>(TReceiptDialogue().PrintLineMs);
  long byteUs = -1;  // the line's own
  bool refuse = false, silent = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--model" && hasValue) model = argv[++i];
    else if (a == "--net" && hasValue) net = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--reaction-us" && hasValue) reactionUs = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--busy" && hasValue) busy = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--serial" && hasValue) serial = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--state" && hasValue) state = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--log" && hasValue) logPath = argv[++i];
    else if (a == "--tape" && hasValue) tapePath = argv[++i];
    else if (a == "--eeprom" && hasValue) eepromPath = argv[++i];
    else if (a == "--pictures" && hasValue) picturePrefix = argv[++i];
    else if (a == "--qr-row-ms" && hasValue) qrRowMs = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--png" && hasValue) pngPath = argv[++i];
    else if (a == "--print-ms" && hasValue) printMs = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--print-line-ms" && hasValue) printLineMs = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--byte-us" && hasValue) byteUs = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--refuse") refuse = true;
    else if (a == "--silent") silent = true;
    else if (a == "--list-models") {
      for (const TRegisterProfile& p : RegisterProfiles())
        std::printf("%-16s format %s firmware %04X checksum %02X%02X\n", p.Key.c_str(), p.FormatA ? "A" : "B",
                    p.FirmwareId, p.Checksum[0], p.Checksum[1]);
      return 0;
    } else {
      Usage();
      return 2;
    }
  }
  if (net < 0 || net > 15 || reactionUs < 0 || busy < 0 || serial < 0 || serial > 99999999 || state < 0 || state > 255 ||
      qrRowMs < 0 || qrRowMs > 10000 || printMs < 0 || printMs > 600000 || printLineMs < 0 || printLineMs > 10000 || byteUs < -1 || byteUs > 100000) {
    Usage();
    return 2;
  }

  TRegisterModel reg(SystemClock(), FindProfile(model));
  reg.SetNetworkNumber(static_cast<std::uint8_t>(net));
  if (!eepromPath.empty()) {
    if (LoadEeprom(eepromPath, reg.Eeprom)) reg.Restart();  // the number the file holds
    reg.EepromWritten = [&reg, eepromPath] { SaveEeprom(eepromPath, reg.Eeprom); };
  }
  reg.ReactionUs = static_cast<std::uint32_t>(reactionUs);
  reg.Dialogue.PrintBaseMs = static_cast<std::uint32_t>(printMs);
  reg.Dialogue.PrintLineMs = static_cast<std::uint32_t>(printLineMs);
  reg.BusyAnswers = static_cast<int>(busy);
  reg.Refuse = refuse;
  reg.Silent = silent;
  reg.SetSerial(static_cast<std::uint32_t>(serial));
  reg.SetState(static_cast<std::uint8_t>(state));
  InstallPrintOutHandlers(reg, TPrintOutTiming{static_cast<std::uint32_t>(qrRowMs)});
  std::FILE* log = logPath.empty() ? nullptr : std::fopen(logPath.c_str(), "a");
  if (log) {
    reg.Log = [log](const std::string& line) {
      std::fprintf(log, "%s\n", line.c_str());
      std::fflush(log);
    };
  }

  TPtyServer server(reg);
  if (byteUs >= 0) server.ByteUs = static_cast<std::uint32_t>(byteUs);
  std::string error;
  if (!server.Open(error)) {
    std::fprintf(stderr, "ztv-emulator: cannot create a pseudo-terminal: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGPIPE, SIG_IGN);
  std::printf("%s\n", server.SlavePath().c_str());
  std::fflush(stdout);
  server.Run(gStop);
  if (log) std::fclose(log);
  // What the register printed, in UTF-8 for the reader, when it is stopped.
  if (!tapePath.empty()) {
    if (std::FILE* tape = std::fopen(tapePath.c_str(), "w")) {
      std::fputs(reg.Tape.Utf8Text().c_str(), tape);
      std::fclose(tape);
    }
  }
  int number = 0;
  for (const TTapePicture& picture : reg.Tape.Pictures()) {
    if (picturePrefix.empty()) break;
    WriteBytes(picturePrefix + std::to_string(++number) + ".png", PictureToPng(picture));
  }
  if (!pngPath.empty()) WriteBytes(pngPath, TapeToPng(reg.Tape));
  return 0;
}
