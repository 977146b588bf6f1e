// How close does one fiscal receipt come to what the line allows? Plays the host's calls for a
// receipt of 3 lines with the ЕГАИС print-out (OpenCheck, three PrintFiscalString, the link, КПП
// and signature lines, CloseCheck) on the emulated register in virtual time, and prints its
// virtual duration next to the lower bound: the line time of every byte exchanged plus the pauses
// the dialogue must make. The register's own printing (the receipt and the QR code, as the
// emulator models its printer) is shown apart, as the driver waits for it but the protocol does
// not decide it; the bound's probes overlap it, so the two do not add up.
//
//   ztv-fiscal-bench [profile]      (default 100K-1002)
#include "driver/DriverContext.h"
#include "emulator/EmulatedLine.h"
#include "emulator/PrintOutHandlers.h"
#include "emulator/ReceiptPrinter.h"
#include "emulator/RegisterModel.h"
#include "fiscal/FiscalNames.h"
#include "fiscal/Truvivuzer0282.h"
#include "platform/Clock.h"
#include "receipt/CashRegister.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace fiscal;

struct THost : IHostConnection {
  bool GetAppMainFrame(void*& window) override {
    window = nullptr;
    return true;
  }
};

// Pauses every receipt makes whatever the line (the receipt engine's): after the opening keys,
// one 25 ms pause per sale before its status read, before the sanction after the close, the first
// probe for the end of printing, before the online mode goes off; and the 1 ms before each of
// the five ready-probes of the print-out.
std::uint64_t PausesMs(int sales, bool openingKeys) {
  return (openingKeys ? 100 : 0) + 25ull * static_cast<std::uint64_t>(sales) + 300 + 1000 + 200 + 5;
}

bool Call(Truvivuzer0282& obj, int method, std::vector<TValue> values) {
  TValueParams params(std::move(values));
  TValue result;
  return obj.CallAsFunc(method, result, params) == 0 && result == TValue::Bool(true);
}

bool Run(const std::string& profile, const std::string& folder) {
  TVirtualClock clock;
  TDriverContext ctx(clock);
  ctx.AppDataLookup = [&folder](void*, std::string& out) {
    out = folder;
    return 0;
  };
  TEmulatedLine line(clock);
  TRegisterModel reg(clock, FindProfile(profile));
  line.Attach(reg);
  ctx.PortOpener = line.Opener();
  TFiscalErrorTable texts;
  Truvivuzer0282 obj(ctx, texts);
  THost host;
  if (obj.Init(&host) != 0) return false;

  const std::vector<TValue> list = {TValue::Int(1), TValue::Int(9600), TValue::Int(3), TValue(), TValue::Int(1000),
                                    TValue::Text(u"1"), TValue::Text(u"1"), TValue(), TValue()};
  TValueParams open({TValue::Object(std::make_shared<TValueParams>(list)), TValue()});
  TValue opened;
  if (obj.CallAsFunc(mOpen, opened, open) != 0 || !opened.b) {
    std::fprintf(stderr, "open failed: %d\n", obj.ErrorCode());
    return false;
  }
  const TValue id = open.Values()[1];

  const std::size_t sentBefore = line.Sent.size(), receivedBefore = line.Received;
  const std::uint64_t start = clock.TickMs();
  const auto wallStart = std::chrono::steady_clock::now();
  bool ok = Call(obj, mOpenCheck, {id, TValue::Bool(true), TValue::Bool(false), TValue(), TValue(), TValue()});
  const char16_t* names[] = {u"Водка 0,5", u"Вино 0,75", u"Пиво 0,5"};
  for (int i = 0; i < 3 && ok; ++i)
    ok = Call(obj, mPrintFiscalString, {id, TValue::Text(names[i]), TValue::Int(1 + i), TValue::Double(150.5 + i),
                                        TValue::Double((1 + i) * (150.5 + i)), TValue::Int(1 + i), TValue()});
  const std::u16string link = u"https://check.egais.ru?id=5a2b3c4d-0000-1111-2222-333344445555&dt=1903201234&cn=030000123456";
  for (const std::u16string& text : {u"ШТРИХКОД:" + link, std::u16string(u"КПП: 770101001"), std::u16string(64, u'A'),
                                     std::u16string(64, u'5')})
    ok = ok && Call(obj, mPrintNonFiscalString, {id, TValue::Text(text)});
  const std::size_t receiptLines = reg.Tape.Lines().size();
  ok = ok && Call(obj, mCloseCheck, {id, TValue::Double(2000), TValue::Int(0), TValue::Int(0)});
  const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
  const std::uint64_t virtualMs = clock.TickMs() - start;

  // The receipt's lines are on the tape before the print-out's; the QR picture keeps its place.
  const std::size_t printOutAt = reg.Tape.Pictures().empty() ? reg.Tape.Lines().size() : reg.Tape.Pictures()[0].Line - 1;
  const int modules = reg.Tape.Pictures().empty() ? 0 : reg.Tape.Pictures()[0].Modules;
  const std::uint64_t printingMs = reg.Dialogue.PrintBaseMs + reg.Dialogue.PrintLineMs * (printOutAt - receiptLines) +
                                   static_cast<std::uint64_t>(TPrintOutTiming().QrRowMs) * static_cast<std::uint64_t>(modules);
  const std::size_t bytes = line.Sent.size() - sentBefore + line.Received - receivedBefore;
  const double lineMs = static_cast<double>(bytes) * line.ByteUs / 1000.0;
  TCashRegister* d = obj.Driver();
  const bool openingKeys = d->ModelCode != 1 && d->ModelCode != 7;
  const double boundMs = lineMs + static_cast<double>(PausesMs(3, openingKeys));
  std::printf("%-10s 3 lines + ЕГАИС  %s  virtual %6llu ms  bound %7.1f ms (line %7.1f ms, %5zu bytes)  ratio %5.2f  "
              "register printing %5llu ms (QR %dx%d)  wall %6.2f ms\n",
              profile.c_str(), ok ? "printed" : "FAILED ", static_cast<unsigned long long>(virtualMs), boundMs, lineMs,
              bytes, static_cast<double>(virtualMs) / boundMs, static_cast<unsigned long long>(printingMs), modules, modules,
              wallMs);
  if (!ok) std::fprintf(stderr, "failed with code %d\n", obj.ErrorCode());
  obj.Done();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string profile = argc > 1 ? argv[1] : "100K-1002";
  std::string pattern = (std::filesystem::temp_directory_path() / "ztv-fiscal-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 2;
  const bool ok = Run(profile, pattern);
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return ok ? 0 : 1;
}
