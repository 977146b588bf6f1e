#pragma once
// TCheck: the receipt prepared on the computer before it goes to the register: up to 300 sales,
// three header and three end lines, a discount or markup, the return and non-cash flags and the
// running total. It belongs to one TZTV100K (TCashRegister holds the pair and attaches it),
// reads that device's state (connection, discount mode, purchase limit, model) and hears when
// it is identified. Refusals set the device's LastErrorCode,
// write "ERROR (code) text" to the trace, raise OnError and leave the receipt unchanged.
//
//   TCashRegister driver(ctx);   // receipt/CashRegister.h
//   TCheck& r = *driver.Receipt;
//   r.ClearSales();
//   r.AddSale({A("МОЛОКО"), 459000, 10000, 2});  // 45.90 × 1 in department 2
//   r.ClearHeader(); r.AddHeaderLine(A("МАГАЗИН"));
//   r.SetDiscount(-10); r.NonCash = false; r.SetReturn(false);
//   if (!r.Execute(true)) { /* ctx.LastErrorCode says why */ }
#include "driver/SaleSlot.h"
#include "receipt/CloseRecord.h"
#include "driver/ZTV100KClass.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MaxSales = 300;

// Whether the model's opening keys ("СБ,СБ") cancel a receipt the register holds. The other
// models have no key sequence known to do so.
bool OpeningKeysCancel(std::uint8_t model);
constexpr int MaxReceiptLines = 3;
constexpr std::size_t ReceiptLineWidth = 18;

class TCheck final : public IReceiptListener {
 public:
  // Reads `device`'s state; hears its identification once its owner makes it the device's
  // ReceiptListener (TCashRegister does), and detaches itself when freed.
  explicit TCheck(TZTV100K& device);
  ~TCheck();
  TCheck(const TCheck&) = delete;
  TCheck& operator=(const TCheck&) = delete;

  // ---- Filling ----
  // No sales, total 0.
  void ClearSales();
  // Rounds price to 2 and quantity to 3 decimals and appends the sale. False with 7 (device not
  // connected), 16 (300 sales held), 14 (cost zero, negative, above the limits, or price or
  // quantity too large for the register's command) or 12 (department outside 1..8).
  bool AddSale(const TSaleSlot& slot);
  // The same for a host's floating-point price and quantity; a NaN, an infinity or a number
  // beyond the fixed-point range is refused with 14 (after the checks for 7 and 16).
  bool AddSale(const std::string& name, double price, double quantity, std::int32_t section);
  // Whether a receipt of their own would take `lines` as its sales, in turn: the checks of
  // AddSale, a refusal set and reported as there. This receipt is left as it is.
  bool WouldTake(const std::vector<TSaleSlot>& lines);
  // Sale 1..Count into `slot`; false with 11 for any other index.
  bool GetSale(int index, TSaleSlot& slot);
  void ClearHeader();
  // Appends a line blank-padded or cut to 18 characters; false with 22 when three are held.
  bool AddHeaderLine(const std::string& text);
  void ClearFooter();
  // As AddHeaderLine; false with 23 when three are held.
  bool AddFooterLine(const std::string& text);
  // -99..99, negative a discount. With the device's discount mode off: true, nothing stored.
  // False with 18 outside the range.
  bool SetDiscount(int percent);
  // 0..999 999 999.99; false with 13 otherwise (NaN and infinities included).
  bool SetCash(double amount);
  // Marks the receipt a return receipt (or not); the sign of a non-zero total follows.
  void SetReturn(bool flag);
  // Total of the sales' amounts and their discounts, each rounded half up to hundredths.
  void RecalcTotal();

  // ---- Printing ----
  // Passes the receipt to the register and prints it, running it again (three runs at most)
  // when the register cancels it with code 10 and the model's opening keys can empty the
  // register's receipt for the next run. Never passes purchases while the register holds some. False with the device's LastErrorCode: 2 (link
  // or dialogue failure), 6, 8, 10, 19 or 37. Emptied (sales, cash, discount) after a complete
  // print; kept as it was after a failure.
  bool Execute(bool checkState);

  // ---- Reading ----
  int Count() const { return static_cast<int>(sales_.size()); }
  double Total() const { return total_; }
  int DiscountPercent() const { return discountPercent_; }
  double Cash() const { return cash_; }
  bool IsReturn() const { return isReturn_; }
  int HeaderCount() const { return headerCount_; }
  int FooterCount() const { return footerCount_; }
  // Line 1..3, exactly 18 characters while held; "" for a number outside 1..3 or not held.
  const std::string& Header(int n) const;
  const std::string& Footer(int n) const;

  // Close the receipt as a non-cash receipt; set directly by the callers.
  bool NonCash = false;

  // The register was identified again: recomputes the total of a receipt that holds sales.
  void OnIdentified() override;

  // ---- A close whose outcome went unseen ----
  // Before the close goes to the register, what the register's counters say and the receipt are
  // recorded in the data folder (CloseRecord.h), per register; the record is removed once the
  // outcome is known. A record left behind (the line died, the answer was lost, the host process
  // died) is resolved by the next print on that register, in this object or any other.
  enum class TEarlierClose {
    None,           // no close is pending
    Printed,        // the register printed it, and the receipt held now is the same (the retry)
    PrintedOther,   // the register printed it, while the receipt held now is another one
    PrintedLongAgo, // the register printed it, the receipt held now is the same, but the record is
                    // older than the retry window: the same tables are a new sale
    NotPrinted,     // the register did not count it
    Unknown,        // the register could not be asked: code 2, reported; the record stays
  };
  // Resolves the record of the register (reading its serial number first), lets a closed receipt
  // that waits for its sanction go onto the paper, and traces the decision. The record is removed
  // unless the answer is Unknown.
  TEarlierClose CheckEarlierClose();
  // Empties the receipt for the next one, as after a complete print: no sales, cash 0, discount 0.
  void EmptyAfterPrint();
  // For a receipt the register has closed: gives it the work sanction to go on, waits for the end
  // of its printing and switches the online mode off; code 0 whatever happens, the receipt being
  // the register's now. False when the register stopped answering on the way.
  bool LetClosedReceiptPrint();
  // ---- A receipt printed in parts ----
  // A payment printed as two receipts (cash, then card) records the part printed, per register,
  // until the other part is printed, so that no object or new process prints that part again
  // for the same payment within the retry window. `key` names the whole payment.
  bool SavePartPrinted(const std::string& key);
  bool PartPrintedBefore(const std::string& key);
  void DropPartPrinted();
  // The receipt held now as text: its lines, sales, discount and flags.
  std::string Description() const;

  // How long a record of an unseen close stands for the cashier's retry of the same receipt: the
  // setting "ReceiptRetryMinutes" (default 10).
  std::int64_t RetryWindowMs() const;

 private:
  bool Refuse(std::int32_t code);
  // The checks of a sale that would stand at `position` (1-based) of the receipt, and the sale
  // rounded as the register takes it; code 0 when it passes.
  bool Admit(const TSaleSlot& slot, int position, TSaleSlot& rounded);
  bool CostRefused(std::int64_t hundredths, std::int64_t thousandths) const;
  bool PassPurchases(bool checkState);
  bool PassSale(int index);
  // What the register shows of a receipt begun: its state and its mode byte.
  struct TShown {
    bool Known = false;
    std::uint8_t State = 0, Mode = 0;
    bool operator==(const TShown& o) const { return Known == o.Known && State == o.State && Mode == o.Mode; }
  };
  TShown Shown();
  // Whether the amount the register shows for a purchase it took is the sale's as sent.
  bool TakenAsSent(int index, const TKKMStatus& taken) const;
  bool CheckReadyForReceipt();
  // True when the register holds no purchases of an earlier receipt: its mode (unless already
  // read by the readiness check) and, on the firmware that keeps one, its purchase buffer's
  // count. Otherwise false with code 6 (or 2 when a read fails), reported, online mode off.
  bool RegisterHoldsNoReceipt(bool modeChecked);
  bool PrintAndVerify();
  bool ComparePurchaseBuffer();
  bool CancelReceipt();
  bool WaitForClose();
  bool WaitForPrintingEnd(std::uint32_t firstProbeMs);
  bool Abandon();
  void Progress(int value);
  // The receipt held now, as a record compares it (no counters, no time).
  TCloseRecord AsRecord() const;
  // Reads the register's receipt counter and records it, with the receipt, before the close.
  bool RecordBeforeClose();
  // The register's serial number, read once per identification; false with code 2 when unread.
  bool KnowSerial();
  std::string RecordPath() const;
  // Takes the register's record from the data folder (it overrides what this object holds).
  bool LoadRecordOfRegister();
  void DropRecord();
  // Whether the register counted the recorded receipt: its counter moved by exactly one and, when
  // other receipts may have been counted since (`byJournal`), its journal's last slot of the
  // receipt is the receipt's last sale.
  enum class TCounted { One, None, Unknown };
  TCounted CountedSinceRecord(bool byJournal);
  // Lets a receipt the register closed, or holds closed waiting for its sanction, go onto the paper.
  // False when the register's state could not be read.
  bool FinishClosedReceiptIfAny();
  // After a close whose outcome is not certain (its command failed or was refused, or the register
  // never reported it): the counter tells. True when it printed; otherwise false with `code`
  // (or 2 when the register cannot be read, the record then kept).
  bool ResolveUnsureClose(std::int32_t code);
  // After the register reported the close: true only when the counter moved by exactly one.
  bool ConfirmCounted();
  // At the start of a run: a register left waiting for a work sanction is given it.
  bool ReleaseSanctionWait();
  // Before the first purchase: the status must show no receipt open; where the model's opening
  // keys cancel a receipt they are pressed once more. Otherwise code 6, reported, online mode off.
  bool StatusShowsNoReceipt();

  TZTV100K& device_;
  std::vector<TSaleSlot> sales_;
  double total_ = 0;
  int discountPercent_ = 0;
  double cash_ = 0;
  bool isReturn_ = false;
  std::array<std::string, MaxReceiptLines> header_{}, footer_{};
  int headerCount_ = 0, footerCount_ = 0;

  // The first free journal slot the readiness check found (0: not found).
  std::int32_t freeSlotSeen_ = 0;
  TCloseRecord pending_;
  bool hasPending_ = false;
  bool pendingSaved_ = false;  // the record is in the data folder, not only here
  std::int64_t serial_ = -1;   // -1: not read since the register was identified
};
