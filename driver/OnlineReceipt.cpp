// The commands of the receipt-online dialogue: the PLU code, the purchase answers, the
// transits, the discount, the header and end lines and the non-cash close.
#include "ZTV100KClass.h"

#include "Deadline.h"
#include "DeviceErrors.h"
#include "Frame.h"
#include "Identification.h"
#include "SaleFields.h"
#include "driver/DriverContext.h"
#include "context/Trace.h"
#include "driver/SaleSlot.h"
#include "platform/Hex.h"

namespace {

// PLU codes always travel as exactly this many characters.
constexpr std::size_t kPLUCodeWidth = 12;
// Each header or end line is sent as this width plus one trailing blank (TextLineField), for
// models that are not MK.
constexpr std::size_t kPlainLineWidth = 18;
constexpr std::size_t kMKLineWidth = 24;
// The first status byte with this value means the register refused the close.
constexpr std::uint8_t kCloseRefused = 0;
// After an MK non-cash close, this state is answered with SanctionOfWork.
constexpr std::uint8_t kWaitsForSanction = 8;
constexpr std::uint32_t kStatusAfterCloseMs = 500;
constexpr std::uint32_t kStatusAgainMs = 250;


}  // namespace

// Longer codes keep their first 12 characters and shorter ones are left-padded with '0', so "123"
// goes as "000000000123".
bool TZTV100K::ReturnPLU(const std::string& code) {
  std::string text = code.substr(0, kPLUCodeWidth);
  text.insert(0, kPLUCodeWidth - text.size(), '0');
  if (Exchange(Command(cmd::ReturnPLU), std::vector<std::uint8_t>(text.begin(), text.end()))) return true;
  TraceCallFailure(Command(cmd::ReturnPLU).Name);
  return false;
}

// Payload: the name field, the price rounded to whole hundredths (12350 becomes 124) in 4
// big-endian bytes (5 for MK), then the section. MK sends Section-1 as a binary byte; other models
// send only the first ASCII digit of the section, so section 12 goes as '1'. With a quantity, its
// digits follow in the same width, then the decimals byte (15000 becomes 150 with 2).
bool TZTV100K::PurchaseAnswer(cmd::Id id, const TSaleSlot& slot, bool mk, bool withQuantity) {
  const TCommandSpec& command = Command(id);
  std::vector<std::uint8_t> payload = SaleNameField(slot.Name);
  AppendBigEndian(payload, PriceDigits(slot.Price), mk ? 5 : 4);
  if (mk)
    payload.push_back(static_cast<std::uint8_t>(slot.Section - 1));
  else
    payload.push_back(static_cast<std::uint8_t>(std::to_string(slot.Section)[0]));
  if (withQuantity) {
    const TQuantityDigits q = QuantityDigits(slot.Quantity);
    AppendBigEndian(payload, q.Digits, mk ? 5 : 4);
    payload.push_back(q.Decimals);
  }
  // The traced frame is built only for the trace; Exchange receives the bare payload.
  WriteTrace(ctx_, std::string(command.Name) + ":" + HexBytes(BuildFrame(command.Code, payload), " ", true));
  if (Exchange(command, payload)) return true;
  TraceCallFailure(command.Name);
  return false;
}

// MK models are sent to the MK command, which has wider price and quantity fields.
bool TZTV100K::AnswerOnPLU(const TSaleSlot& slot) {
  if (IsMKModel(ModelCode)) return AnswerOnPLUMK(slot);
  return PurchaseAnswer(cmd::AnswerOnPLU, slot, false, false);
}

bool TZTV100K::AnswerOnPLUQTY(const TSaleSlot& slot) {
  if (IsMKModel(ModelCode)) return AnswerOnPLUQTYMK(slot);
  return PurchaseAnswer(cmd::AnswerOnPLUQTY, slot, false, true);
}

bool TZTV100K::AnswerOnPLUMK(const TSaleSlot& slot) { return PurchaseAnswer(cmd::AnswerOnPLUMK, slot, true, false); }

bool TZTV100K::AnswerOnPLUQTYMK(const TSaleSlot& slot) {
  return PurchaseAnswer(cmd::AnswerOnPLUQTYMK, slot, true, true);
}

bool TZTV100K::TransitPLU() {
  if (Exchange(Command(cmd::TransitPLU), {})) return true;
  TraceCallFailure(Command(cmd::TransitPLU).Name);
  return false;
}

bool TZTV100K::TransitPLUWithKey(std::uint8_t key) {
  if (Exchange(Command(cmd::TransitPLUWithKey), {key})) return true;
  TraceCallFailure(Command(cmd::TransitPLUWithKey).Name);
  return false;
}

bool TZTV100K::TransitPLUWithKeyPair(std::uint8_t key1, std::uint8_t key2) {
  return Exchange(Command(cmd::TransitPLUWithKeyPair), {key1, key2});
}

// Only the last two decimal digits of percent are packed as BCD, so 25 and 125 both go as 0x25.
// The leading byte is 0 for a discount and 1 otherwise. Reply is written only when an answer byte
// came.
bool TZTV100K::SendDiscount(std::uint8_t percent, bool isDiscount, std::uint8_t& reply) {
  const std::uint8_t bcd = static_cast<std::uint8_t>((percent / 10 % 10) << 4 | percent % 10);
  std::vector<std::uint8_t> answer;
  if (Exchange(Command(cmd::SendDiscount), {static_cast<std::uint8_t>(isDiscount ? 0 : 1), bcd}, &answer) &&
      !answer.empty()) {
    reply = answer[0];
    return true;
  }
  TraceCallFailure(Command(cmd::SendDiscount).Name);
  return false;
}

bool TZTV100K::TitleBottom(cmd::Id id, std::size_t width, int headerCount, int footerCount,
                           const std::string* const lines[6]) {
  const TCommandSpec& command = Command(id);
  // More lines than the register keeps would not even fit the frame's length byte.
  if (headerCount < 0 || headerCount > 3 || footerCount < 0 || footerCount > 3) {
    TraceCallFailure(command.Name);
    return false;
  }
  std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(headerCount), static_cast<std::uint8_t>(footerCount)};
  for (int i = 0; i < headerCount; ++i) {
    const auto field = TextLineField(*lines[i], width);
    payload.insert(payload.end(), field.begin(), field.end());
  }
  for (int i = 0; i < footerCount; ++i) {
    const auto field = TextLineField(*lines[3 + i], width);
    payload.insert(payload.end(), field.begin(), field.end());
  }
  if (Exchange(command, payload)) return true;
  TraceCallFailure(command.Name);
  return false;
}

bool TZTV100K::SendTitleBottom(int headerCount, int footerCount, const std::string& h1, const std::string& h2,
                               const std::string& h3, const std::string& f1, const std::string& f2,
                               const std::string& f3) {
  if (IsMKModel(ModelCode)) return SendTitleBottomMK(headerCount, footerCount, h1, h2, h3, f1, f2, f3);
  const std::string* const lines[6] = {&h1, &h2, &h3, &f1, &f2, &f3};
  return TitleBottom(cmd::SendTitleBottom, kPlainLineWidth, headerCount, footerCount, lines);
}

bool TZTV100K::SendTitleBottomMK(int headerCount, int footerCount, const std::string& h1, const std::string& h2,
                                 const std::string& h3, const std::string& f1, const std::string& f2,
                                 const std::string& f3) {
  const std::string* const lines[6] = {&h1, &h2, &h3, &f1, &f2, &f3};
  return TitleBottom(cmd::SendTitleBottomMK, kMKLineWidth, headerCount, footerCount, lines);
}

// A refusal sets NotReady without ReportError, but a failed or empty exchange sets Interface and
// reports it, so the caller can tell a busy register from a broken link.
bool TZTV100K::CloseCredit(cmd::Id id, const std::vector<std::uint8_t>& payload) {
  const TCommandSpec& command = Command(id);
  std::vector<std::uint8_t> status;
  // The exchange ends at the first well-formed answer, a refusal included.
  if (Exchange(command, payload, &status) && !status.empty()) {
    if (status[0] != kCloseRefused) return true;
    ctx_.LastErrorCode = err::NotReady;
    TraceCallFailure(command.Name);
    return false;
  }
  ctx_.LastErrorCode = err::Interface;
  ReportError();
  TraceCallFailure(command.Name);
  return false;
}

bool TZTV100K::CloseCreditCheck() {
  if (IsMKModel(ModelCode)) return CloseCreditCheckMK();
  return CloseCredit(cmd::CloseCreditCheck, {});
}

bool TZTV100K::CloseCreditCheckMK() {
  // The MK close sends 0x01 followed by 24 blanks.
  std::vector<std::uint8_t> payload(25, ' ');
  payload[0] = 0x01;
  if (!CloseCredit(cmd::CloseCreditCheckMK, payload)) return false;
  // The close was already accepted, so this method returns true whatever the status reads give.
  // The status is read after a pause, with one retry after a shorter one, and a sanction is sent
  // only for the waiting state.
  ctx_.Clock->Sleep(kStatusAfterCloseMs);
  TKKMStatus status;
  bool read = GetKKMStatus(status);
  if (!read) {
    ctx_.Clock->Sleep(kStatusAgainMs);
    read = GetKKMStatus(status);
  }
  if (read && status.State == kWaitsForSanction) SanctionOfWork();
  return true;
}

// Returns false when the deadline passes first, or after timeoutMs+1 status reads if the deadline
// never expires.
bool TZTV100K::WaitForState(std::uint8_t state, std::uint32_t timeoutMs) {
  const TDeadline deadline(*ctx_.Clock, timeoutMs, kDriverWaitEnd);
  // Bounded by the time-out; a status exchange takes more than a millisecond of line time, so
  // the count of reads is a second bound should the clock stand still.
  for (std::uint32_t read = 0; read <= timeoutMs; ++read) {
    if (deadline.Expired()) return false;
    TKKMStatus status;
    if (GetKKMStatus(status) && status.State == state) return true;
  }
  return false;
}
