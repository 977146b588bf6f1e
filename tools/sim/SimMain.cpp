// ztv-sim: a deterministic simulation of thousands of receipts. From a seed it draws receipts
// (1 to 300 sales, names in Cyrillic with Ё, prices and quantities at the edges of the fields,
// discounts and markups, cash and non-cash, returns, empty receipts, deleted and damaged records)
// on every model that prints receipts online, and faults of the line and the register; runs each
// through the receipt-online object's own methods on the in-process emulated register in virtual
// time; a quarter of them goes through the fiscal-register object instead, as 1C's fiscal driver
// calls it (Open, OpenCheck, its lines, cash, card or both, returns, the ЕГАИС lines, CloseCheck);
// and checks every call:
//   - success: exactly one receipt, and it is the tables' receipt (purchases, quantities, prices,
//     discount, total, payment kind);
//   - failure: no receipt, and a code that is not 0; a failed call after which the register had
//     printed the receipt is counted as an ambiguous outcome, by the fault that hid it;
//   - no call outlasts the time limits of the receipt engine and the driver for its sales;
//   - the trace of every call ends with a line saying how it ended;
//   - a call that answers success has exactly the receipts due on the tape (none is a success
//     with nothing printed, more is a receipt printed twice), and no receipt prints twice
//     whatever the calls answered.
// Besides the faults of the line and the register it draws the register's behaviours where
// registers of the family may differ, a close taken with its answer lost, keys and sanctions
// ignored, and the death of the 1C process at any step (the objects and their context gone
// without Done, 1C started again on the same data folder, the cashier's retry). It reports, by
// fault kind, the receipts printed twice, the successes with nothing printed and the registers
// left holding an open receipt that only a hand at the register can clear.
//
//   ztv-sim [--receipts N] [--seed S] [--soak] [--work DIR] [--quiet]
//   ztv-sim --replay SEED        one receipt, with every call, its trace and the tape
//
// Exits 1 when an invariant was violated (each with the seed that replays it), 0 otherwise.
#include "SimDraw.h"
#include "SimRun.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct TOptions {
  std::uint64_t receipts = 10000;
  std::uint64_t seed = 20260302;
  bool soak = false;
  bool quiet = false;
  bool replay = false;
  std::uint64_t replaySeed = 0;
  std::string work;
};

int Usage() {
  std::fprintf(stderr,
               "usage: ztv-sim [--receipts N] [--seed S] [--soak] [--work DIR] [--quiet]\n"
               "       ztv-sim --replay SEED\n");
  return 2;
}

bool Number(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 0);
  return end && *end == '\0' && end != text;
}

bool Parse(int argc, char** argv, TOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--receipts" && more) {
      if (!Number(argv[++i], o.receipts)) return false;
    } else if (a == "--seed" && more) {
      if (!Number(argv[++i], o.seed)) return false;
    } else if (a == "--replay" && more) {
      o.replay = true;
      if (!Number(argv[++i], o.replaySeed)) return false;
    } else if (a == "--soak") {
      o.soak = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--work" && more) {
      o.work = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

// Resident memory in kB, from the kernel's account of this process.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

int OpenHandles() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    --n;  // the directory being read
  }
  return n;
}

void ReportAmbiguous(const std::map<std::string, TAmbiguity>& ambiguous) {
  if (ambiguous.empty()) std::printf("  none\n");
  for (const auto& [kind, a] : ambiguous)
    std::printf("  %-36s %6d: resolved by the next call %d, printed twice %d, left as failures %d (e.g. --replay 0x%016llx)\n",
                kind.c_str(), a.Count, a.Resolved, a.PrintedTwice, a.LeftUnknown,
                static_cast<unsigned long long>(a.FirstSeed));
}

void ReportOutcomes(const std::map<std::string, TOutcomeTally>& outcomes) {
  std::printf("  %-36s %8s %8s %8s %8s %8s %8s\n", "fault", "receipts", "twice", "nothing", "by hand", "keys", "merged");
  TOutcomeTally sum;
  for (const auto& [kind, t] : outcomes) {
    std::printf("  %-36s %8d %8d %8d %8d %8d %8d", kind.c_str(), t.Receipts, t.PrintedTwice, t.NothingPrinted, t.StuckByHand,
                t.StuckKeysCould, t.Merged);
    const int counts[] = {t.PrintedTwice, t.NothingPrinted, t.StuckByHand, t.StuckKeysCould, t.Merged};
    const char* const names[] = {"twice", "nothing", "by hand", "keys", "merged"};
    const char* sep = "  e.g. ";
    for (int i = 0; i < 5; ++i)
      if (counts[i] > 0)
        std::printf("%s%s --replay 0x%016llx", sep, names[i], static_cast<unsigned long long>(t.FirstSeed[i])), sep = ", ";
    std::printf("\n");
    sum.Receipts += t.Receipts;
    sum.PrintedTwice += t.PrintedTwice;
    sum.NothingPrinted += t.NothingPrinted;
    sum.StuckByHand += t.StuckByHand;
    sum.StuckKeysCould += t.StuckKeysCould;
    sum.Merged += t.Merged;
  }
  std::printf("  %-36s %8d %8d %8d %8d %8d %8d\n", "all", sum.Receipts, sum.PrintedTwice, sum.NothingPrinted, sum.StuckByHand,
              sum.StuckKeysCould, sum.Merged);
}

void Report(const TSimStats& s, double wallSeconds) {
  const TFiscalStats& f = s.Fiscal;
  const int fiscalViolations = f.Violations;
  std::printf("receipts run: %d (receipt-online object %d, fiscal-register object %d)\n", s.Receipts + f.Receipts, s.Receipts,
              f.Receipts);
  std::printf("receipt-online object: ");
  const char* sep = "";
  for (const auto& [name, n] : s.Methods) std::printf("%s%s %d", sep, name.c_str(), n), sep = ", ";
  std::printf("; calls: TakePort %d, print %d\n", s.TakePortCalls, s.PrintCalls);
  std::printf("  ended: printed %d, refused as the tables call for %d, failed %d\n", s.Printed, s.Refused, s.Failed);
  std::printf("fiscal-register object: calls:");
  sep = " ";
  for (const auto& [name, n] : f.Calls) std::printf("%s%s %d", sep, name.c_str(), n), sep = ", ";
  std::printf("\n  ended: printed %d, non-fiscal %d, refused as the lines or payments call for %d, failed %d; "
              "ЕГАИС print-out due %d, printed %d\n",
              f.Printed, f.NonFiscal, f.Refused, f.Failed, f.EgaisDue, f.EgaisPrinted);
  std::printf("faults by kind:\n");
  for (const auto& [kind, n] : s.Faults) std::printf("  %-36s %6d\n", kind.c_str(), n);
  std::printf("invariant violations: %zu (receipt-online object %zu, fiscal-register object %d)\n", s.Violations.size(),
              s.Violations.size() - static_cast<std::size_t>(fiscalViolations), fiscalViolations);
  std::printf("ambiguous outcomes by kind (a failed call after which the receipt was printed):\n");
  std::printf(" receipt-online object:\n");
  ReportAmbiguous(s.Ambiguous);
  std::printf(" fiscal-register object:\n");
  ReportAmbiguous(f.Ambiguous);
  std::printf("receipts printed twice, successes with nothing printed, registers stopped over an open receipt (cleared\n"
              "by hand: where the model's keys cannot cancel it; where they could), receipts printed with an open\n"
              "receipt's purchases merged in, by fault kind; 1C process deaths: %d\n",
              s.ProcessDeaths);
  std::printf(" receipt-online object:\n");
  ReportOutcomes(s.Outcomes);
  std::printf(" fiscal-register object:\n");
  ReportOutcomes(f.Outcomes);
  std::printf("virtual time: %.1f s (%.1f h); wall time: %.1f s; longest call: %.1f %% of its time limit\n",
              s.VirtualMs / 1000.0, s.VirtualMs / 3600000.0, wallSeconds, 100.0 * s.LongestCallShare);
  for (std::size_t i = 0; i < s.Violations.size() && i < 20; ++i)
    std::printf("VIOLATION%s %s (replay: ztv-sim --replay 0x%016llx)\n", s.Violations[i].Fiscal ? " (fiscal)" : "",
                s.Violations[i].What.c_str(), static_cast<unsigned long long>(s.Violations[i].Seed));
  if (!s.Violations.empty())
    std::printf("failing seed to replay alone: ztv-sim --replay 0x%016llx\n",
                static_cast<unsigned long long>(s.Violations.front().Seed));
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  if (!Parse(argc, argv, o)) return Usage();
  // The data folder and the tables on a memory file system when there is one: the trace is
  // written line by line.
  namespace stdfs = std::filesystem;
  const bool ownWork = o.work.empty();
  if (ownWork) {
    const stdfs::path base = stdfs::is_directory("/dev/shm") ? stdfs::path("/dev/shm") : stdfs::temp_directory_path();
    o.work = (base / ("ztv-sim-" + std::to_string(getpid()))).string();
  }
  int rc = 0;
  {
    TSimRunner runner(o.work, o.soak);
    TSimStats stats;
    if (o.replay) {
      runner.Run(DrawReceipt(o.replaySeed), stats, true);
      rc = stats.Violations.empty() ? 0 : 1;
    } else {
      std::printf("ztv-sim: %llu receipts from seed %llu%s\n", static_cast<unsigned long long>(o.receipts),
                  static_cast<unsigned long long>(o.seed), o.soak ? ", one session (soak)" : "");
      const long rss0 = ResidentKb();
      const int fds0 = OpenHandles();
      if (o.soak) std::printf("start: resident memory %ld kB, open handles %d\n", rss0, fds0);
      const auto wall0 = std::chrono::steady_clock::now();
      for (std::uint64_t i = 0; i < o.receipts; ++i) {
        runner.Run(DrawReceipt(ReceiptSeed(o.seed, i)), stats, false);
        if (o.soak && !o.quiet && (i + 1) % 100 == 0)
          std::printf("  after %llu receipts: resident memory %ld kB, open handles %d\n",
                      static_cast<unsigned long long>(i + 1), ResidentKb(), OpenHandles());
      }
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
      if (o.soak) std::printf("end: resident memory %ld kB, open handles %d\n", ResidentKb(), OpenHandles());
      Report(stats, wall);
      rc = stats.Violations.empty() ? 0 : 1;
    }
  }
  if (ownWork) {
    std::error_code ec;
    stdfs::remove_all(o.work, ec);
  }
  return rc;
}
