// The emulated register in its receipt-online mode: it asks for a PLU's data, takes purchase
// answers and key presses, closes, waits for the sanction and prints.
#include "ReceiptDialogue.h"

#include "ReceiptPrinter.h"
#include "RegisterModel.h"
#include "platform/Clock.h"

#include <limits>

namespace {

using TPayload = std::vector<std::uint8_t>;

// State bytes put in StatusData[0] through SetState: 1 closed, 2 PLU data requested, 5 total
// shown, 6 receipt open, 7 purchase taken and waiting for its sanction, 8 MK non-cash close
// waiting for its sanction, 20 close taken and waiting for the sanction that prints it.
constexpr std::uint8_t kClosed = 1, kRequest = 2, kTotalShown = 5, kOpen = 6, kTaken = 7, kCreditSanction = 8,
                       kCloseSanction = 20;
constexpr std::size_t kNameBytes = 18, kCodeBytes = 12;
// The buffer's count byte and the address of its first record; ReadRam answers these from Buffer
// once BufferInUse is set.
constexpr std::uint16_t kBufferCountAddr = 0x4A9F, kBufferAddr = 0x4282;
// BufferRecord fills only bytes 0..8 of a record; the rest stay zero.
constexpr std::size_t kRecordBytes = 30;

namespace key {
// Key codes Press acts on; codes 0..9 are the digit keys themselves.
constexpr std::uint8_t DoubleZero = 10, Return = 17, Total = 22, Reset = 23, Close = 31;
}

// The MK profile differs from the others in several ways: 5-byte unsigned amounts, sections sent
// 0-based and a 25-byte non-cash close frame.
bool IsMK(const TRegisterModel& r) { return r.Profile().FiveByteLimit; }

// With signed32 the low 32 bits are read as signed, so FF FF FF FE gives -2. Otherwise the value
// is unsigned, so 5 bytes reach up to 2^40-1.
std::int64_t BigEndian(const std::uint8_t* p, int bytes, bool signed32) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  if (signed32) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return static_cast<std::int64_t>(v);
}

// A violation is only noted; the caller goes on handling the frame as it chooses.
void Violation(TRegisterModel& r, const std::string& what) { r.Dialogue.Violations.push_back(what); }

// These are the states in which the register waits for a work sanction (command 0x0F); 21 is
// counted beside the named ones.
bool WaitsForSanction(std::uint8_t state) {
  return state == kTaken || state == kCreditSanction || state == kCloseSanction || state == 21;
}

// The state the register shows when no step of the dialogue is pending.
void ShowRest(TRegisterModel& r) {
  // For example, a receipt with one purchase that is totalled and not closed shows 5. A receipt
  // that is closed, or not begun, shows IdleState.
  const TReceiptDialogue& d = r.Dialogue;
  if (d.Behaviour.StatusShowsReceipt && d.InProgress() && !d.Closed)
    r.SetState(d.Totalled ? kTotalShown : kOpen);
  else
    r.SetState(d.Behaviour.IdleState);
}

// Only trailing blanks go; leading ones stay.
std::string Trimmed(const std::uint8_t* p, std::size_t n) {
  std::string s(p, p + n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Record layout: bytes 0..3 hold a big-endian amount, byte 4 its decimal scale, bytes 5..8 a
// big-endian second amount. A purchase of quantity 1 stores its price with scale 2. A purchase
// with a quantity stores the quantity digits with their decimals, and the price in bytes 5..8. For
// example, 1.500 at 120.00 gives 1500, scale 3, 12000.
void BufferRecord(TReceiptDialogue& d, const TRegisterPurchase& p, bool first) {
  // The receipt's first purchase gets no record, so the count byte reads one short.
  if (first && d.LoseFirst) return;
  std::array<std::uint8_t, 30> rec{};
  std::int64_t a = p.PriceCents, c = 0;
  std::uint8_t scale = 2;
  if (p.Decimals != 0) {
    a = p.QuantityDigits;
    scale = p.Decimals;
    c = p.PriceCents;
  }
  // The price is raised by one hundredth: in bytes 5..8 when there is a quantity, otherwise in
  // bytes 0..3.
  if (first && d.WrongFirst) (c != 0 ? c : a) += 1;
  for (int i = 0; i < 4; ++i) {
    // Only the low 32 bits are stored, even of a 5-byte MK price.
    rec[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(a >> (8 * (3 - i)));
    rec[static_cast<std::size_t>(5 + i)] = static_cast<std::uint8_t>(c >> (8 * (3 - i)));
  }
  rec[4] = scale;
  d.Buffer.push_back(rec);
}

// A purchase answer: name 18, price 4 (5 on MK), section 1, and for `withQuantity` the
// quantity 4 (5) and its decimals.
TCommandOutcome Purchase(TRegisterModel& r, const TPayload& p, bool withQuantity) {
  const bool mk = IsMK(r);
  const int width = mk ? 5 : 4;
  const std::size_t expected = kNameBytes + static_cast<std::size_t>(width) + 1 + (withQuantity ? static_cast<std::size_t>(width) + 1 : 0);
  // Expected sizes are 23 bytes, or 28 with a quantity; on MK they are 24 and 30.
  if (p.size() != expected) return {false, {}};  // a malformed frame is not acknowledged
  TReceiptDialogue& d = r.Dialogue;
  // A purchase must follow a PLU request (state 2) on a receipt not yet closed; otherwise nothing
  // is taken.
  if (r.StatusData[0] != kRequest || d.Closed) {
    Violation(r, "purchase answer without a PLU request");
    return {};
  }
  // This fault is checked before the buffer is; the state stays at 2.
  if (d.Faults.PurchasesNotTaken > 0) {
    --d.Faults.PurchasesNotTaken;
    return {};
  }
  // A full purchase buffer takes no further purchase.
  if (d.HasBuffer && d.Buffer.size() >= TReceiptDialogue::BufferCapacity) return {};
  TRegisterPurchase purchase;
  purchase.Name.assign(p.begin(), p.begin() + kNameBytes);
  std::size_t at = kNameBytes;
  // A non-MK price is signed, so a negative one is possible. An MK price is unsigned and can fail
  // the check below only by being zero.
  purchase.PriceCents = BigEndian(&p[at], width, !mk);
  at += static_cast<std::size_t>(width);
  const std::uint8_t section = p[at++];
  // MK sends a 0-based binary section, the others an ASCII digit. For example, byte 2 on MK and
  // '3' elsewhere both give section 3.
  purchase.Section = mk ? section + 1 : section - '0';
  if (withQuantity) {
    purchase.QuantityDigits = BigEndian(&p[at], width, !mk);
    at += static_cast<std::size_t>(width);
    purchase.Decimals = p[at];
  }
  // These checks only note violations; the purchase is still taken.
  if (purchase.Section < 1 || purchase.Section > 8) Violation(r, "department outside 1..8");
  if (purchase.PriceCents <= 0 || purchase.QuantityDigits <= 0) Violation(r, "price or quantity not positive");
  if (withQuantity && purchase.Decimals != 2 && purchase.Decimals != 3) Violation(r, "quantity decimals not 2 or 3");
  // The receipt's buffer faults are decided at its first purchase. The && decrements a count only
  // when it is positive, and yields true because the value before the decrement was above zero.
  const bool first = d.Purchases.empty();
  if (first) {
    d.LoseFirst = d.Faults.BufferLosesPurchase > 0 && d.Faults.BufferLosesPurchase--;
    d.WrongFirst = d.Faults.BufferWrongPrice > 0 && d.Faults.BufferWrongPrice--;
  }
  d.Purchases.push_back(purchase);
  if (d.HasBuffer) {
    d.BufferInUse = true;
    BufferRecord(d, purchase, first);
  }
  // State 7 carries the cost in StatusData[6..9] as big-endian, low 32 bits, until a sanction
  // (0x0F) moves it on to the rest state.
  r.SetState(kTaken);
  const std::int64_t cost = purchase.CostCents();
  for (int i = 0; i < 4; ++i) r.StatusData[static_cast<std::size_t>(6 + i)] = static_cast<std::uint8_t>(cost >> (8 * (3 - i)));
  return {};
}

void Print(TRegisterModel& r);

// RecordReceipt runs before OnClose, so the receipt number, journal and cash counter are already
// updated when the observer is told. Printing waits for Print. The ClosesNotReported fault leaves
// the receipt open and unrecorded.
void CloseReceipt(TRegisterModel& r, bool nonCash) {
  TReceiptDialogue& d = r.Dialogue;
  if (d.Faults.ClosesNotReported > 0) {
    --d.Faults.ClosesNotReported;
    return;
  }
  // The fault above is used up even on a receipt already closed.
  if (d.Closed) return;  // a closed receipt is not closed twice
  d.Closed = true;
  d.NonCash = nonCash;
  RecordReceipt(r);
  if (d.OnClose) d.OnClose(d);
  if (d.SanctionBeforeClose)
    r.SetState(kCloseSanction);
  else
    r.SetState(nonCash && IsMK(r) ? kCreditSanction : kClosed);
}

void Press(TRegisterModel& r, std::uint8_t code) {
  TReceiptDialogue& d = r.Dialogue;
  // A code of 32 or more is never ignored. An ignored key uses up one of its count and leaves the
  // state untouched.
  if (code < d.Faults.KeysIgnored.size() && d.Faults.KeysIgnored[code] > 0) {
    --d.Faults.KeysIgnored[code];
    return;
  }
  if (code <= 9) {
    d.Digits += static_cast<char>('0' + code);
  } else if (code == key::DoubleZero) {
    d.Digits += "00";
  } else if (code == key::Reset) {
    // The reset key finishes a closed receipt by printing it, as CancelAtKeyboard does.
    if (d.Closed) {
      Print(r);  // a closed receipt is not cancelled: it is finished
      return;
    }
    // A cancel is counted only when purchases were taken; a receipt begun by the return or total
    // key alone is not counted.
    if (!d.Purchases.empty()) ++d.ReceiptsCancelled;
    d.Reset();
  } else if (code == key::Return) {
    if (!d.Purchases.empty()) Violation(r, "return key after the first purchase");
    d.Return = true;
  } else if (code == key::Total) {
    d.Totalled = true;
  } else if (code == key::Close) {
    // This return skips ShowRest, so the state stays as the transit handler set it before its
    // keys.
    if (d.Behaviour.CloseNeedsTotal && !d.Totalled) return;
    CloseReceipt(r, false);
    return;
  }
  // The state is worked out again after every key that does not close.
  ShowRest(r);
}

// Prints the receipt, counts it, makes the register deaf for the print time and forgets the
// receipt. The SilentAfterClose fault overrides the print time. With SanctionBeforeClose the
// register stays answering while it prints. For example, 10 lines make it deaf for 1500 + 120 * 10
// = 2700 ms.
void Print(TRegisterModel& r) {
  TReceiptDialogue& d = r.Dialogue;
  const std::vector<std::string> lines = ReceiptLines(d);
  for (const std::string& line : lines) r.Tape.Print(line);
  ++d.ReceiptsPrinted;
  const std::uint64_t now = r.Clock().TickMs();
  if (d.Faults.SilentAfterClose)
    r.DeafUntilMs = d.Faults.SilentAfterCloseMs == 0 ? std::numeric_limits<std::uint64_t>::max()
                                                     : now + d.Faults.SilentAfterCloseMs;
  else if (!d.SanctionBeforeClose)
    r.DeafUntilMs = now + d.PrintBaseMs + d.PrintLineMs * lines.size();
  // With SanctionBeforeClose the register reports state 1 after printing; otherwise it shows the
  // rest state of a receipt just forgotten.
  const bool reportsClose = d.SanctionBeforeClose;
  d.Reset();
  if (reportsClose)
    r.SetState(kClosed);
  else
    ShowRest(r);
}

// External RAM as the register shows it: its mode while a receipt is begun, and its purchase
// buffer over the fixed addresses.
TCommandOutcome ReadRam(TRegisterModel& r, const TPayload& p) {
  // The frame is the address low byte, the address high byte and a byte count; a count of 0 gives
  // an empty reply.
  if (p.size() != 3) return {false, {}};
  // Addresses wrap past 0xFFFF because of the 16-bit arithmetic below.
  const std::uint16_t address = static_cast<std::uint16_t>(p[0] | p[1] << 8);
  std::vector<std::uint8_t> data(p[2]);
  const TReceiptDialogue& d = r.Dialogue;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::uint16_t a = static_cast<std::uint16_t>(address + i);
    data[i] = r.Ram[a];
    // While a receipt is in progress, the mode byte reads 6 whatever RAM holds.
    if (a == r.Layout().Mode && d.InProgress() && d.Behaviour.ModeFollowsReceipt) data[i] = TReceiptDialogue::ModeInReceipt;
    if (!d.BufferInUse) continue;
    // The count byte and the records cover RAM only once BufferInUse is set. For example, two
    // records cover 0x4282..0x42BD; past them the stored RAM shows.
    if (a == kBufferCountAddr) {
      data[i] = static_cast<std::uint8_t>(d.Buffer.size());
    } else if (a >= kBufferAddr && a < kBufferAddr + d.Buffer.size() * kRecordBytes) {
      const std::size_t offset = a - kBufferAddr;
      data[i] = d.Buffer[offset / kRecordBytes][offset % kRecordBytes];
    }
  }
  return {true, TRegisterModel::Reply(data)};
}

}  // namespace

// Receipt counters, faults, behaviour, violations, HasBuffer and BufferInUse are left as they are.
void TReceiptDialogue::Reset() {
  Purchases.clear();
  Header.clear();
  Footer.clear();
  DiscountPercent = 0;
  Return = Totalled = Closed = NonCash = false;
  Digits.clear();
  Buffer.clear();
  LoseFirst = WrongFirst = false;
}

// Works like the reset key, except that it always shows IdleState and no key fault applies to it.
void CancelAtKeyboard(TRegisterModel& model) {
  TReceiptDialogue& d = model.Dialogue;
  if (d.Closed) {
    Print(model);
    return;
  }
  if (!d.Purchases.empty()) ++d.ReceiptsCancelled;
  d.Reset();
  model.SetState(d.Behaviour.IdleState);
}

void FinishClosedReceipt(TRegisterModel& model) {
  if (model.Dialogue.Closed) Print(model);
}

// For example, 1.500 at 120.00 gives (12000 * 1500 + 500) / 1000 = 18000 cents.
std::int64_t TRegisterPurchase::CostCents() const {
  if (Decimals == 0) return PriceCents;
  std::int64_t scale = 1;
  for (int i = 0; i < Decimals; ++i) scale *= 10;
  // Half a hundredth and more goes up, as the register rounds money.
  return (PriceCents * QuantityDigits + scale / 2) / scale;
}

void InstallReceiptHandlers(TRegisterModel& model) {
  // Only a non-FormatA profile with firmware 0x1001 keeps a buffer; this is decided once, when the
  // handlers are installed.
  model.Dialogue.HasBuffer = !model.Profile().FormatA && model.Profile().FirmwareId == 0x1001;
  model.SetHandler(0x06, ReadRam);

  // The PLU code command (0x0B) is taken only in LinkMode 2. An accepted code is copied into
  // StatusData[4..15] together with state 2.
  model.SetHandler(0x0B, [](TRegisterModel& r, const TPayload& p) {
    if (p.size() != kCodeBytes) return TCommandOutcome{false, {}};
    if (r.LinkMode != 2) {
      Violation(r, "PLU code outside the online mode");
      return TCommandOutcome{};
    }
    // A register that waits for its work sanction takes no PLU code until it gets it.
    if (r.Dialogue.Behaviour.SanctionBlocksKeys && WaitsForSanction(r.StatusData[0])) return TCommandOutcome{};
    TDialogueFaults& f = r.Dialogue.Faults;
    // PLUsBeforeNoRequest runs down first, and only then does NoRequestAfterPLU act. For example,
    // 2 and 1 leave the third code without a request.
    if (f.PLUsBeforeNoRequest > 0) {
      --f.PLUsBeforeNoRequest;
    } else if (f.NoRequestAfterPLU > 0) {
      --f.NoRequestAfterPLU;
      return TCommandOutcome{};
    }
    r.SetState(kRequest);
    for (std::size_t i = 0; i < kCodeBytes; ++i) r.StatusData[4 + i] = p[i];
    return TCommandOutcome{};
  });

  model.SetHandler(0x10, [](TRegisterModel& r, const TPayload& p) { return Purchase(r, p, false); });
  model.SetHandler(0x13, [](TRegisterModel& r, const TPayload& p) { return Purchase(r, p, true); });

  // Transit: no key, one key, or the cash key with the next one.
  model.SetHandler(0x11, [](TRegisterModel& r, const TPayload& p) {
    if (p.size() > 2) return TCommandOutcome{false, {}};
    // A transit clears the pending request to the rest state and then presses its keys in order;
    // for example, keys 22 and 31 total the receipt and then close it.
    if (r.StatusData[0] != kRequest) return TCommandOutcome{};  // nothing pending: nothing to do
    ShowRest(r);
    for (std::uint8_t code : p) Press(r, code);
    return TCommandOutcome{};
  });

  model.SetHandler(0x19, [](TRegisterModel& r, const TPayload& p) {
    // On MK the frame is 25 bytes starting with 0x01; on the others it is empty.
    const bool wellFormed = IsMK(r) ? p.size() == 25 && p[0] == 0x01 : p.empty();
    if (!wellFormed) return TCommandOutcome{false, {}};
    TReceiptDialogue& d = r.Dialogue;
    const bool nothingToClose = !d.InProgress() || d.Closed;
    // A refusal answers 0 and a close answers 1. The fault count is used up even when the receipt
    // check would refuse anyway.
    if (d.Faults.CreditClosesRefused > 0 || (nothingToClose && d.Behaviour.RefusesCloseWithoutReceipt)) {
      if (d.Faults.CreditClosesRefused > 0) --d.Faults.CreditClosesRefused;
      return TCommandOutcome{true, TRegisterModel::Reply({0})};
    }
    CloseReceipt(r, true);
    return TCommandOutcome{true, TRegisterModel::Reply({1})};
  });

  // Discount (kind 0) or markup (kind 1), the percent in packed BCD.
  model.SetHandler(0x20, [](TRegisterModel& r, const TPayload& p) {
    // The percent is in packed BCD: 0x15 gives 15, stored as -15 for a discount. The reply echoes
    // the BCD byte.
    if (p.size() != 2 || p[0] > 1 || (p[1] >> 4) > 9 || (p[1] & 0x0F) > 9) return TCommandOutcome{false, {}};
    const int percent = (p[1] >> 4) * 10 + (p[1] & 0x0F);
    if (r.Dialogue.Purchases.empty()) Violation(r, "discount before any purchase");
    r.Dialogue.DiscountPercent = p[0] == 0 ? -percent : percent;
    return TCommandOutcome{true, TRegisterModel::Reply({p[1]})};
  });

  model.SetHandler(0x21, [](TRegisterModel& r, const TPayload& p) {
    const std::size_t width = IsMK(r) ? 25 : 19;
    // Up to 3 header and 3 footer lines, each 19 bytes (25 on MK). For example, 2 and 1 lines make
    // a non-MK frame of 2 + 57 = 59 bytes. The lines replace any earlier ones.
    if (p.size() < 2 || p[0] > 3 || p[1] > 3 || p.size() != 2 + width * (p[0] + p[1])) return TCommandOutcome{false, {}};
    TReceiptDialogue& d = r.Dialogue;
    d.Header.clear();
    d.Footer.clear();
    for (int i = 0; i < p[0] + p[1]; ++i) {
      const std::string line = Trimmed(&p[2 + width * static_cast<std::size_t>(i)], width);
      (i < p[0] ? d.Header : d.Footer).push_back(line);
    }
    return TCommandOutcome{};
  });

  model.SetHandler(0x0F, [](TRegisterModel& r, const TPayload& p) {
    if (!p.empty()) return TCommandOutcome{false, {}};
    // A sanction is counted even when nothing waits for it. State 8 only moves to 1, so an MK
    // non-cash receipt prints at the second sanction.
    ++r.Sanctions;
    switch (r.StatusData[0]) {
      case kTaken: ShowRest(r); break;
      case kCreditSanction: r.SetState(kClosed); break;
      case kCloseSanction:
      case kClosed:
        if (r.Dialogue.Closed) Print(r);
        break;
      default: break;
    }
    return TCommandOutcome{};
  });
}
