// The fiscal-register object's receipts in the simulation: the calls 1C's fiscal driver makes
// (Open with its device parameters, OpenCheck, one PrintFiscalString per line, the ЕГАИС lines,
// CloseCheck, CancelCheck after a failure, Close), each checked against the register's tape.
#include "SimOracle.h"
#include "SimSession.h"
#include "fiscal/FiscalNames.h"
#include "hostapi/NameTable.h"
#include "platform/CodePage.h"

#include <cstdio>

using namespace simsession;

namespace {

// The host's device-parameter list: COM1 at 9600, model 3, a time-out, the two passwords, the
// two outputs, four elements the driver does not read, and the КПП.
std::shared_ptr<TValueParams> DeviceList() {
  const auto text = [](const char16_t* t) { return TValue::Text(t); };
  return std::make_shared<TValueParams>(std::vector<TValue>{
      TValue::Int(1), TValue::Int(9600), TValue::Int(3), TValue(), TValue::Int(1000), text(u"1234"), text(u"30"), TValue(),
      TValue(), TValue(), TValue(), TValue(), TValue(), text(u"770101001")});
}

// Codes the fiscal object may give: the driver's, the ЕГАИС print-out's and its own.
bool KnownCode(std::int32_t code) { return (code >= 0 && code <= 38) || code == 99 || (code >= 301 && code <= 331); }

int QrCodesOnTape(const TRegisterModel& reg) {
  int n = 0;
  for (const std::string& l : reg.Tape.Lines()) n += StartsWith(l, "[QR ");
  return n;
}

}  // namespace

void TSimRunner::RunFiscal(const TDrawnReceipt& r, TSimStats& stats, bool verbose) {
  using namespace fiscal;
  TSession& s = *session_;
  TVirtualClock& clock = *s.Clock;
  TakeTrace(traceFolder_);
  const TDrawnFiscal& f = r.F;
  TFiscalStats& fs = stats.Fiscal;
  ++fs.Receipts;
  ++stats.Faults[r.Faults.Kind];
  TOutcomeTally& tally = fs.Outcomes[r.Faults.Kind];
  ++tally.Receipts;
  const TFiscalExpected expected = ExpectFiscal(r);
  const bool faultless = r.Faults.Kind == "none";
  const std::uint64_t start = clock.TickMs();
  const auto violation = [&](const std::string& what) {
    stats.Violations.push_back({r.Seed, what, true});
    ++fs.Violations;
    if (verbose) std::printf("VIOLATION: %s\n", what.c_str());
  };
  if (verbose) std::printf("receipt %016llx: %s\n", static_cast<unsigned long long>(r.Seed), Describe(r).c_str());

  struct TCall {
    int Value = -1;  // 1 true, 0 false, -1 no Boolean answer
    std::int32_t Code = 0;
    std::size_t PrintedDuring = 0;
    int QrDuring = 0;
    std::int32_t DriverCode = 0;  // the driver's code behind the object's
  };
  const auto call = [&](int method, TValueParams& p, std::uint64_t limitMs) {
    const std::string name = cp::Utf16ToUtf8(NameForAlias(kMethodTable[method].Names, 0));
    ++fs.Calls[name];
    TCall c;
    const std::size_t printedBefore = s.Printed.size();
    const int qrBefore = QrCodesOnTape(*s.Register);
    const std::uint64_t t0 = clock.TickMs();
    TValue result;
    if (s.Fiscal->CallAsFunc(method, result, p) == 0 && result.kind == TValue::Kind::Bool) c.Value = result.b ? 1 : 0;
    const std::uint64_t took = clock.TickMs() - t0;
    TValueParams none({TValue()});
    TValue code;
    s.Fiscal->CallAsFunc(mGetLastError, code, none);
    c.Code = code.i;
    c.DriverCode = s.Ctx->LastErrorCode;
    const std::vector<std::string> trace = TakeTrace(traceFolder_);
    c.PrintedDuring = s.Printed.size() - printedBefore;
    c.QrDuring = QrCodesOnTape(*s.Register) - qrBefore;
    stats.LongestCallShare = std::max(stats.LongestCallShare, static_cast<double>(took) / static_cast<double>(limitMs));
    if (took > limitMs)
      violation(name + " took " + std::to_string(took) + " ms, beyond its limit of " + std::to_string(limitMs));
    if (c.Value == -1) violation(name + " gave no Boolean value");
    if (c.Value == 0 && c.Code == 0) violation(name + " failed with code 0");
    if (c.Value == 1 && c.Code != 0) violation(name + " succeeded with code " + std::to_string(c.Code));
    if (!KnownCode(c.Code)) violation(name + " gave the unknown code " + std::to_string(c.Code));
    if (method != mCloseCheck && c.PrintedDuring != 0) violation(name + " printed a receipt");
    if (c.QrDuring > 1) violation(name + " printed " + std::to_string(c.QrDuring) + " QR codes");
    if (c.QrDuring > 0 && !expected.Egais) violation(name + " printed a QR code no ЕГАИС line asked for");
    // A register stopped over a receipt it holds open: the cashier must clear it by hand.
    if (c.Value == 0 && c.DriverCode == 6 && HoldsOpenReceipt(*s.Register))
      Count(tally, KeysCancelReceipt(r.Profile) ? &TOutcomeTally::StuckKeysCould : &TOutcomeTally::StuckByHand, r.Seed);
    if (verbose) {
      std::printf("  %s -> %d, code %d, %llu ms virtual, %zu receipt(s) and %d QR code(s) printed\n", name.c_str(), c.Value,
                  c.Code, static_cast<unsigned long long>(took), c.PrintedDuring, c.QrDuring);
      for (const std::string& l : trace) std::printf("    | %s\n", cp::Win1251ToUtf8(l).c_str());
    }
    return c;
  };
  const auto withId = [](const std::u16string& id, std::vector<TValue> rest) {
    rest.insert(rest.begin(), TValue::Text(id));
    return TValueParams(std::move(rest));
  };

  // The receipts printed so far are the expected ones, in their order, as far as they go.
  const auto printedAreExpected = [&]() -> std::string {
    for (std::size_t i = 0; i < s.Printed.size() && i < expected.Receipts.size(); ++i) {
      const std::string diff = Difference(expected.Receipts[i], s.Printed[i]);
      if (!diff.empty()) return "receipt " + std::to_string(i + 1) + ": " + diff;
    }
    if (s.Printed.size() > expected.Receipts.size() && expected.Receipts.empty()) return "a receipt where none is due";
    return "";
  };

  std::u16string id;
  std::string hidden;  // the kind of the failed call after which a receipt turned out printed
  bool succeeded = false, refused = false, egaisPrinted = false, died = false, nothingPrinted = false;
  // After a failed call: the 1C process dies here when its silence has begun. The new process
  // opens the device again and 1C's fiscal driver gives the receipt from its first line; the
  // cashier gets one more try at least.
  const auto dieIfSilent = [&](int& attempt) {
    if (died || !r.Faults.ProcessDies || !ProcessSilent(*s.Register)) return false;
    died = true;
    ++stats.ProcessDeaths;
    if (verbose) std::printf("  the 1C process dies; started again %llu ms later\n", static_cast<unsigned long long>(r.Faults.RestartMs));
    KillProcess(r);
    TakeTrace(traceFolder_);
    id.clear();
    attempt = std::min(attempt, kTries - 1);
    return true;
  };
  int egaisCalls = 0;  // the calls that answered true where the print-out was due
  const auto sendEgais = [&]() {
    const std::u16string lines[] = {u"ШТРИХКОД:" + f.Link, u"КПП: " + f.Kpp, f.Signature1, f.Signature2};
    bool ok = true;
    for (const std::u16string& l : lines) {
      TValueParams p = withId(id, {TValue::Text(l)});
      const bool last = &l == &lines[3];
      const TCall c = call(mPrintNonFiscalString, p, last ? EgaisLimitMs() : FiscalQuietLimitMs());
      if (c.QrDuring > 0) egaisPrinted = true;
      ok = ok && c.Value == 1;
      if (last && c.Value == 1 && f.Egais == TDrawnFiscal::TEgais::AfterClose) ++egaisCalls;
      if (faultless && c.Value != 1) violation("an ЕГАИС line failed without a fault: code " + std::to_string(c.Code));
    }
    return ok;
  };

  for (int attempt = 1; attempt <= kTries && !succeeded && !refused; ++attempt) {
    if (attempt > 1) clock.Advance(kBetweenTriesMs);
    if (id.empty()) {
      TValueParams p({TValue::Object(DeviceList()), TValue()});
      const TCall open = call(mOpen, p, FiscalOpenLimitMs());
      if (open.Value != 1) {
        if (faultless) violation("Open failed without a fault: code " + std::to_string(open.Code));
        dieIfSilent(attempt);
        continue;
      }
      id = p.Values()[1].text;
    }
    TValueParams openCheck =
        withId(id, {TValue::Bool(f.IsFiscal), TValue::Bool(f.IsReturn), TValue::Bool(false), TValue(), TValue()});
    const TCall oc = call(mOpenCheck, openCheck, FiscalOpenCheckLimitMs());
    if (oc.Value != 1) {
      if (faultless) violation("OpenCheck failed without a fault: code " + std::to_string(oc.Code));
      dieIfSilent(attempt);
      continue;
    }
    // Before anything printed, the next receipt's number follows the register's counter.
    if (s.Printed.empty() && !(openCheck.Values()[4] == TValue::Int(r.ReceiptNumber + 1)))
      violation("OpenCheck gave receipt number " + std::to_string(openCheck.Values()[4].i) + " for " +
                std::to_string(r.ReceiptNumber + 1));
    bool linesIn = true;
    for (std::size_t i = 0; i < f.Lines.size() && linesIn; ++i) {
      const TFiscalLine& l = f.Lines[i];
      TValueParams p = withId(id, {TValue::Text(l.Name), TValue::Double(l.Quantity), TValue::Double(l.Price),
                                   TValue::Double(l.Amount), TValue::Int(l.Section), TValue::Double(0)});
      const TCall c = call(mPrintFiscalString, p, FiscalQuietLimitMs());
      const bool refusedHere = expected.Kind == TFiscalExpected::TKind::LineRefused && static_cast<int>(i) == expected.Line;
      if (c.Value == 1 && refusedHere) violation("line " + std::to_string(i + 1) + " taken where code " + std::to_string(expected.Code) + " is due");
      if (c.Value == 1) continue;
      linesIn = false;
      if (refusedHere && c.Code == expected.Code) refused = true;
      else if (faultless) violation("line " + std::to_string(i + 1) + " refused with code " + std::to_string(c.Code));
    }
    if (linesIn && f.Egais == TDrawnFiscal::TEgais::BeforeClose) sendEgais();
    // CloseCheck keeps the receipt after a failure: the cashier closes it again before giving up.
    for (int close = 1; close <= kTries && linesIn && !succeeded; ++close) {
      if (close > 1) clock.Advance(kBetweenTriesMs);
      TValueParams p = withId(id, {TValue::Double(f.Cash), TValue::Double(f.Card1), TValue::Double(f.Card2)});
      const bool mixed = f.Cash != 0 && f.Card1 + f.Card2 != 0;
      const std::uint64_t limit = FiscalCloseLimitMs(static_cast<int>(f.Lines.size()), mixed);
      const std::size_t before = s.Printed.size();
      const TCall c = call(mCloseCheck, p, limit);
      if (c.QrDuring > 0) egaisPrinted = true;
      if (c.Value == 1) {
        succeeded = true;
        if (expected.Egais && f.Egais == TDrawnFiscal::TEgais::BeforeClose) ++egaisCalls;
        if (expected.Kind == TFiscalExpected::TKind::LineRefused || expected.Kind == TFiscalExpected::TKind::CloseRefused)
          violation("CloseCheck succeeded where code " + std::to_string(expected.Code) + " is due");
        else if (s.Printed.size() < expected.Receipts.size())
          violation("CloseCheck succeeded with " + std::to_string(s.Printed.size()) + " of " +
                    std::to_string(expected.Receipts.size()) + " receipts printed");
        else if (c.PrintedDuring == 0 && before == 0 && !expected.Receipts.empty())
          violation("success without a receipt");
        // A success is exactly the receipts due on the tape, whichever call printed them.
        if (expected.Kind == TFiscalExpected::TKind::Prints && s.Printed.empty()) nothingPrinted = true;
        if (s.Printed.size() > expected.Receipts.size())
          violation("CloseCheck succeeded with " + std::to_string(s.Printed.size()) + " receipts printed for " +
                    std::to_string(expected.Receipts.size()));
        else if (s.Register->Dialogue.ReceiptsPrinted != static_cast<int>(s.Printed.size()))
          violation("CloseCheck succeeded with a receipt closed and not on the paper");
        break;
      }
      if (expected.Kind == TFiscalExpected::TKind::CloseRefused && c.Code == expected.Code) {
        refused = true;
        if (c.PrintedDuring != 0) violation("a refused close printed " + std::to_string(c.PrintedDuring) + " receipt(s)");
        break;
      }
      // The journal may fill with the first part of a payment in cash and by card: the register
      // then asks for its control tape before the next receipt, which is no fault.
      const bool tapeDue = c.DriverCode == 8 && !s.Printed.empty();
      if (faultless && !tapeDue)
        violation("a valid receipt failed to close without a fault: code " + std::to_string(c.Code));
      // What the cashier does before closing again.
      if (c.DriverCode == 6) {
        CancelAtKeyboard(*s.Register);
        s.Register->SetMode(5);
      } else if (c.DriverCode == 8) {
        s.Register->Ram[s.Register->Layout().TapeFlag1] = 0;
      }
      if (c.PrintedDuring != 0) {
      // A failure after which the register has printed: the receipts must be the expected ones,
      // and the failure one whose outcome the program could not see.
      const std::string diff = printedAreExpected();
      const bool partOfMixed = s.Printed.size() < expected.Receipts.size();
      const bool egaisFailed = c.Code == code::QrPrint || c.Code == code::QrBuild;
      std::string kind = tapeDue ? "control tape due after the first part" : r.Faults.Kind;
      if (egaisFailed)
        kind += ": receipt printed, ЕГАИС print-out failed";
      else if (partOfMixed)
        kind += ": part of a payment in cash and by card printed";
      if (!diff.empty())
        violation("a failed CloseCheck printed a receipt that is not the one due: " + diff);
      else if (!r.Faults.MayHideOutcome && !egaisFailed && !partOfMixed && !tapeDue)
        violation("a failed CloseCheck printed a receipt");
      else if (hidden.empty()) {
        hidden = kind;
        TAmbiguity& a = fs.Ambiguous[hidden];
        if (a.Count++ == 0) a.FirstSeed = r.Seed;
      }
      }
      if (dieIfSilent(attempt)) break;
    }
    if (died && id.empty()) continue;  // the process that held the receipt is gone
    if (!linesIn || !succeeded) {
      TValueParams p = withId(id, {});
      call(mCancelCheck, p, FiscalQuietLimitMs());
      if (!linesIn && refused) break;
      if (linesIn) break;  // three closes failed: the cashier gives the receipt up
      continue;
    }
    if (f.Egais == TDrawnFiscal::TEgais::AfterClose && expected.Kind == TFiscalExpected::TKind::Prints) sendEgais();
  }
  if (!id.empty()) {
    TValueParams p = withId(id, {});
    call(mClose, p, FiscalQuietLimitMs());
  }

  // The receipts on the paper against the receipts due.
  const std::string diff = printedAreExpected();
  if (!diff.empty()) violation("the receipt printed is not the receipt due: " + diff);
  if (s.Printed.size() > expected.Receipts.size()) {
    if (!hidden.empty()) ++fs.Ambiguous[hidden].PrintedTwice;
    Count(tally, &TOutcomeTally::PrintedTwice, r.Seed);
    violation(std::to_string(s.Printed.size()) + " receipts printed for " + std::to_string(expected.Receipts.size()));
  }
  for (std::size_t i = 0; i < s.Printed.size() && i < expected.Receipts.size(); ++i)
    if (s.Printed[i].Purchases.size() > expected.Receipts[i].Purchases.size()) {
      Count(tally, &TOutcomeTally::Merged, r.Seed);
      break;
    }
  if (nothingPrinted) {
    Count(tally, &TOutcomeTally::NothingPrinted, r.Seed);
    violation("CloseCheck succeeded with nothing printed");
  }
  if (faultless && s.Register->Dialogue.ReceiptsPrinted != static_cast<int>(s.Printed.size()))
    violation(std::to_string(s.Printed.size()) + " receipts closed, " + std::to_string(s.Register->Dialogue.ReceiptsPrinted) +
              " on the paper");
  if (!hidden.empty() && succeeded && s.Printed.size() == expected.Receipts.size()) ++fs.Ambiguous[hidden].Resolved;
  if (!hidden.empty() && !succeeded) ++fs.Ambiguous[hidden].LeftUnknown;
  // The ЕГАИС print-out: once at most, and there whenever a call that was to print it said so.
  const int qr = QrCodesOnTape(*s.Register);
  if (qr > 1) violation(std::to_string(qr) + " ЕГАИС print-outs for one receipt");
  if (expected.Egais && succeeded && expected.Kind == TFiscalExpected::TKind::Prints) {
    ++fs.EgaisDue;
    fs.EgaisPrinted += egaisPrinted;
    if (egaisCalls > 0 && !egaisPrinted) violation("the ЕГАИС print-out reported printed is not on the tape");
    if (faultless && !egaisPrinted) violation("no ЕГАИС print-out after a receipt without a fault");
  }
  if (succeeded && expected.Kind == TFiscalExpected::TKind::NonFiscal)
    ++fs.NonFiscal;
  else if (succeeded)
    ++fs.Printed;
  else if (refused)
    ++fs.Refused;
  else
    ++fs.Failed;
  stats.VirtualMs += clock.TickMs() - start;

  EndReceipt(verbose);
}
