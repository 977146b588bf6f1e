// The print-out between receipts: command 0xA1 with its five sub-commands, and the QR bitmap.
#include "driver/DriverContext.h"
#include "ZTV100KClass.h"

#include "context/Context.h"
#include "context/Trace.h"
#include "platform/CodePage.h"
#include "qr/PrintBitmap.h"
#include "qr/QrEncoder.h"

#include <algorithm>

namespace {

// Sub-command codes of the Print command; each goes as the first payload byte.
constexpr std::uint8_t kPrintEnd = 1;
constexpr std::uint8_t kPrintTextLine = 2;
constexpr std::uint8_t kPrintText = 3;
constexpr std::uint8_t kPrintQRCode = 4;
constexpr std::uint8_t kPrintHexBlock = 5;

constexpr std::size_t kMaxTextBytes = 200;
// 128 hex digits pack into 64 bytes.
constexpr std::size_t kHexDigits = 128;

// One length byte, then at most 200 text bytes; longer text is cut. "hello" becomes 05 followed by
// its five bytes.
std::vector<std::uint8_t> TextPayload(const std::string& text) {
  const std::size_t n = text.size() < kMaxTextBytes ? text.size() : kMaxTextBytes;
  std::vector<std::uint8_t> data(1 + n);
  data[0] = static_cast<std::uint8_t>(n);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), data.begin() + 1);
  return data;
}

// Returns -1 for any character that is not a hex digit, which PrintHexBlock checks before packing.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// The result tells whether the exchange succeeded; accepted holds whether the register agreed,
// which needs 1 as the first reply byte. An empty reply returns true with accepted false, and on a
// failed exchange accepted is left untouched.
bool TZTV100K::PrintCommand(std::uint8_t subCommand, const std::vector<std::uint8_t>& data, bool& accepted) {
  std::vector<std::uint8_t> payload(1 + data.size());
  payload[0] = subCommand;
  std::copy(data.begin(), data.end(), payload.begin() + 1);
  std::vector<std::uint8_t> reply;
  if (!Exchange(Command(cmd::Print), payload, &reply)) return false;
  accepted = !reply.empty() && reply[0] == 1;
  return true;
}

bool TZTV100K::PrintEnd(std::uint8_t mode, bool& accepted) { return PrintCommand(kPrintEnd, {mode}, accepted); }

bool TZTV100K::PrintTextLine(const std::string& text, bool& accepted) {
  return PrintCommand(kPrintTextLine, TextPayload(text), accepted);
}

bool TZTV100K::PrintText(const std::string& text, bool& accepted) {
  WriteTrace(ctx_, text);
  return PrintCommand(kPrintText, TextPayload(text), accepted);
}

bool TZTV100K::PrintQRCode(std::uint8_t modules, const std::vector<std::uint8_t>& bitmap, bool& accepted) {
  // The frame's length byte must hold the module count, the bitmap and two command bytes.
  if (bitmap.size() > 250) return false;
  std::vector<std::uint8_t> data(1 + bitmap.size());
  data[0] = modules;
  std::copy(bitmap.begin(), bitmap.end(), data.begin() + 1);
  return PrintCommand(kPrintQRCode, data, accepted);
}

// At most the first 128 characters are used, and all of them must be hex digits. They are
// left-padded with '0' to 128 and packed in pairs after a leading 0x40, so "ABC" ends the 65 data
// bytes with 0A BC.
bool TZTV100K::PrintHexBlock(const std::string& hex, bool& accepted) {
  std::string digits = hex.substr(0, kHexDigits);
  for (char c : digits) {
    if (HexValue(c) < 0) {
      // The block is a signature: a guessed byte would print a wrong one on the customer's slip.
      WriteTrace(ctx_, A("ERROR PrintHexBlock: недопустимый символ в шестнадцатеричном тексте"));
      return false;
    }
  }
  digits.insert(0, kHexDigits - digits.size(), '0');
  std::vector<std::uint8_t> data{0x40};
  for (std::size_t i = 0; i < kHexDigits; i += 2)
    data.push_back(static_cast<std::uint8_t>(HexValue(digits[i]) << 4 | HexValue(digits[i + 1])));
  return PrintCommand(kPrintHexBlock, data, accepted);
}

// All outputs are cleared first, so any failure leaves modules at 0 and the bitmap empty, with the
// reason in errorText; modules is the side of the symbol's matrix.
bool TZTV100K::BuildQR(const std::string& text, std::uint8_t& modules, std::string& errorText,
                       std::vector<std::uint8_t>& bitmap) {
  errorText.clear();
  modules = 0;
  bitmap.clear();
  qr::Symbol symbol;
  if (!qr::EncodeText(text, symbol, errorText)) return false;
  if (!qr::FitsPrinter(symbol.matrix.size)) {
    errorText = A("Получен QR-код недопустимого размера (кол-во модулей > 41)");
    return false;
  }
  bitmap = qr::PackPrintBitmap(symbol.matrix);
  modules = static_cast<std::uint8_t>(symbol.matrix.size);
  return true;
}
