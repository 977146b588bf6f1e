#pragma once
// One device opened by the host's Open, named by its identifier in every later call.
#include <cstdint>
#include <string>

// A receipt paid partly in cash and partly by card prints as two receipts of one line each. The
// amounts are fixed when the first attempt begins, so that a repeated close after a failure
// prints only the part still missing, with the same amounts.
struct TMixedPayment {
  bool Planned = false;
  std::int64_t CashCents = 0;     // 0: the card covers the receipt, only the non-cash part prints
  std::int64_t NonCashCents = 0;
  std::int32_t Section = 1;
  bool CashPrinted = false;
  // The whole payment (the host's lines and both amounts), for the record of its printed part.
  std::string Key;
};

struct TVovedItem {
  std::string DeviceId;        // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  std::int32_t Port = 0;       // n of COMn
  std::int32_t Speed = 0;      // stored only
  std::int32_t SerialNumber = 0;
  std::string UserPassword;    // stored only; never traced nor shown
  std::string AdminPassword;   // stored only; never traced nor shown
  bool IsReturn = false;
  bool IsFiscal = false;
  std::uint8_t State = 0;      // 3 while opened
  std::string Reserved1, Reserved2;
  std::int32_t Reserved3 = 0;
  std::string Signature;       // hexadecimal digits for the ЕГАИС print-out (Windows-1251)
  std::string QrLink;          // the link of its QR code
  std::string Kpp;             // printed in its heading
  bool QrPending = false;      // the print-out follows when the signature is complete

  // What CloseCheck has printed of the receipt begun by OpenCheck: a repeated close prints no
  // part twice and never an empty receipt in place of a printed one.
  bool ReceiptPrinted = false;
  TMixedPayment Mixed;
};

// The state every receipt method requires.
constexpr std::uint8_t kDeviceOpened = 3;
