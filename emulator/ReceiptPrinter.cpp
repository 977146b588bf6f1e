/*
 * Turns a receipt dialogue into the lines printed on the tape and records a closed receipt in the
 * register's memory. ReceiptLines lays out the header, three lines per purchase, an optional
 * discount or markup row, the total and payment rows, a return mark and the footer. Rows with an
 * amount are 24 characters wide. ReceiptTotalCents adds the costs to the per-purchase rounded
 * adjustments, so the printed total and the cash counter change agree. RecordReceipt raises the
 * receipt number, writes one journal slot per purchase and adds cash receipts to the cash counter.
 */
#include "ReceiptPrinter.h"

#include "ReceiptDialogue.h"
#include "RegisterModel.h"
#include "platform/Clock.h"

#include <cstdio>

namespace {

// Width of a row: the label sits on the left and the amount is right-aligned.
constexpr std::size_t kTapeWidth = 24;
// Tape labels, Windows-1251.
const char kSection[] = "\xCE\xD2\xC4";                                   // ОТД
const char kDiscount[] = "\xD1\xCA\xC8\xC4\xCA\xC0";                      // СКИДКА
const char kMarkup[] = "\xCD\xC0\xC4\xC1\xC0\xC2\xCA\xC0";                // НАДБАВКА
const char kTotal[] = "\xC8\xD2\xCE\xC3";                                 // ИТОГ
const char kCash[] = "\xCD\xC0\xCB\xC8\xD7\xCD\xDB\xCC\xC8";              // НАЛИЧНЫМИ
const char kNonCash[] = "\xC1\xC5\xC7\xCD\xC0\xCB\xC8\xD7\xCD\xDB\xCC\xC8";  // БЕЗНАЛИЧНЫМИ
const char kReturn[] = "\xC2\xCE\xC7\xC2\xD0\xC0\xD2";                    // ВОЗВРАТ

constexpr std::uint8_t kSaleKind = 0, kReturnKind = 2;

std::string Row(const std::string& label, const std::string& amount) {
  std::string line = label;
  const std::size_t used = label.size() + amount.size();
  // When the label and amount do not fit, a single space parts them. For example, "ОТД3" and
  // "12.50" get 15 spaces between them.
  line.append(used < kTapeWidth ? kTapeWidth - used : 1, ' ');
  return line + amount;
}

// Fixed-point text: (5, 2) gives "0.05" and (-1500, 3) gives "-1.500".
std::string Digits(std::int64_t digits, int decimals) {
  std::string s = std::to_string(digits < 0 ? -digits : digits);
  if (decimals > 0) {
    if (s.size() <= static_cast<std::size_t>(decimals)) s.insert(0, static_cast<std::size_t>(decimals) + 1 - s.size(), '0');
    s.insert(s.size() - static_cast<std::size_t>(decimals), ".");
  }
  return digits < 0 ? "-" + s : s;
}

// The discount (negative) or markup of one purchase, half a hundredth away from zero.
std::int64_t Adjustment(std::int64_t cost, int percent) {
  // The rounding is per purchase, so the sum can differ from the percent of the total. For
  // example, a cost of 1050 at -10 gives -(10550 / 100) = -105.
  const std::int64_t product = cost * percent;
  return product < 0 ? -((-product + 50) / 100) : (product + 50) / 100;
}

std::int64_t AdjustmentCents(const TReceiptDialogue& d) {
  std::int64_t sum = 0;
  for (const TRegisterPurchase& p : d.Purchases) sum += Adjustment(p.CostCents(), d.DiscountPercent);
  return sum;
}

}  // namespace

// Only the two low decimal digits are kept: both 23 and 123 give 0x23.
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10 % 10) << 4 | value % 10); }

std::string MoneyText(std::int64_t cents) { return Digits(cents, 2); }

std::int64_t ReceiptTotalCents(const TReceiptDialogue& d) {
  std::int64_t sum = 0;
  for (const TRegisterPurchase& p : d.Purchases) sum += p.CostCents();
  return sum + AdjustmentCents(d);
}

std::vector<std::string> ReceiptLines(const TReceiptDialogue& d) {
  std::vector<std::string> lines(d.Header.begin(), d.Header.end());
  for (const TRegisterPurchase& p : d.Purchases) {
    std::string name = p.Name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    lines.push_back(name);
    lines.push_back(Digits(p.QuantityDigits, p.Decimals) + " x " + MoneyText(p.PriceCents));
    // The section label and number join with no space, as in "ОТД3".
    lines.push_back(Row(kSection + std::to_string(p.Section), MoneyText(p.CostCents())));
  }
  if (d.DiscountPercent != 0) {
    const int magnitude = d.DiscountPercent < 0 ? -d.DiscountPercent : d.DiscountPercent;
    // For example, "СКИДКА 10%" is printed with a negative amount.
    const std::string label = std::string(d.DiscountPercent < 0 ? kDiscount : kMarkup) + " " + std::to_string(magnitude) + "%";
    lines.push_back(Row(label, MoneyText(AdjustmentCents(d))));
  }
  const std::string total = MoneyText(ReceiptTotalCents(d));
  lines.push_back(Row(kTotal, total));
  // The payment row repeats the total.
  lines.push_back(Row(d.NonCash ? kNonCash : kCash, total));
  if (d.Return) lines.push_back(kReturn);
  lines.insert(lines.end(), d.Footer.begin(), d.Footer.end());
  return lines;
}

void RecordReceipt(TRegisterModel& r) {
  const TReceiptDialogue& d = r.Dialogue;
  const TRegisterLayout& l = r.Layout();
  // The receipt number is big-endian in two RAM bytes and wraps from 65535 to 0.
  const int number = r.Ram[l.CheckNo] << 8 | r.Ram[static_cast<std::uint16_t>(l.CheckNo + 1)];
  r.SetReceiptNumber(static_cast<std::uint16_t>(number + 1));

  const TDateTime now = r.Clock().Now();
  int slot = 1;
  for (const TRegisterPurchase& p : d.Purchases) {
    // The journal holds 2000 slots; a full journal takes no more.
    while (slot <= 2000 && r.Eeprom[static_cast<std::uint16_t>(0x2500 + (slot - 1) * 11)] != 0xFF) ++slot;
    if (slot > 2000) break;
    TJournalEntry e;
    e.Kind = d.Return ? kReturnKind : kSaleKind;
    e.Credit = d.NonCash;
    e.Section = p.Section;
    e.Disc = d.DiscountPercent;
    // The cost is stored as an unsigned 32-bit value.
    e.Cents = static_cast<std::uint32_t>(p.CostCents());
    e.Hour = Bcd(now.Hour);
    e.Minute = Bcd(now.Minute);
    r.WriteSlot(slot, e);
  }

  // A non-cash receipt leaves the cash counter alone.
  if (d.NonCash) return;
  std::int64_t cash = 0;
  // The cash counter is read as 20 decimal digits, one per RAM byte, each taken mod 10. A return
  // subtracts its total, and the result is held at zero or above.
  for (int i = 0; i < 20; ++i) cash = cash * 10 + r.Ram[static_cast<std::uint16_t>(l.Cash + i)] % 10;
  cash += d.Return ? -ReceiptTotalCents(d) : ReceiptTotalCents(d);
  r.SetCashCents(static_cast<std::uint64_t>(cash < 0 ? 0 : cash));
}
