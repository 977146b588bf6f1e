#pragma once
// The register's side of the receipt-online dialogue: the receipt it builds from the computer's
// answers and key presses, the purchase buffer of the firmware that keeps one, and the
// misbehaviour it shows on request at each step.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TRegisterModel;

// One purchase as the register took it off the line.
struct TRegisterPurchase {
  std::string Name;               // the 18 bytes received
  std::int64_t PriceCents = 0;
  std::int64_t QuantityDigits = 1;
  std::uint8_t Decimals = 0;      // 0: a purchase of quantity 1 (no quantity on the line)
  int Section = 1;                // 1..8
  std::int64_t CostCents() const;
};

// Faults of the dialogue; each count is used up one occasion at a time.
struct TDialogueFaults {
  int NoRequestAfterPLU = 0;    // PLU codes taken without asking for their data (no state 2)
  int PLUsBeforeNoRequest = 0;  // PLU codes answered as usual before those
  int PurchasesNotTaken = 0;    // purchase answers echoed but not taken (no state 7)
  int ClosesNotReported = 0;    // closes taken but never reported (no state 1)
  int BufferLosesPurchase = 0;  // receipts whose purchase buffer misses their first purchase
  int BufferWrongPrice = 0;     // receipts whose first buffer record is one hundredth off
  int CreditClosesRefused = 0;  // non-cash closes answered with status 0
  bool SilentAfterClose = false;  // once it prints, it does not answer its address for
  std::uint64_t SilentAfterCloseMs = 0;  // this long (0: never again), as a line cut off at the close
  // Key presses acknowledged and ignored, by key code (0..31): the register echoes the transit
  // that carries the key and does nothing with it.
  std::array<int, 32> KeysIgnored{};
};

// Where registers of the family are known, or may be expected, to differ. The defaults are the
// register the driver was first written against; every other value is one a register could
// plausibly show, and the driver must be right with each.
struct TDialogueBehaviour {
  // The mode byte leaves the initial state of "Касса" while a receipt is begun.
  bool ModeFollowsReceipt = true;
  // The status shows a receipt begun: state 6 once a purchase is taken and sanctioned (or the
  // return key pressed), 5 while its total is shown. Otherwise it shows the idle state.
  bool StatusShowsReceipt = true;
  // The state shown with no receipt: 0, or 1 as a register that goes on reporting its last
  // receipt closed.
  std::uint8_t IdleState = 0;
  // A non-cash close with no receipt being built (none begun, or the one closed already) is
  // refused with status 0: a close frame sent again because its first answer was lost is refused.
  bool RefusesCloseWithoutReceipt = true;
  // The close key does nothing on a receipt whose total is not shown.
  bool CloseNeedsTotal = false;
  // While it waits for a work sanction (a purchase taken, a closed receipt) the register takes no
  // PLU code, so no key can be pressed either.
  bool SanctionBlocksKeys = true;
};

struct TReceiptDialogue {
  // ---- The receipt being built ----
  std::vector<TRegisterPurchase> Purchases;
  std::vector<std::string> Header, Footer;  // as received, trailing blanks removed
  int DiscountPercent = 0;                  // negative a discount, positive a markup
  bool Return = false;
  bool Totalled = false;
  bool Closed = false;
  bool NonCash = false;
  std::string Digits;  // digit keys pressed since the last reset
  // A receipt is begun from its first purchase, the return key or the total key until it is
  // printed or reset; meanwhile the register's mode byte leaves the initial state of "Касса".
  bool InProgress() const { return !Purchases.empty() || Return || Totalled || Closed; }
  static constexpr std::uint8_t ModeInReceipt = 6;

  // ---- The purchase buffer (firmware 0x1001 only) ----
  // Its records lie in external RAM from 0x4282 up to the register's mode byte (0x47E5), which
  // they must not cover, as they must not cover the settings and counters above it: 45 fit.
  static constexpr std::size_t BufferCapacity = (0x47E5 - 0x4282) / 30;
  bool HasBuffer = false;
  bool BufferInUse = false;  // reads of its addresses see it from the first purchase on
  std::vector<std::array<std::uint8_t, 30>> Buffer;

  // ---- Printing ----
  std::uint32_t PrintBaseMs = 1500;  // the register does not answer while it prints
  std::uint32_t PrintLineMs = 120;
  int ReceiptsPrinted = 0;
  int ReceiptsCancelled = 0;
  // A register of this kind asks for the work sanction (state 20) once it has taken the close,
  // prints at that sanction and reports the receipt closed afterwards, answering as it prints.
  bool SanctionBeforeClose = false;
  // Told of every receipt as the register closes it. A closed receipt is the register's for good:
  // it is counted and in the journal from then on, and goes onto the paper at the work sanction
  // that follows, or as soon as the register comes back from a restart or is reset.
  std::function<void(const TReceiptDialogue&)> OnClose;

  TDialogueFaults Faults;
  TDialogueBehaviour Behaviour;
  // What the computer did that the register would not have taken as meant (empty in a sound run).
  std::vector<std::string> Violations;

  // Per-receipt faults decided at its first purchase.
  bool LoseFirst = false, WrongFirst = false;

  // Forgets the receipt being built (its lines, purchases, flags and buffer).
  void Reset();
};

// The cashier presses the register's own reset key: a receipt being built is cancelled, a closed
// one printed.
void CancelAtKeyboard(TRegisterModel& model);
// Prints a receipt that is closed but waits for its sanction; nothing when there is none.
void FinishClosedReceipt(TRegisterModel& model);

// Installs the handlers of the dialogue's commands (PLU code, purchase answers, transits, discount,
// header and end lines, non-cash close, work sanction) and the purchase buffer's reads.
void InstallReceiptHandlers(TRegisterModel& model);
