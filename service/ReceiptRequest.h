#pragma once
// The body of POST /v1/receipts, read strictly: every field known, every number a plain decimal
// with no more places than the register keeps, every text UTF-8 that Windows-1251 can hold and
// free of control characters. What the receipt engine itself refuses (a department outside 1..8,
// a cost beyond the register's limit, a discount outside -99..99) is left to it, so that the
// client hears the same codes and texts as the receipt-online object gives.
//
//   svc::TReceiptRequest r;
//   std::string why;
//   if (!svc::ParseReceiptRequest(body, r, why)) { /* 400 with `why` */ }
//   svc::CanonicalRequest(r);   // the same text for every body that means the same receipt
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

enum class TKind { Sale, Return, Empty };

struct TLine {
  std::string Name;              // UTF-8 as received
  std::int64_t Price = 0;        // hundredths of a rouble
  std::int64_t Quantity = 0;     // thousandths
  std::int64_t Department = 0;
};

struct TReceiptRequest {
  TKind Kind = TKind::Sale;
  bool Card = false;
  std::int64_t Cash = 0;         // hundredths; 0 when not given
  std::int64_t Discount = 0;     // percent, a discount positive (as the object's Discount)
  std::vector<std::string> Header, Footer;  // UTF-8
  std::vector<TLine> Lines;
};

// Limits of what is read at all; the body's size is bounded by the server before this.
constexpr std::size_t MaxTextBytes = 256;   // a name, a header or footer line
constexpr std::size_t MaxPrintLines = 3;    // header lines, footer lines
constexpr std::size_t MaxNesting = 3;       // the body, its arrays, a line

// False with a short English reason naming the field ("lines[2].price: ...").
bool ParseReceiptRequest(std::string_view body, TReceiptRequest& request, std::string& why);

// The request as one JSON text with its fields in a fixed order and its numbers written plainly:
// two bodies give the same text exactly when they ask for the same receipt. It parses back.
std::string CanonicalRequest(const TReceiptRequest& request);

// A number of hundredths (or thousandths, `places` 3) as a plain decimal: 1234 -> "12.34".
std::string FormatFixed(std::int64_t value, int places);

// An Idempotency-Key: 1..128 visible ASCII characters.
bool ValidKey(std::string_view key);

}  // namespace svc
