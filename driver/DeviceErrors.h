#pragma once
// The device error codes 0..38 with their fixed Russian messages, which the add-in objects copy
// into their own error state and 1C:Enterprise finally shows the user.
#include <cstdint>
#include <string>

struct TContext;

namespace err {
constexpr std::int32_t Ok = 0;
constexpr std::int32_t PortInit = 1;
constexpr std::int32_t Interface = 2;
constexpr std::int32_t UnsupportedFirmware = 3;
constexpr std::int32_t NotInitialCashMode = 6;
constexpr std::int32_t NotConnected = 7;
constexpr std::int32_t ControlTape = 8;
constexpr std::int32_t NotReady = 10;
constexpr std::int32_t NoSuchPurchase = 11;
constexpr std::int32_t BadSection = 12;
constexpr std::int32_t BadCash = 13;
constexpr std::int32_t BadCost = 14;
constexpr std::int32_t PurchasesFull = 16;
constexpr std::int32_t BadDiscount = 18;
constexpr std::int32_t NotEnoughCash = 19;
constexpr std::int32_t HeaderFull = 22;
constexpr std::int32_t FooterFull = 23;
constexpr std::int32_t NoNetworkMode = 26;
constexpr std::int32_t BadKey = 34;
constexpr std::int32_t NoSectionsMode = 35;
constexpr std::int32_t ReceiptNotPrinted = 37;
constexpr std::int32_t QRCode = 38;
constexpr std::int32_t Count = 39;
}  // namespace err

// The message of a code, in Windows-1251; codes outside 0..38 (which nothing sets) give "".
const std::string& ErrorMessage(std::int32_t code);

// The message of the context's current LastErrorCode.
const std::string& ErrorText(const TContext& ctx);

// Writes the report line "ERROR (%d) %s" with the current code and its message to the trace.
void ReportError(TContext& ctx);
