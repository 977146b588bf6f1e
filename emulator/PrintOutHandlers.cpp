#include "PrintOutHandlers.h"

#include "RegisterModel.h"
#include "platform/Clock.h"
#include "platform/Hex.h"

#include <cstdio>

namespace {

using TPayload = std::vector<std::uint8_t>;

// The register prints up to this many characters of a text element.
constexpr std::size_t kMaxText = 200;
constexpr int kMaxModules = 41;

TCommandOutcome Answer(bool taken) { return TCommandOutcome{true, TRegisterModel::Reply({taken ? std::uint8_t{1} : std::uint8_t{0}})}; }


TCommandOutcome PrintOut(TRegisterModel& r, const TPayload& p, const TPrintOutTiming& timing) {
  if (p.empty()) return Answer(false);
  switch (p[0]) {
    case 1:  // end of the print-out: the paper is advanced past the tear bar
      if (p.size() != 2) return Answer(false);
      r.Tape.Print("");
      return Answer(true);
    case 2:
    case 3: {  // a heading line, a text
      if (p.size() < 2 || p[1] > kMaxText || p.size() != 2u + p[1]) return Answer(false);
      r.Tape.Print(std::string(p.begin() + 2, p.end()));
      return Answer(true);
    }
    case 4: {  // QR bitmap: module count, 6 bytes per row
      if (p.size() < 2 || p[1] < 21 || p[1] > kMaxModules || p.size() != 2u + 6u * p[1]) return Answer(false);
      r.Tape.PrintPicture(p[1], TPayload(p.begin() + 2, p.end()));
      // The answer goes out at once; then the printer is busy with the picture.
      r.DeafUntilMs = r.Clock().TickMs() + static_cast<std::uint64_t>(timing.QrRowMs) * p[1];
      return Answer(true);
    }
    case 5: {  // 64-byte block, printed as four lines of hexadecimal digits
      if (p.size() != 66 || p[1] != 0x40) return Answer(false);
      for (std::size_t i = 0; i < 64; i += 16) r.Tape.Print(HexBytes(&p[2 + i], 16, ""));
      return Answer(true);
    }
    default:
      return Answer(false);
  }
}

}  // namespace

void InstallPrintOutHandlers(TRegisterModel& model, TPrintOutTiming timing) {
  model.SetHandler(0xA1, [timing](TRegisterModel& r, const TPayload& p) { return PrintOut(r, p, timing); });
}
