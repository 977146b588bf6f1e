#include "SimRun.h"

#include "SimOracle.h"
#include "SimSession.h"
#include "addin/PelarcomObject.h"
#include "context/DataFolder.h"
#include "driver/DriverContext.h"
#include "emulator/EmulatedLine.h"
#include "emulator/ReceiptDialogue.h"
#include "emulator/RegisterModel.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/ShellFolders.h"
#include "testsupport/TraceFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace simsession;
using namespace pelarcom;
namespace stdfs = std::filesystem;

TSimRunner::TSimRunner(const std::string& workDir, bool oneSession)
    : work_(workDir), appData_(workDir + "/appdata"), tables_(workDir + "/tables"), oneSession_(oneSession) {
  fs::ForceDirectories(tables_);
  fs::ForceDirectories(appData_);
  traceFolder_ = appData_ + "/Norvel/pelarcom/TraceLog";
  session_ = NewSession();
  // The settings every session reads: the tables' folder and the port.
  session_->Ctx->Settings->WriteString(settings::Section(), settings::PathToDBF, tables_);
  session_->Ctx->Settings->WriteString(settings::Section(), settings::PortNumber, "COM1");
  TakeTrace(traceFolder_);
  if (!oneSession_) session_.reset();
}

TSimRunner::~TSimRunner() = default;

std::unique_ptr<TSimRunner::TSession> TSimRunner::NewSession() {
  auto s = std::make_unique<TSession>();
  s->Clock = std::make_unique<TVirtualClock>(kStart);
  StartProcess(*s);
  return s;
}

void TSimRunner::StartProcess(TSession& s) {
  s.Ctx = std::make_unique<TDriverContext>(*s.Clock);
  s.Ctx->AppDataLookup = [this](void*, std::string& folder) {
    folder = appData_;
    return kShellOk;
  };
  TSession* raw = &s;
  s.Ctx->PortOpener = [raw](std::int32_t, std::string& error) -> std::unique_ptr<ISerialPort> {
    if (!raw->Line) {
      error = "no line";
      return nullptr;
    }
    return raw->Line->Open(error);
  };
  s.Object = std::make_unique<TPelarcomObject>(*s.Ctx);
  s.Object->Init(&s.Host);
  s.Fiscal = std::make_unique<Truvivuzer0282>(*s.Ctx, s.FiscalTexts);
  s.Fiscal->Init(&s.Host);
  s.Ctx->Formats = TLocaleFormats{};
}

void TSimRunner::KillProcess(const TDrawnReceipt& r) {
  TSession& s = *session_;
  // What dies with the process: both objects and their context, none of them told (no Done, no
  // Close). The port goes with the context, as the system closes a dead process's handles. What
  // outlives it: the data folder on the disk, the register and its line.
  s.Fiscal.reset();
  s.Object.reset();
  s.Ctx.reset();
  s.Clock->Advance(r.Faults.RestartMs);
  // The register heard nothing from the dead process; the new one is heard again.
  if (s.Register->DeafUntilMs == std::numeric_limits<std::uint64_t>::max()) s.Register->DeafUntilMs = 0;
  StartProcess(s);
}

void TSimRunner::PutRegister(const TDrawnReceipt& r) {
  TSession& s = *session_;
  TVirtualClock& clock = *s.Clock;
  // A register of the drawn kind on a line of its own, the port of the last one released first.
  TValueParams none;
  s.Object->CallAsProc(mFreePort, none);
  s.Line = std::make_unique<TEmulatedLine>(clock);
  s.Line->KeepSent = false;
  s.Register = std::make_unique<TRegisterModel>(clock, FindProfile(r.Profile));
  s.Line->Attach(*s.Register);
  s.Printed.clear();
  TDrawnFaults f = r.Faults;
  s.Register->Dialogue.OnClose = [&s, f](const TReceiptDialogue& d) {
    s.Printed.push_back(d);
    s.Printed.back().OnClose = nullptr;
    if (s.Printed.size() != 1) return;
    // The first close the register takes is the one these faults strike: its frame is being
    // taken now, and the answer to it is lost, or nothing after it is heard.
    TRegisterModel& reg = *s.Register;
    if (f.CloseAnswersLost > 0) {
      const std::uint8_t command = d.NonCash ? 0x19 : 0x11;
      // The transit that carries the close key has no reply: its echo is what is lost.
      const TFaultKind kind = command == 0x11 && f.CloseAnswerLost == TFaultKind::NoReply ? TFaultKind::NoEcho : f.CloseAnswerLost;
      reg.Faults.push_back(TFault{command, reg.FramesOf(command) + 1, f.CloseAnswersLost, kind});
    }
    if (f.DiesAtClose) reg.DeafUntilMs = std::numeric_limits<std::uint64_t>::max();
  };
  ApplyToRegister(r, *s.Register, *s.Line);
}

void TSimRunner::EndReceipt(bool verbose) {
  TSession& s = *session_;
  if (verbose) {
    std::printf("  tape:\n");
    for (const std::string& l : s.Register->Tape.Utf8Lines()) std::printf("    | %s\n", l.c_str());
  }
  s.Register->Dialogue.OnClose = nullptr;
}

void TSimRunner::Run(const TDrawnReceipt& r, TSimStats& stats, bool verbose) {
  if (!oneSession_) session_ = NewSession();
  PutRegister(r);
  if (r.Fiscal) {
    RunFiscal(r, stats, verbose);
    if (!oneSession_) session_.reset();
    return;
  }
  TSession& s = *session_;
  TVirtualClock& clock = *s.Clock;
  TValueParams none;
  WriteTables(r, tables_);
  // 1C sets the properties before every print call; a new process has none of the old one's.
  const auto setProperties = [&]() {
    s.Object->SetPropVal(propDiscount, TValue::Int(r.Discount));
    s.Object->SetPropVal(propCredit, TValue::Int(r.Credit));
  };
  setProperties();
  TakeTrace(traceFolder_);

  ++stats.Receipts;
  ++stats.Methods[MethodName(r.Method)];
  ++stats.Faults[r.Faults.Kind];
  TOutcomeTally& tally = stats.Outcomes[r.Faults.Kind];
  ++tally.Receipts;
  const TExpected expected = Expect(r);
  const bool faultless = r.Faults.Kind == "none";
  const std::uint64_t start = clock.TickMs();
  const auto violation = [&](const std::string& what) {
    stats.Violations.push_back({r.Seed, what});
    if (verbose) std::printf("VIOLATION: %s\n", what.c_str());
  };
  if (verbose) std::printf("receipt %016llx: %s\n", static_cast<unsigned long long>(r.Seed), Describe(r).c_str());

  // One call: its value (-1 when it ended through the exception wrapper), its code, its trace.
  struct TCall {
    int Value = -1;
    std::int32_t Code = 0;
    std::vector<std::string> Trace;
    std::size_t PrintedDuring = 0;
  };
  const auto call = [&](int method, std::vector<TValue> params, std::uint64_t limitMs, const char* name) {
    TCall c;
    const std::size_t printedBefore = s.Printed.size();
    const std::uint64_t t0 = clock.TickMs();
    TValueParams p(std::move(params));
    TValue result;
    if (s.Object->CallAsFunc(method, result, p) == 0 && result.kind == TValue::Kind::Int) c.Value = result.i;
    const std::uint64_t took = clock.TickMs() - t0;
    TValue code;
    s.Object->CallAsFunc(mGetFrErr, code, none);
    c.Code = code.i;
    c.Trace = TakeTrace(traceFolder_);
    c.PrintedDuring = s.Printed.size() - printedBefore;
    stats.LongestCallShare = std::max(stats.LongestCallShare, static_cast<double>(took) / static_cast<double>(limitMs));
    if (took > limitMs)
      violation(std::string(name) + " took " + std::to_string(took) + " ms, beyond its limit of " + std::to_string(limitMs));
    const std::string last = c.Trace.empty() ? "" : c.Trace.back();
    const bool told = c.Value == -1 ? StartsWith(last, A("Ошибка вызова метода "))
                      : method == mTakePort ? StartsWith(last, A("Связь с ККМ "))
                                            : StartsWith(last, A("Чек напечатан: ")) || StartsWith(last, A("Чек не напечатан: ("));
    if (!told) violation(std::string(name) + "'s trace does not end with how it ended: " + cp::Win1251ToUtf8(last));
    if (c.Value == 0 && c.Code == 0) violation(std::string(name) + " failed with code 0");
    if (verbose) {
      std::printf("  %s -> %d, code %d, %llu ms virtual, %zu receipt(s) printed\n", name, c.Value, c.Code,
                  static_cast<unsigned long long>(took), c.PrintedDuring);
      for (const std::string& l : c.Trace) std::printf("    | %s\n", cp::Win1251ToUtf8(l).c_str());
    }
    return c;
  };

  std::string hidden;  // the fault of a failed call after which the receipt turned out printed
  bool succeeded = false, resolved = false, died = false, nothingPrinted = false;
  std::int32_t lastCode = 0;
  // After a failed call: the 1C process dies here when its silence has begun; the cashier starts
  // 1C again and tries the same tables once more at least.
  const auto dieIfSilent = [&](int& attempt) {
    if (died || !r.Faults.ProcessDies || !ProcessSilent(*s.Register)) return;
    died = true;
    ++stats.ProcessDeaths;
    if (verbose) std::printf("  the 1C process dies; started again %llu ms later\n", static_cast<unsigned long long>(r.Faults.RestartMs));
    KillProcess(r);
    setProperties();
    TakeTrace(traceFolder_);
    attempt = std::min(attempt, kTries - 1);
  };
  for (int attempt = 1; attempt <= kTries && !succeeded; ++attempt) {
    if (attempt > 1) clock.Advance(kBetweenTriesMs);
    ++stats.TakePortCalls;
    const TCall take = call(mTakePort, {}, TakePortLimitMs(), "TakePort");
    if (take.PrintedDuring != 0) violation("TakePort printed a receipt");
    if (take.Value != 1) {
      lastCode = take.Code;
      if (faultless) violation("TakePort failed without a fault: code " + std::to_string(take.Code));
      dieIfSilent(attempt);
      continue;
    }
    std::vector<TValue> params;
    int method = mPrnP;
    if (r.Method == TMethod::PrnCheck) {
      method = mPrnCheck;
      params.push_back(r.CashKind == TDrawnReceipt::TCash::Empty  ? TValue()
                       : r.CashKind == TDrawnReceipt::TCash::Text ? TValue::Text(u"123,45")
                                                                  : TValue::Double(r.Cash));
    } else if (r.Method == TMethod::PrnVozv) {
      method = mPrnVozv;
    }
    ++stats.PrintCalls;
    const TCall print = call(method, params, PrintLimitMs(r.Method, static_cast<int>(r.Sales.size())), MethodName(r.Method));
    lastCode = print.Code;
    if (print.PrintedDuring > 1) violation(std::to_string(print.PrintedDuring) + " receipts printed by one call");
    if (print.Value == 1) {
      succeeded = true;
      if (expected.Kind != TExpected::TKind::Prints)
        violation("printed although the tables call for " +
                  (expected.Kind == TExpected::TKind::Throws ? std::string("an exception") : "code " + std::to_string(expected.Code)));
      // A success is exactly one receipt of these tables on the tape, whichever call printed it.
      if (expected.Kind == TExpected::TKind::Prints && s.Printed.empty()) {
        nothingPrinted = true;
        violation("success with nothing printed");
      } else if (s.Printed.size() > 1) {
        violation("success with " + std::to_string(s.Printed.size()) + " receipts printed for the tables");
      } else if (s.Register->Dialogue.ReceiptsPrinted != static_cast<int>(s.Printed.size())) {
        violation("success with the receipt closed and not on the paper");
      }
      if (print.PrintedDuring == 1) {
        const std::string diff = Difference(expected, s.Printed.back());
        if (!diff.empty()) violation("the receipt printed is not the tables' receipt: " + diff);
      } else if (!hidden.empty() && Contains(print.Trace, A("повторно не печатается"))) {
        resolved = true;
      } else if (print.PrintedDuring == 0 && !s.Printed.empty()) {
        violation("success without a receipt");
      }
      continue;
    }
    // A failure.
    if (print.PrintedDuring == 1) {
      if (r.Faults.MayHideOutcome && Difference(expected, s.Printed.back()).empty() && hidden.empty()) {
        hidden = r.Faults.Kind;
        TAmbiguity& a = stats.Ambiguous[hidden];
        if (a.Count++ == 0) a.FirstSeed = r.Seed;
      } else {
        violation("a failed call printed a receipt");
      }
    }
    if (faultless) {
      if (expected.Kind == TExpected::TKind::Prints)
        violation("a valid receipt failed without a fault: code " + std::to_string(print.Code));
      else if (expected.Kind == TExpected::TKind::Throws && print.Value != -1 && print.Code != 100)
        violation("a damaged table did not end the call through the exception wrapper");
      else if (expected.Kind == TExpected::TKind::Refused && print.Code != expected.Code)
        violation("refused with code " + std::to_string(print.Code) + " where the tables call for " + std::to_string(expected.Code));
    }
    // A register stopped over a receipt it holds open: the cashier must clear it by hand.
    if (print.Code == 6 && HoldsOpenReceipt(*s.Register))
      Count(tally, KeysCancelReceipt(r.Profile) ? &TOutcomeTally::StuckKeysCould : &TOutcomeTally::StuckByHand, r.Seed);
    // What the cashier does before trying again.
    if (print.Value == -1 || expected.Kind == TExpected::TKind::Throws) break;  // the same tables end the same way
    dieIfSilent(attempt);
    switch (print.Code) {
      case 6: CancelAtKeyboard(*s.Register); s.Register->SetMode(5); break;
      case 8: s.Register->Ram[s.Register->Layout().TapeFlag1] = 0; break;
      case 12: case 14: case 16: case 19: case 100: case 103: case 104: case 105: case 106: attempt = kTries; break;
      default: break;
    }
  }

  // Without faults every receipt the register closed is on the paper when the cashier is done.
  if (faultless && s.Register->Dialogue.ReceiptsPrinted != static_cast<int>(s.Printed.size()))
    violation(std::to_string(s.Printed.size()) + " receipts closed, " + std::to_string(s.Register->Dialogue.ReceiptsPrinted) +
              " on the paper");
  if (s.Printed.size() > 1) {
    if (!hidden.empty()) ++stats.Ambiguous[hidden].PrintedTwice;
    Count(tally, &TOutcomeTally::PrintedTwice, r.Seed);
    violation(std::to_string(s.Printed.size()) + " receipts printed for one");
  }
  if (nothingPrinted) Count(tally, &TOutcomeTally::NothingPrinted, r.Seed);
  for (const TReceiptDialogue& d : s.Printed)
    if (d.Purchases.size() > expected.Purchases.size()) {
      Count(tally, &TOutcomeTally::Merged, r.Seed);
      break;
    }
  if (!hidden.empty() && resolved) ++stats.Ambiguous[hidden].Resolved;
  if (!hidden.empty() && !succeeded) ++stats.Ambiguous[hidden].LeftUnknown;
  if (succeeded)
    ++stats.Printed;
  else if (expected.Kind == TExpected::TKind::Refused && lastCode == expected.Code)
    ++stats.Refused;
  else
    ++stats.Failed;
  stats.VirtualMs += clock.TickMs() - start;

  EndReceipt(verbose);
  if (!oneSession_) session_.reset();
}
