#pragma once
// Runs drawn receipts through the receipt-online object's own methods, as a cashier at 1C would
// (TakePort, then the print method; again after a failure that another try may cure), on the
// in-process emulated register in virtual time, and checks every call against the register's
// tape and journal, the receipt tables and the time limits.
#include "SimDraw.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TDriverContext;
class TPelarcomObject;
class TVirtualClock;

struct TSimViolation {
  std::uint64_t Seed;
  std::string What;
  bool Fiscal = false;  // found on a receipt of the fiscal-register object
};

// Failed calls after which the register had printed the receipt, by the fault that hid it, and
// what became of them.
struct TAmbiguity {
  int Count = 0;
  int Resolved = 0;      // the next print call saw the receipt printed and did not print it again
  int PrintedTwice = 0;  // the cashier's next try printed it a second time
  int LeftUnknown = 0;   // the cashier was left with a failure for a printed receipt
  std::uint64_t FirstSeed = 0;
};

// What became of the receipts of one fault kind: receipts printed more than once, calls that
// answered success with nothing printed, registers left holding an open receipt that only a
// hand at the register could clear (a call stopped with code 6 over it), and receipts printed
// with the purchases of a receipt left open before them.
struct TOutcomeTally {
  int Receipts = 0;
  int PrintedTwice = 0;
  int NothingPrinted = 0;
  int StuckByHand = 0;     // on a model whose keys cannot cancel a receipt
  int StuckKeysCould = 0;  // on a model whose opening keys cancel one
  int Merged = 0;
  // The first receipt counted in each column, in the order above.
  std::uint64_t FirstSeed[5] = {0, 0, 0, 0, 0};
};

// The fiscal-register object's receipts.
struct TFiscalStats {
  int Receipts = 0;
  std::map<std::string, int> Calls;  // by method
  int Printed = 0, Refused = 0, NonFiscal = 0, Failed = 0;
  int EgaisDue = 0, EgaisPrinted = 0;  // receipts that called for the ЕГАИС print-out, and got it
  int Violations = 0;
  std::map<std::string, TAmbiguity> Ambiguous;
  std::map<std::string, TOutcomeTally> Outcomes;  // by fault kind
};

struct TSimStats {
  int Receipts = 0;
  std::map<std::string, int> Methods;
  int TakePortCalls = 0, PrintCalls = 0;
  int Printed = 0, Refused = 0, Failed = 0;  // how the receipts ended
  std::map<std::string, int> Faults;
  std::vector<TSimViolation> Violations;
  std::map<std::string, TAmbiguity> Ambiguous;
  std::map<std::string, TOutcomeTally> Outcomes;  // by fault kind
  int ProcessDeaths = 0;  // of both objects' receipts
  std::uint64_t VirtualMs = 0;
  double LongestCallShare = 0;  // of its time limit
  TFiscalStats Fiscal;
};

class TSimRunner {
 public:
  // `workDir` holds the data folder and the receipt tables. A soak run keeps one context and one
  // object for every receipt, as one 1C session does; otherwise each receipt has its own.
  TSimRunner(const std::string& workDir, bool oneSession);
  ~TSimRunner();
  TSimRunner(const TSimRunner&) = delete;
  TSimRunner& operator=(const TSimRunner&) = delete;

  // Runs the receipt; with `verbose`, prints what each call did, its trace and the tape.
  void Run(const TDrawnReceipt& r, TSimStats& stats, bool verbose);

 private:
  struct TSession;
  std::unique_ptr<TSession> NewSession();
  // A new 1C process of the session: its context and both objects, on the data folder of the last.
  void StartProcess(TSession& s);
  // The 1C process dies and is started again after the receipt's restart time.
  void KillProcess(const TDrawnReceipt& r);
  // A register of the receipt's kind, with its state and faults, alone on a fresh line.
  void PutRegister(const TDrawnReceipt& r);
  // A receipt of the fiscal-register object: Open, OpenCheck, its lines, the ЕГАИС lines and
  // CloseCheck, tried again as the host does after a failure.
  void RunFiscal(const TDrawnReceipt& r, TSimStats& stats, bool verbose);
  // The tape of the receipt (with `verbose`), and the register's link to the session undone.
  void EndReceipt(bool verbose);

  std::string work_, appData_, tables_, traceFolder_;
  bool oneSession_;
  std::unique_ptr<TSession> session_;
};
