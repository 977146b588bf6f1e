#pragma once
// The fiscal-register object's error codes and their texts. Codes below 301 are the driver's
// (with its texts); the object's own run from 301 to 331, in one table for the whole library.
#include <array>
#include <cstdint>
#include <string>

namespace fiscal {

namespace code {
constexpr std::int32_t Ok = 0;
constexpr std::int32_t PortInit = 1;
constexpr std::int32_t Interface = 2;
constexpr std::int32_t UnsupportedFirmware = 3;
constexpr std::int32_t QrPrint = 38;  // the register did not come back after the QR code
constexpr std::int32_t QrBuild = 99;  // the link fits no QR code the register prints
constexpr std::int32_t First = 301;
constexpr std::int32_t TooFewParams = 304;
constexpr std::int32_t PortParam = 305;
constexpr std::int32_t SpeedParam = 306;
constexpr std::int32_t TimeoutParam = 309;
constexpr std::int32_t UserPasswordParam = 310;
constexpr std::int32_t AdminPasswordParam = 311;
constexpr std::int32_t DeviceTestFailed = 312;
constexpr std::int32_t ConnectFailed = 313;
constexpr std::int32_t BadDeviceId = 314;
constexpr std::int32_t NoNonCashReturn = 319;
constexpr std::int32_t NotSupported = 327;
constexpr std::int32_t ModelParam = 328;
constexpr std::int32_t CallFailed = 330;  // a parameter the method could not read: the text says which
constexpr std::int32_t ReceiptFailed = 331;
constexpr std::int32_t Last = 331;
}  // namespace code

// The texts of 301 to 331 (Windows-1251). The library keeps one table, shared by its objects:
// the entry of 331 carries the driver's text of the latest receipt that could not be printed.
class TFiscalErrorTable {
 public:
  TFiscalErrorTable();
  // The text of a code from 301 to 331; "" for any other code.
  const std::string& Text(std::int32_t code) const;
  void SetReceiptFailureText(const std::string& text) { texts_[code::ReceiptFailed - code::First] = text; }

 private:
  std::array<std::string, code::Last - code::First + 1> texts_;
};

}  // namespace fiscal
