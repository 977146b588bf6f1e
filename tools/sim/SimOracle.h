#pragma once
// What the receipt tables and the properties of a drawn receipt call for, worked out from the
// drawn values by the rules of the receipt (not by the program under test): the receipt the
// register must print, or the refusal the call must end with. And the time limits of each call.
#include "SimDraw.h"
#include "emulator/ReceiptDialogue.h"

#include <cstdint>
#include <string>
#include <vector>

struct TExpected {
  // Throws: the call ends through the exception wrapper, or with code 100 when the table's damage
  // shows already when it is opened.
  enum class TKind { Prints, Refused, Throws } Kind = TKind::Prints;
  std::int32_t Code = 0;  // of a refusal

  // The receipt as the register must take it.
  std::vector<TRegisterPurchase> Purchases;
  std::vector<std::string> Header, Footer;
  int DiscountPercent = 0;
  bool Return = false, NonCash = false;
  std::int64_t TotalCents = 0;
};

TExpected Expect(const TDrawnReceipt& r);

// What a fiscal receipt calls for: the receipts CloseCheck must print (two for a payment in cash
// and by card, one line each), or the line or the close the object must refuse.
struct TFiscalExpected {
  enum class TKind { Prints, LineRefused, CloseRefused, NonFiscal } Kind = TKind::Prints;
  int Line = 0;           // the line refused
  std::int32_t Code = 0;  // of a refusal (331 when the register is not ready for the receipt)
  std::vector<TExpected> Receipts;
  bool Egais = false;     // the ЕГАИС print-out follows the receipt
};

TFiscalExpected ExpectFiscal(const TDrawnReceipt& r);

// Empty when the printed receipt is the expected one; otherwise what differs.
std::string Difference(const TExpected& e, const TReceiptDialogue& printed);

// The longest a call may take by the time-outs, attempts and pauses the receipt engine and the
// driver work with, for a receipt of `sales` sales.
std::uint64_t TakePortLimitMs();
std::uint64_t PrintLimitMs(TMethod method, int sales);
// The fiscal object's calls: Open, OpenCheck, a call that does not talk to the register,
// CloseCheck of a receipt of `sales` lines (paid both ways or not), and the ЕГАИС print-out.
std::uint64_t FiscalOpenLimitMs();
std::uint64_t FiscalOpenCheckLimitMs();
std::uint64_t FiscalQuietLimitMs();
std::uint64_t FiscalCloseLimitMs(int sales, bool mixed);
std::uint64_t EgaisLimitMs();
