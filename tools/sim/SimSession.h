#pragma once
// What the simulation's runs share: one 1C session (a context with both add-in objects on one
// port), the emulated register and line of the receipt being run, the receipts it closed, and
// the cashier's habits.
#include "SimRun.h"
#include "addin/PelarcomObject.h"
#include "driver/DriverContext.h"
#include "emulator/EmulatedLine.h"
#include "emulator/ReceiptDialogue.h"
#include "emulator/RegisterModel.h"
#include "fiscal/FiscalErrors.h"
#include "fiscal/Truvivuzer0282.h"
#include "platform/FileSystem.h"
#include "testsupport/TraceFixture.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace simsession {

constexpr int kTries = 3;                         // the cashier gives a receipt three tries at most
constexpr std::uint64_t kBetweenTriesMs = 30000;  // and looks at the register in between
const TDateTime kStart{2026, 3, 2, 9, 0, 0, 0};

struct THost : IHostConnection {
  bool GetAppMainFrame(void*& window) override {
    window = nullptr;
    return true;
  }
};

inline bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// The trace lines the call wrote, without their time stamps; the files are removed.
inline std::vector<std::string> TakeTrace(const std::string& folder) {
  namespace stdfs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : stdfs::directory_iterator(folder, ec)) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> lines;
  for (const std::string& name : names) {
    std::string text;
    fs::ReadWholeFile(name, text);
    stdfs::remove(name, ec);
    const std::vector<std::string> entries = TraceEntries(text);
    lines.insert(lines.end(), entries.begin(), entries.end());
  }
  return lines;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// The register holds a receipt begun and not closed: purchases, the return key or the total.
inline bool HoldsOpenReceipt(const TRegisterModel& reg) { return reg.Dialogue.InProgress() && !reg.Dialogue.Closed; }

// The 1C process is dead: the register hears nothing from it any more (see DrawLateFault).
inline bool ProcessSilent(const TRegisterModel& reg) {
  return reg.DeafUntilMs == std::numeric_limits<std::uint64_t>::max();
}

inline void Count(TOutcomeTally& t, int TOutcomeTally::*column, std::uint64_t seed) {
  int TOutcomeTally::*const columns[] = {&TOutcomeTally::PrintedTwice, &TOutcomeTally::NothingPrinted,
                                         &TOutcomeTally::StuckByHand, &TOutcomeTally::StuckKeysCould,
                                         &TOutcomeTally::Merged};
  for (int i = 0; i < 5; ++i)
    if (columns[i] == column && t.*column == 0) t.FirstSeed[i] = seed;
  ++(t.*column);
}

}  // namespace simsession

struct TSimRunner::TSession {
  std::unique_ptr<TVirtualClock> Clock;
  std::unique_ptr<TDriverContext> Ctx;
  simsession::THost Host;
  std::unique_ptr<TPelarcomObject> Object;
  fiscal::TFiscalErrorTable FiscalTexts;  // the library's one table of the fiscal object's codes
  std::unique_ptr<Truvivuzer0282> Fiscal;
  std::unique_ptr<TEmulatedLine> Line;
  std::unique_ptr<TRegisterModel> Register;
  std::vector<TReceiptDialogue> Printed;

  ~TSession() {
    if (Fiscal) Fiscal->Done();
    if (Object) Object->Done();
    if (Ctx) Ctx->Port.reset();  // the port before its line
  }
};
