#include "SimOracle.h"

#include "emulator/ReceiptPrinter.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kNameWidth = 18, kLineWidth = 18, kFieldWidth = 40;
constexpr std::int64_t kPurchaseLimitCents = 10000000;  // 100 000.00, the emulated register's limit
constexpr std::size_t kBufferCapacity = 45;             // the purchase buffer of firmware 1001

// The tables' DOS letters as Windows-1251: А..п, р..я, Ё and ё; every other byte as it is.
char FromDos(char c) {
  const auto b = static_cast<std::uint8_t>(c);
  if (b >= 0x80 && b <= 0xAF) return static_cast<char>(b + 0x40);
  if (b >= 0xE0 && b <= 0xEF) return static_cast<char>(b + 0x10);
  if (b == 0xF0) return static_cast<char>(0xA8);
  if (b == 0xF1) return static_cast<char>(0xB8);
  return c;
}

// A text field as the register receives it: the field's 40 characters (blank-padded), cut to
// `width`, control bytes as blanks.
std::string OnTheLine(const std::string& dos, std::size_t width) {
  std::string s = dos.substr(0, kFieldWidth);
  s.resize(kFieldWidth, ' ');
  s.resize(width);
  for (char& c : s) {
    c = FromDos(c);
    if (static_cast<std::uint8_t>(c) < 0x20) c = ' ';
  }
  return s;
}

std::string TrimmedRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<std::string> LiveLines(const std::vector<TDrawnLine>& lines) {
  std::vector<std::string> out;
  for (const TDrawnLine& l : lines)
    if (!l.Deleted && out.size() < 3) out.push_back(TrimmedRight(OnTheLine(l.TextDos, kLineWidth)));
  return out;
}

// The refusal of a sale, 0 when it is taken: cost beyond the limits or zero (14), department (12).
std::int32_t SaleRefusal(const TDrawnSale& s, bool mk) {
  const std::int64_t cost = s.PriceCents * s.QuantityMilli;  // hundred-thousandths
  if (s.PriceCents <= 0 || s.QuantityMilli <= 0) return 14;
  // Rounded half to even, as the receipt rounds a cost.
  std::int64_t cents = cost / 1000;
  const std::int64_t rest = cost % 1000;
  if (rest > 500 || (rest == 500 && cents % 2 != 0)) ++cents;
  const bool fine = s.QuantityMilli % 10 != 0;
  if (s.QuantityMilli == 1000 ? cents > kPurchaseLimitCents : cents > (fine ? 4000000 : 40000000)) return 14;
  const std::int64_t fieldMax = mk ? (std::int64_t{1} << 40) - 1 : 0x7FFFFFFF;
  const std::int64_t digits = fine ? s.QuantityMilli : s.QuantityMilli / 10;
  if (s.PriceCents > fieldMax || digits > fieldMax) return 14;
  if (s.Section < 1 || s.Section > 8) return 12;
  return 0;
}

bool IsMK(const std::string& profile) { return profile == "100MK" || profile == "100MK-01"; }

// A sale as the register takes it: the quantity's digits with two decimals, or three when the
// thousandths are used, or none for one unit.
TRegisterPurchase PurchaseOf(const TDrawnSale& s, std::string name) {
  TRegisterPurchase p;
  p.Name = std::move(name);
  p.PriceCents = s.PriceCents;
  p.Section = s.Section;
  if (s.QuantityMilli != 1000) {
    const bool fine = s.QuantityMilli % 10 != 0;
    p.QuantityDigits = fine ? s.QuantityMilli : s.QuantityMilli / 10;
    p.Decimals = fine ? 3 : 2;
  }
  return p;
}

// The total of the expected purchases with the discount or markup of each.
void SumUp(TExpected& e) {
  e.TotalCents = 0;
  for (const TRegisterPurchase& p : e.Purchases) {
    const std::int64_t product = p.CostCents() * e.DiscountPercent;
    e.TotalCents += p.CostCents() + (product < 0 ? -((-product + 50) / 100) : (product + 50) / 100);
  }
}

// A name of the fiscal object's line as the register receives it: Windows-1251, its first 18
// characters blank-padded, control bytes as blanks.
std::string FiscalNameOnTheLine(const std::u16string& name) {
  std::string s = cp::Utf16ToWin1251(name);
  s.resize(kNameWidth, ' ');
  for (char& c : s)
    if (static_cast<std::uint8_t>(c) < 0x20) c = ' ';
  return s;
}

}  // namespace

TExpected Expect(const TDrawnReceipt& r) {
  TExpected e;
  const auto refuse = [&](std::int32_t code) {
    e.Kind = TExpected::TKind::Refused;
    e.Code = code;
    return e;
  };
  const bool mk = IsMK(r.Profile);
  if (r.Method == TMethod::PrnCheck) {
    if (r.Discount < -99 || r.Discount > 99) return refuse(103);
    if (r.Discount != 0 && !r.DiscountSetting) return refuse(106);
  }
  // The sales table, record by record in file order, as far as it is read.
  std::vector<const TDrawnSale*> live;
  std::size_t damaged = r.Sales.size();
  if (r.Damage == TDamage::PriceNotANumber)
    for (std::size_t i = 0; i < r.Sales.size(); ++i)
      if (!r.Sales[i].Deleted) damaged = i;
  if (r.Damage == TDamage::FileCutShort && !r.Sales.empty()) {
    e.Kind = TExpected::TKind::Throws;
    return e;
  }
  for (std::size_t i = 0; i < r.Sales.size(); ++i) {
    const TDrawnSale& s = r.Sales[i];
    if (s.Deleted) continue;
    if (r.Damage == TDamage::FieldMissing) {
      e.Kind = TExpected::TKind::Throws;
      return e;
    }
    if (i == damaged) return refuse(14);
    if (const std::int32_t code = SaleRefusal(s, mk)) return refuse(code);
    live.push_back(&s);
  }
  e.Header = LiveLines(r.Header);
  e.Footer = LiveLines(r.Footer);
  e.Return = r.Method == TMethod::PrnVozv && !live.empty();
  e.NonCash = r.Method == TMethod::PrnCheck && r.Credit != 0;
  e.DiscountPercent = r.Method == TMethod::PrnCheck && r.DiscountSetting && !live.empty() ? -r.Discount : 0;
  std::int64_t costs = 0;
  for (const TDrawnSale* s : live) {
    costs += (s->PriceCents * s->QuantityMilli + 500) / 1000;
    e.Purchases.push_back(PurchaseOf(*s, OnTheLine(s->NameDos, kNameWidth)));
  }
  SumUp(e);
  // The register's readiness for this receipt.
  if (r.Method == TMethod::PrnVozv && costs > r.DrawerCents) return refuse(19);
  if (r.Profile == "100K-1001" && e.Purchases.size() > kBufferCapacity) return refuse(2);
  return e;
}

TFiscalExpected ExpectFiscal(const TDrawnReceipt& r) {
  const TDrawnFiscal& f = r.F;
  TFiscalExpected x;
  const bool mk = IsMK(r.Profile);
  // The lines as the receipt takes them; the first it refuses fails its PrintFiscalString.
  TExpected whole;
  whole.Return = f.IsReturn;
  for (std::size_t i = 0; i < f.Lines.size(); ++i) {
    if (const std::int32_t code = SaleRefusal(f.Lines[i].Sold, mk)) {
      x.Kind = TFiscalExpected::TKind::LineRefused;
      x.Line = static_cast<int>(i);
      x.Code = code;
      return x;
    }
    whole.Purchases.push_back(PurchaseOf(f.Lines[i].Sold, FiscalNameOnTheLine(f.Lines[i].Name)));
  }
  SumUp(whole);
  const auto closeRefused = [&](std::int32_t code) {
    x.Kind = TFiscalExpected::TKind::CloseRefused;
    x.Code = code;
    return x;
  };
  const auto cents = [](double amount) { return static_cast<std::int64_t>(std::llround(amount * 100)); };
  const std::int64_t card = cents(f.Card1) + cents(f.Card2);
  if (f.Cash < 0 || f.Card1 < 0 || f.Card2 < 0) return closeRefused(319);
  if (f.IsReturn && card > 0) return closeRefused(319);
  if (!f.IsFiscal) {
    x.Kind = TFiscalExpected::TKind::NonFiscal;
    return x;
  }
  x.Egais = f.Egais != TDrawnFiscal::TEgais::None;
  if (f.Cash != 0 && card != 0) {
    // Paid both ways: a receipt of one unnamed line for each part, in the first line's
    // department; the cash part is what the card leaves of the total (the rest is change).
    const std::int64_t cash = std::max<std::int64_t>(0, std::min(cents(f.Cash), whole.TotalCents - card));
    for (const auto& [amount, nonCash] : {std::pair{cash, false}, std::pair{card, true}}) {
      if (amount == 0) continue;
      TDrawnSale line;
      line.PriceCents = amount;
      line.Section = f.Lines.front().Section;
      // A part the register cannot take as one purchase: nothing may print, not the other part.
      if (SaleRefusal(line, mk)) return closeRefused(14);
      TExpected e;
      e.NonCash = nonCash;
      e.Purchases.push_back(PurchaseOf(line, std::string(kNameWidth, ' ')));
      SumUp(e);
      x.Receipts.push_back(e);
    }
    return x;
  }
  whole.NonCash = card > 0;
  // The register's readiness for this receipt; the object reports it as 331.
  std::int64_t costs = 0;
  for (const TFiscalLine& l : f.Lines) costs += (l.Sold.PriceCents * l.Sold.QuantityMilli + 500) / 1000;
  if (f.IsReturn && costs > r.DrawerCents) return closeRefused(331);
  if (r.Profile == "100K-1001" && whole.Purchases.size() > kBufferCapacity) return closeRefused(331);
  x.Receipts.push_back(whole);
  return x;
}

std::string Difference(const TExpected& e, const TReceiptDialogue& d) {
  if (d.Purchases.size() != e.Purchases.size())
    return std::to_string(d.Purchases.size()) + " purchases printed, " + std::to_string(e.Purchases.size()) + " in the tables";
  for (std::size_t i = 0; i < e.Purchases.size(); ++i) {
    const TRegisterPurchase &a = d.Purchases[i], &b = e.Purchases[i];
    const std::string at = "purchase " + std::to_string(i + 1) + ": ";
    if (a.Name != b.Name) return at + "name differs";
    if (a.PriceCents != b.PriceCents) return at + "price " + MoneyText(a.PriceCents) + " for " + MoneyText(b.PriceCents);
    if (a.QuantityDigits != b.QuantityDigits || a.Decimals != b.Decimals) return at + "quantity differs";
    if (a.Section != b.Section) return at + "department differs";
  }
  if (d.Header != e.Header) return "header lines differ";
  if (d.Footer != e.Footer) return "end lines differ";
  if (d.DiscountPercent != e.DiscountPercent)
    return "discount " + std::to_string(d.DiscountPercent) + " for " + std::to_string(e.DiscountPercent);
  if (d.Return != e.Return) return "return mark differs";
  if (d.NonCash != e.NonCash) return "payment kind differs";
  if (ReceiptTotalCents(d) != e.TotalCents) return "total " + MoneyText(ReceiptTotalCents(d)) + " for " + MoneyText(e.TotalCents);
  return "";
}

// ---- Time limits ----
// Every exchange is bounded by its attempts, and each attempt by the address phase (at most 50
// address bytes, 50 ms each), the frame on the line, the wait for the echo, the wait for the
// reply and the pause after a failure, as the command table gives them.

namespace {

constexpr std::uint64_t kSelectMs = 50 * 53;
constexpr std::uint64_t kSearchMs = 16 * 3 * 53;

std::uint64_t Exchange(int attempts, int frameBytes, std::uint64_t ackMs, std::uint64_t replyMs, std::uint64_t pauseMs) {
  return static_cast<std::uint64_t>(attempts) *
         (kSelectMs + static_cast<std::uint64_t>(frameBytes) * 12 / 10 + 1 + ackMs + replyMs + pauseMs);
}

const std::uint64_t kReadMemory = Exchange(10, 6, 150, 300, 10);
const std::uint64_t kReadRom = Exchange(3, 6, 150, 300, 10);
const std::uint64_t kStatus = Exchange(1, 3, 200, 400, 0);  // the length byte, then the rest
const std::uint64_t kSanction = Exchange(10, 3, 250, 0, 10);
const std::uint64_t kLinkMode = Exchange(10, 4, 150, 0, 10);
const std::uint64_t kReturnPLU = Exchange(10, 15, 200, 0, 0);
const std::uint64_t kAnswer = Exchange(10, 33, 500, 0, 0);
const std::uint64_t kTransit = Exchange(10, 5, 150, 0, 10);
const std::uint64_t kDiscount = Exchange(10, 5, 200, 200, 0);
const std::uint64_t kTitles = Exchange(10, 5 + 25 * 6, 200, 0, 0);
const std::uint64_t kCredit = Exchange(10, 28, 250, 250, 10) + 500 + 2 * kStatus + 250 + kSanction;
// A request from the register: status reads back to back for 5000 ms, the last one begun in time.
const std::uint64_t kRequestWait = 5000 + kStatus;
const std::uint64_t kKey = 3 * kLinkMode + 3 * kReturnPLU + kRequestWait + 3 * kTransit;
const std::uint64_t kAbandon = kLinkMode + kLinkMode;  // online mode off, unlock
const std::uint64_t kCounters = 6 * kReadMemory;
const std::uint64_t kClosePort = 1000;

std::uint64_t PassPurchases(int sales) {
  const std::uint64_t ready = 4 * kReadMemory + 90 * kReadMemory + kReadMemory;  // mode, tape, journal, drawer
  const std::uint64_t emptyRegister = 2 * kReadMemory;
  const std::uint64_t sale = kReturnPLU + kRequestWait + kAnswer + 20 * (25 + kStatus) + kSanction + kAbandon;
  return 2 * kKey + 100 + ready + emptyRegister + kLinkMode + kTitles + kKey +
         static_cast<std::uint64_t>(sales) * sale + kDiscount + kSanction + kKey + kAbandon;
}

std::uint64_t PrintAndVerify(int sales) {
  const std::uint64_t compare = kReadMemory + 64 * kReadMemory + 2 * kKey + kLinkMode;
  const std::uint64_t close = std::max(kKey, kCredit) + kLinkMode;
  const std::uint64_t waitClose = 10 * (kStatus + 200 + std::max(kTransit, kSanction));
  const std::uint64_t sanctions = 300 + 3 * (kSanction + 300);
  const std::uint64_t printing = static_cast<std::uint64_t>(std::max(sales - 1, 0)) * 1300 + 12000 + 1000 + kReadMemory;
  return compare + 2 * kReadMemory + close + waitClose + sanctions + printing + 3 * (200 + kLinkMode) + kAbandon;
}

}  // namespace

std::uint64_t TakePortLimitMs() {
  // Close, search, identification block, four settings and the limit, online mode off, counters.
  return kClosePort + kSearchMs + kReadRom + 5 * kReadMemory + kLinkMode + kCounters + kClosePort;
}

std::uint64_t PrintLimitMs(TMethod method, int sales) {
  const std::uint64_t before = method == TMethod::PrnCheck ? 3 * kLinkMode + kLinkMode : 0;
  // An earlier receipt whose close went unconfirmed: the counter and one journal slot first.
  const std::uint64_t earlier = 2 * kReadMemory;
  return before + earlier + 3 * (PassPurchases(sales) + PrintAndVerify(sales)) + kCounters + kClosePort;
}

std::uint64_t FiscalOpenLimitMs() {
  // As TakePort, and the serial number read after the identification.
  return TakePortLimitMs() + kCounters;
}

std::uint64_t FiscalOpenCheckLimitMs() {
  // The shift and the receipt counter, three calls each at most.
  return 3 * 2 * kCounters;
}

std::uint64_t FiscalQuietLimitMs() { return kClosePort; }

std::uint64_t EgaisLimitMs() {
  // The two counters, then heading, QR code, link, signature and the end of the print-out, each
  // one attempt of a print command (its frame of up to a QR code's bitmap), and the waits for the
  // register between them.
  const std::uint64_t print = Exchange(1, 1500, 500, 3000, 0);
  const std::uint64_t waits = (1000 + 5000 + 1000 + 1000) + 4 * (kSelectMs + 2);
  return 2 * kCounters + 5 * print + waits;
}

std::uint64_t FiscalCloseLimitMs(int sales, bool mixed) {
  const std::uint64_t receipts = mixed ? 2 * PrintLimitMs(TMethod::PrnP, 1) : PrintLimitMs(TMethod::PrnP, sales);
  return receipts + EgaisLimitMs();
}
