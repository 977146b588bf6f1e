#pragma once
// What an add-in object does with its register, whichever object it is: connect on a port to a
// receipt-online model, go online, add a sale from the host's values, run the receipt once
// (after asking the register whether it printed a receipt whose answer was lost), read the
// counters, and ask whether the register would take a list of lines. The objects keep their own
// error codes, texts and method tables; what they tell the host of a failure starts from
// FailureCode.
//
//   TReceiptSession session(ctx);
//   if (session.Connect(1) != TReceiptSession::TConnect::Connected) { ... }
//   session.AddSale(A("МОЛОКО"), 45.90, 1, 2, TReceiptSession::TSaleTrace::Traced);
//   switch (session.RunOnce()) { ... }
#include "receipt/CashRegister.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TContext;
struct TDriverContext;

// The code a failed step leaves for the host: the context's LastErrorCode, set to 2 (the link)
// where the driver left 0, so that a failure never reads as "Операция успешно завершена.".
std::int32_t FailureCode(TContext& ctx);

class TReceiptSession {
 public:
  explicit TReceiptSession(TDriverContext& ctx);
  ~TReceiptSession();
  TReceiptSession(const TReceiptSession&) = delete;
  TReceiptSession& operator=(const TReceiptSession&) = delete;

  // The register (the driver and the receipt held for it).
  TCashRegister& Register() { return *register_; }
  TCheck& Receipt() { return *register_->Receipt; }

  // ---- The connection ----
  enum class TConnect {
    Connected,        // the port is open on a receipt-online model
    NotOpened,        // the driver's code (1, 2, 3, 26 or 35) is in the context, reported
    NotReceiptOnline  // identified, but not one of the models 1 to 6: the port is closed again
  };
  // Writes "Начало установки связи с ККМ", closes the library's port and opens COM`port`.
  TConnect Connect(std::int32_t port);
  // Online mode (asked up to three times), then the register unlocked (a failed unlock is
  // reported and passed over). False with code 2, reported, when the register never takes the
  // online mode; the port is left as it is.
  bool GoOnline();

  // ---- The receipt ----
  enum class TSaleTrace { Traced, Silent };
  // A sale of the host's price and quantity, converted once to the receipt's fixed point; with
  // Traced, the line "name section  quantity x price" (the values as converted) goes first. A
  // value beyond the fixed point goes in as it is, and the receipt refuses it. False with the
  // receipt's code.
  bool AddSale(const std::string& name, double price, double quantity, std::int32_t section, TSaleTrace trace);
  // Whether the register would take `lines` as the purchases of a receipt of their own; the
  // receipt held is left alone. False with the code of the first line refused, reported.
  bool WouldTake(const std::vector<TSaleSlot>& lines);

  enum class TRun {
    AlreadyPrinted,  // a call whose answer was lost printed this very receipt: emptied, not sent
    Printed,         // the register counted it now
    Failed           // not printed, or not known to be: FailureCode's code in the context
  };
  // Runs the receipt held once. First the register says whether the receipt of an earlier
  // call that lost its answer was printed (TCheck::CheckEarlierClose); the same receipt printed
  // within the retry window is not printed again.
  TRun RunOnce();

  // ---- The counters, each read tried three times (reported; outputs untouched on failure) ----
  bool ReadShiftNumber(std::int32_t& number);
  bool ReadReceiptNumber(std::int32_t& number);
  // The shift number, then the receipt number; each is set to 0 just before its read, and the
  // receipt number is not read (nor touched) when the shift number cannot be.
  bool ReadCounters(std::int32_t& shift, std::int32_t& number);

 private:
  TDriverContext& ctx_;
  const std::unique_ptr<TCashRegister> register_;
};
