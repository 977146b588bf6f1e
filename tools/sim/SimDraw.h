#pragma once
// What one simulated receipt is made of, drawn from its seed: the register (model and kind), the
// receipt tables as the 1C configuration writes them (live, deleted and damaged records), the
// object's properties, and the faults of the line and the register.
#include "emulator/EmulatedLine.h"
#include "emulator/Faults.h"
#include "emulator/ReceiptDialogue.h"
#include "emulator/RegisterModel.h"

#include <cstdint>
#include <string>
#include <vector>

// splitmix64: small, fast, and the same sequence on every machine and compiler.
class TSimRandom {
 public:
  explicit TSimRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Uniform in lo..hi, both included.
  std::int64_t Range(std::int64_t lo, std::int64_t hi);
  // True with probability percent / 100.
  bool Percent(int percent) { return Range(0, 99) < percent; }

 private:
  std::uint64_t state_;
};

// The seed of receipt number `index` of a run started with `runSeed`.
std::uint64_t ReceiptSeed(std::uint64_t runSeed, std::uint64_t index);

enum class TMethod { PrnCheck, PrnVozv, PrnP };
const char* MethodName(TMethod m);

// How a record of the sales table is damaged, when it is.
enum class TDamage { None, PriceNotANumber, FileCutShort, FieldMissing };

struct TDrawnSale {
  std::string NameDos;            // as written into the table (DOS code page)
  std::int64_t PriceCents = 0;
  std::int64_t QuantityMilli = 1000;  // thousandths
  int Section = 1;
  bool Deleted = false;
};

struct TDrawnLine {
  std::string TextDos;
  bool Deleted = false;
};

// The faults a receipt meets, one kind each; "none" for most receipts.
struct TDrawnFaults {
  std::string Kind = "none";
  std::vector<TEmulatedLine::TLineFault> Line;
  std::vector<TRegisterModel::TOutage> Outages;
  std::vector<TFault> Replies;
  int Busy = 0, Refused = 0;
  TDialogueFaults Dialogue;
  bool ModeNotInitial = false, ControlTape = false, JournalFull = false;
  // The register closes the receipt and the answer to the frame that closed it (the echo of the
  // transit carrying the close key, or the non-cash close's reply) is lost this many times in a
  // row, as `CloseAnswerLost` loses it.
  int CloseAnswersLost = 0;
  TFaultKind CloseAnswerLost = TFaultKind::NoReply;
  // The total key does nothing on a register whose close key needs the total shown.
  bool CloseNeedsTotal = false;
  // The 1C process dies: the line goes silent at the outage drawn with it, the call fails, and
  // the objects and their context are gone without Done; 1C is started again this long after
  // and the cashier tries the same tables again.
  bool ProcessDies = false;
  bool DiesAtClose = false;  // the register takes the close and hears nothing after it
  std::uint64_t RestartMs = 0;
  // Whether the outcome of a call may be unknown to the program after this fault (it can strike
  // after the close was asked for).
  bool MayHideOutcome = false;
};

// A receipt as 1C's fiscal driver hands it to the fiscal-register object: its lines with the
// host's numbers, the payments, and the ЕГАИС print-out's lines.
struct TFiscalLine {
  std::u16string Name;
  double Quantity = 1, Price = 0, Amount = 0;
  std::int32_t Section = 1;
  // What the line is in the receipt's terms: the price and quantity sold, and whether the
  // amount the host charged is price × quantity (otherwise one unit at the amount).
  TDrawnSale Sold;
};

struct TDrawnFiscal {
  std::vector<TFiscalLine> Lines;
  bool IsFiscal = true, IsReturn = false;
  double Cash = 0, Card1 = 0, Card2 = 0;
  // The ЕГАИС lines: none, sent between the last line and the close, or after the close.
  enum class TEgais { None, BeforeClose, AfterClose } Egais = TEgais::None;
  std::u16string Link, Kpp, Signature1, Signature2;
};

struct TDrawnReceipt {
  std::uint64_t Seed = 0;
  bool Fiscal = false;             // through the fiscal-register object (else the receipt-online one)
  TDrawnFiscal F;
  std::string Profile;             // the register's firmware profile
  TDialogueBehaviour Behaviour;    // where this register differs from the first one known
  bool SanctionBeforeClose = false;
  bool DiscountSetting = true;     // the register's "Разрешение скидки"
  std::int64_t DrawerCents = 0;
  int ReceiptNumber = 1, ShiftNumber = 1, JournalUsed = 0;

  TMethod Method = TMethod::PrnCheck;
  bool EmptyBody = false;          // PrnCheck of a sales table without records
  std::vector<TDrawnSale> Sales;
  std::vector<TDrawnLine> Header, Footer;
  TDamage Damage = TDamage::None;
  int Discount = 0;                // the Discount property
  int Credit = 0;
  enum class TCash { Number, Empty, Text } CashKind = TCash::Number;
  double Cash = 0;

  TDrawnFaults Faults;
};

// Whether the model's opening keys ("СБ,СБ") cancel a receipt left open on the register; where
// they do not, only a hand at the register clears it.
bool KeysCancelReceipt(const std::string& profile);

// Draws receipt `seed` completely; the same seed always gives the same receipt.
TDrawnReceipt DrawReceipt(std::uint64_t seed);
// Writes Check.dbf (unless the method is PrnP), CheckZG.dbf and CheckKN.dbf into `folder`.
void WriteTables(const TDrawnReceipt& r, const std::string& folder);
// Puts the drawn register state and faults on the register and the line.
void ApplyToRegister(const TDrawnReceipt& r, TRegisterModel& reg, TEmulatedLine& line);
// The register's behaviours where they are not the first register's ("" when they all are).
std::string BehaviourText(const TDialogueBehaviour& b);
// One line for a person: model, method, sales, faults.
std::string Describe(const TDrawnReceipt& r);
