#include "SimDraw.h"

#include "dbf/tests/TestTable.h"

#include <cstdio>

namespace {

using dbftest::TTable;

// The firmware of every model that works in receipt-online mode (model codes 1 to 6).
const char* const kProfiles[] = {"100F",      "100K-1001",    "100K-1002", "100K-1100", "100K-1101",
                                 "100K-ALKO", "MINI-100K",    "MINI-100K-01", "100MK", "100MK-01"};

// Letters of names as 1C writes them in the DOS code page: Cyrillic capitals and small letters,
// Ё and ё, Latin letters, digits and a few signs.
char NameByte(TSimRandom& rnd) {
  switch (rnd.Range(0, 9)) {
    case 0: case 1: case 2: return static_cast<char>(rnd.Range(0x80, 0x9F));  // А..Я
    case 3: case 4: return static_cast<char>(rnd.Range(0xA0, 0xAF));          // а..п
    case 5: return static_cast<char>(rnd.Range(0xE0, 0xEF));                  // р..я
    case 6: return static_cast<char>(rnd.Percent(50) ? 0xF0 : 0xF1);          // Ё, ё
    case 7: return static_cast<char>(rnd.Percent(50) ? rnd.Range('A', 'Z') : rnd.Range('a', 'z'));
    case 8: return static_cast<char>(rnd.Range('0', '9'));
    default: return " .,%-/\"*"[rnd.Range(0, 7)];
  }
}

std::string Text(TSimRandom& rnd, int maxLength) {
  std::string s;
  const auto n = rnd.Range(0, maxLength);
  for (std::int64_t i = 0; i < n; ++i) s += NameByte(rnd);
  // Now and then a line feed or a tab typed into the name.
  if (!s.empty() && rnd.Percent(3)) s[static_cast<std::size_t>(rnd.Range(0, static_cast<std::int64_t>(s.size()) - 1))] = rnd.Percent(50) ? '\n' : '\t';
  return s;
}

int SalesCount(TSimRandom& rnd) {
  const auto p = rnd.Range(0, 99);
  if (p < 60) return static_cast<int>(rnd.Range(1, 3));
  if (p < 85) return static_cast<int>(rnd.Range(4, 20));
  if (p < 97) return static_cast<int>(rnd.Range(21, 69));
  return static_cast<int>(rnd.Range(70, 300));
}

// Prices and quantities at the edges of the fields and the register's limits, and ordinary ones.
TDrawnSale DrawSale(TSimRandom& rnd) {
  TDrawnSale s;
  s.NameDos = Text(rnd, 30);
  switch (rnd.Range(0, 9)) {
    case 0: s.QuantityMilli = 1; break;         // 0.001
    case 1: s.QuantityMilli = 10; break;        // 0.01
    case 2: s.QuantityMilli = rnd.Range(2, 999999); break;
    case 3: s.QuantityMilli = rnd.Range(1, 20) * 500; break;
    case 4: s.QuantityMilli = rnd.Range(1001, 5000); break;
    default: s.QuantityMilli = 1000; break;
  }
  switch (rnd.Range(0, 9)) {
    case 0: s.PriceCents = 1; break;
    case 1: s.PriceCents = 10000000; break;  // 100 000.00, the purchase limit
    case 2: s.PriceCents = rnd.Range(1, 99); break;
    default: s.PriceCents = rnd.Range(1, 500000); break;
  }
  // Mostly within the register's limits for the quantity; now and then beyond them.
  const bool fine = s.QuantityMilli % 10 != 0;
  const std::int64_t limit = s.QuantityMilli == 1000 ? 10000000 : fine ? 4000000 : 40000000;
  if (!rnd.Percent(2))
    while (s.PriceCents > 1 && (s.PriceCents * s.QuantityMilli + 500) / 1000 > limit) s.PriceCents /= 7;
  s.Section = rnd.Percent(1) ? (rnd.Percent(50) ? 0 : 9) : static_cast<int>(rnd.Range(1, 8));
  s.Deleted = rnd.Percent(5);
  return s;
}

std::vector<TDrawnLine> DrawLines(TSimRandom& rnd) {
  std::vector<TDrawnLine> lines;
  const auto n = rnd.Percent(70) ? rnd.Range(0, 3) : rnd.Range(4, 6);
  for (std::int64_t i = 0; i < n; ++i) lines.push_back({Text(rnd, 25), rnd.Percent(10)});
  return lines;
}

TDrawnFaults DrawFaults(TSimRandom& rnd, int sales) {
  TDrawnFaults f;
  // Where in the receipt's dialogue a fault may strike: its frames and bytes, roughly.
  const std::int64_t frames = 60 + 7 * static_cast<std::int64_t>(sales);
  const std::int64_t bytes = frames * 12;
  const auto p = rnd.Range(0, 99);
  const auto lineFaults = [&](TEmulatedLine::TLineFault::TKind kind, const char* name) {
    f.Kind = name;
    const auto n = rnd.Range(1, 3);
    for (std::int64_t i = 0; i < n; ++i)
      f.Line.push_back({kind, rnd.Percent(50), static_cast<std::uint64_t>(rnd.Range(0, bytes)),
                        static_cast<std::uint8_t>(rnd.Range(1, 255))});
    f.MayHideOutcome = true;
  };
  using K = TRegisterModel::TOutage::TKind;
  const auto outageMs = [&]() -> std::uint64_t {
    const auto q = rnd.Range(0, 9);
    if (q < 5) return static_cast<std::uint64_t>(rnd.Range(500, 20000));
    if (q < 8) return static_cast<std::uint64_t>(rnd.Range(20000, 120000));
    return 0;  // for ever
  };
  if (p < 40) return f;
  if (p < 48) {
    lineFaults(TEmulatedLine::TLineFault::TKind::Lose, "line loses a byte");
  } else if (p < 52) {
    lineFaults(TEmulatedLine::TLineFault::TKind::Add, "line adds a byte");
  } else if (p < 60) {
    lineFaults(TEmulatedLine::TLineFault::TKind::Garble, "line garbles a byte");
  } else if (p < 64) {
    f.Kind = "register busy";
    f.Busy = static_cast<int>(rnd.Range(1, 60));
    f.MayHideOutcome = true;
  } else if (p < 68) {
    f.Kind = "register refuses";
    f.Refused = static_cast<int>(rnd.Range(1, 15));
    f.MayHideOutcome = true;
  } else if (p < 76) {
    const bool before = rnd.Percent(50);
    f.Kind = before ? "silent before a frame" : "silent after a frame";
    f.Outages.push_back({before ? K::SilentBefore : K::SilentAfter, static_cast<std::uint64_t>(rnd.Range(1, frames)),
                         outageMs()});
    f.MayHideOutcome = true;
  } else if (p < 80) {
    f.Kind = "register restarts";
    f.Outages.push_back({K::Restart, static_cast<std::uint64_t>(rnd.Range(1, frames)),
                         static_cast<std::uint64_t>(rnd.Range(2000, 10000))});
    f.MayHideOutcome = true;
  } else if (p < 86) {
    f.Kind = "reply garbled";
    static const std::uint8_t kCommands[] = {0x06, 0x0B, 0x0E, 0x0E, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x16, 0x19, 0x20, 0x21};
    static const TFaultKind kKinds[] = {TFaultKind::NoEcho,      TFaultKind::WrongEcho,  TFaultKind::NoReply,
                                        TFaultKind::BadChecksum, TFaultKind::ShortReply, TFaultKind::LengthByte};
    const auto n = rnd.Range(1, 3);
    for (std::int64_t i = 0; i < n; ++i) {
      TFault fault{kCommands[rnd.Range(0, 13)], static_cast<int>(rnd.Range(1, 30)), static_cast<int>(rnd.Range(1, 12)),
                   kKinds[rnd.Range(0, 5)], static_cast<int>(rnd.Range(1, 40))};
      f.Replies.push_back(fault);
    }
    f.MayHideOutcome = true;
  } else if (p < 88) {
    const bool loses = rnd.Percent(50);
    f.Kind = loses ? "purchase buffer loses a purchase" : "purchase buffer changes a purchase";
    (loses ? f.Dialogue.BufferLosesPurchase : f.Dialogue.BufferWrongPrice) = static_cast<int>(rnd.Range(1, 3));
  } else if (p < 90) {
    f.Kind = "non-cash close refused";
    f.Dialogue.CreditClosesRefused = static_cast<int>(rnd.Range(1, 3));
  } else if (p < 92) {
    f.Kind = "close not reported";
    f.Dialogue.ClosesNotReported = 1;
  } else if (p < 94) {
    const bool notTaken = rnd.Percent(50);
    f.Kind = notTaken ? "purchase not taken" : "no request for a PLU";
    if (notTaken) {
      f.Dialogue.PurchasesNotTaken = 1;
    } else {
      f.Dialogue.PLUsBeforeNoRequest = static_cast<int>(rnd.Range(0, 4));
      f.Dialogue.NoRequestAfterPLU = 1;
    }
  } else if (p < 96) {
    f.Kind = "silent after the close";
    f.Dialogue.SilentAfterClose = true;
    f.Dialogue.SilentAfterCloseMs = outageMs();  // the line mended within the cashier's tries, or not
    f.MayHideOutcome = true;
  } else {
    const auto q = rnd.Range(0, 2);
    f.Kind = q == 0 ? "register not in its cash mode" : q == 1 ? "control tape to print" : "journal full";
    f.ModeNotInitial = q == 0;
    f.ControlTape = q == 1;
    f.JournalFull = q == 2;
  }
  return f;
}

// Faults of the close, the keys, the sanction and the 1C process. They are drawn from a stream of
// their own, for a share of the receipts the faults above left alone, so that every receipt those
// faults strike stays the receipt it was for its seed.
void DrawLateFault(TSimRandom& rnd, TDrawnFaults& f, int sales) {
  if (f.Kind != "none" || !rnd.Percent(50)) return;
  const auto p = rnd.Range(0, 99);
  if (p < 30) {
    f.Kind = "close taken, its answer lost";
    // Once (the frame sent again is refused or finds nothing to do) or for every try of it.
    f.CloseAnswersLost = rnd.Percent(50) ? 1 : static_cast<int>(rnd.Range(2, 12));
    static const TFaultKind kLost[] = {TFaultKind::NoEcho, TFaultKind::NoReply, TFaultKind::WrongEcho};
    f.CloseAnswerLost = kLost[rnd.Range(0, 2)];
    f.MayHideOutcome = true;
  } else if (p < 42) {
    f.Kind = "total key does nothing";
    f.CloseNeedsTotal = true;
    f.Dialogue.KeysIgnored[22] = static_cast<int>(rnd.Range(1, 3));
  } else if (p < 54) {
    // The keys the receipt is made with: "0" (the opening keys of some models), the return key,
    // the total, the reset and the close.
    static const std::uint8_t kKeys[] = {0, 17, 22, 23, 31};
    const std::uint8_t k = kKeys[rnd.Range(0, 4)];
    f.Kind = "key ignored";
    f.Dialogue.KeysIgnored[k] = static_cast<int>(rnd.Range(1, 3));
    f.MayHideOutcome = true;
  } else if (p < 66) {
    f.Kind = "sanction frame ignored";
    f.Replies.push_back(TFault{0x0F, static_cast<int>(rnd.Range(1, sales + 4)), static_cast<int>(rnd.Range(1, 3)),
                               TFaultKind::Ignored});
    f.MayHideOutcome = true;
  } else {
    // The dead process sends nothing more: the register hears nothing from the drawn frame on,
    // whether it took that frame or not, or from the close it took. The register itself is
    // sound; the sim lets it be heard again when 1C is started anew.
    using K = TRegisterModel::TOutage::TKind;
    const std::int64_t frames = 60 + 7 * static_cast<std::int64_t>(sales);
    const auto q = rnd.Range(0, 9);
    if (q < 7) {
      f.Kind = q < 4 ? "1C dies: silent after a frame" : "1C dies: silent before a frame";
      f.Outages.push_back({q < 4 ? K::SilentAfter : K::SilentBefore, static_cast<std::uint64_t>(rnd.Range(1, frames)), 0});
    } else {
      f.Kind = "1C dies: at the close";
      f.DiesAtClose = true;
    }
    f.ProcessDies = true;
    f.RestartMs = static_cast<std::uint64_t>(rnd.Range(20000, 300000));
    f.MayHideOutcome = true;
  }
}

// Where the register differs from the one the driver was first written against: each value one a
// register of the family may plausibly show. A register that showed an open receipt neither in
// its status nor in its mode byte could not be told from an idle one by any program; it is drawn
// only where the opening keys cancel a receipt whatever the register shows.
void DrawBehaviour(TSimRandom& rnd, TDrawnReceipt& r) {
  TDialogueBehaviour& b = r.Behaviour;
  if (rnd.Percent(40)) return;
  b.ModeFollowsReceipt = !rnd.Percent(40);
  b.StatusShowsReceipt = !rnd.Percent(30);
  if (!b.ModeFollowsReceipt && !b.StatusShowsReceipt && !KeysCancelReceipt(r.Profile)) b.StatusShowsReceipt = true;
  b.IdleState = rnd.Percent(40) ? 1 : 0;
  b.RefusesCloseWithoutReceipt = !rnd.Percent(40);
  b.CloseNeedsTotal = rnd.Percent(40);
  b.SanctionBlocksKeys = !rnd.Percent(40);
}

TTable BodyTable(bool withSection) {
  std::vector<dbftest::TField> fields = {{"NAME", 'C', 40}, {"PRICE", 'N', 12, 2}, {"KOLVO", 'N', 10, 3}};
  if (withSection) fields.push_back({"OTDEL", 'N', 2});
  return TTable(fields);
}

std::string Decimal(std::int64_t value, int decimals) {
  char buf[48];
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::snprintf(buf, sizeof buf, "%lld.%0*lld", static_cast<long long>(value / scale), decimals,
                static_cast<long long>(value % scale));
  return buf;
}

void DrawRegister(TSimRandom& rnd, TDrawnReceipt& r) {
  r.Profile = kProfiles[rnd.Range(0, static_cast<std::int64_t>(sizeof kProfiles / sizeof kProfiles[0]) - 1)];
  r.SanctionBeforeClose = rnd.Percent(30);
  r.DiscountSetting = rnd.Percent(85);
  r.ReceiptNumber = static_cast<int>(rnd.Range(1, 60000));
  r.ShiftNumber = static_cast<int>(rnd.Range(1, 9999));
  r.JournalUsed = static_cast<int>(rnd.Percent(90) ? rnd.Range(0, 1500) : rnd.Range(1900, 1999));
}

// Names as 1C passes them: Cyrillic capitals and small letters with Ё and ё, Latin letters,
// digits and signs, now and then a line feed or a tab, and longer than the register prints.
std::u16string FiscalName(TSimRandom& rnd) {
  std::u16string s;
  const auto n = rnd.Range(0, 30);
  for (std::int64_t i = 0; i < n; ++i) {
    switch (rnd.Range(0, 9)) {
      case 0: case 1: case 2: s += static_cast<char16_t>(rnd.Range(0x410, 0x42F)); break;  // А..Я
      case 3: case 4: case 5: s += static_cast<char16_t>(rnd.Range(0x430, 0x44F)); break;  // а..я
      case 6: s += rnd.Percent(50) ? u'\u0401' : u'\u0451'; break;                          // Ё, ё
      case 7: s += static_cast<char16_t>(rnd.Percent(50) ? rnd.Range('A', 'Z') : rnd.Range('a', 'z')); break;
      case 8: s += static_cast<char16_t>(rnd.Range('0', '9')); break;
      default: s += u" .,%-/\"*"[rnd.Range(0, 7)]; break;
    }
  }
  if (!s.empty() && rnd.Percent(3)) s[static_cast<std::size_t>(rnd.Range(0, static_cast<std::int64_t>(s.size()) - 1))] = rnd.Percent(50) ? u'\n' : u'\t';
  return s;
}

std::u16string HexDigits(TSimRandom& rnd, int n) {
  std::u16string s;
  for (int i = 0; i < n; ++i) s += u"0123456789ABCDEFabcdef"[rnd.Range(0, 21)];
  return s;
}

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The register's cost of a sale in cents, half up.
std::int64_t CostCents(const TDrawnSale& s) { return (s.PriceCents * s.QuantityMilli + 500) / 1000; }

void DrawFiscal(TSimRandom& rnd, TDrawnReceipt& r) {
  r.Fiscal = true;
  TDrawnFiscal& f = r.F;
  f.IsFiscal = !rnd.Percent(3);
  f.IsReturn = rnd.Percent(15);
  const int n = SalesCount(rnd);
  std::int64_t total = 0;
  for (int i = 0; i < n; ++i) {
    TFiscalLine l;
    l.Name = FiscalName(rnd);
    const TDrawnSale s = DrawSale(rnd);
    l.Quantity = static_cast<double>(s.QuantityMilli) / 1000;
    l.Price = static_cast<double>(s.PriceCents) / 100;
    l.Section = s.Section;
    l.Sold = s;
    const std::int64_t cost = CostCents(s);
    const auto a = rnd.Range(0, 9);
    if (a < 7 || cost < 2) {
      l.Amount = l.Price * l.Quantity;  // as the host multiplies
    } else if (a < 8) {
      // Off by less than half a kopeck: still price × quantity.
      l.Amount = l.Price * l.Quantity + (rnd.Percent(50) ? 0.004 : -0.004);
    } else {
      // The host's discount on the line: sold as one unit at the amount.
      const std::int64_t amount = cost - rnd.Range(1, cost / 2);
      l.Amount = static_cast<double>(amount) / 100;
      l.Sold.PriceCents = amount;
      l.Sold.QuantityMilli = 1000;
    }
    total += CostCents(l.Sold);
    f.Lines.push_back(l);
  }
  const auto cents = [](std::int64_t c) { return static_cast<double>(c) / 100; };
  const auto p = rnd.Range(0, 99);
  if (p < 1) {
    f.Cash = -cents(rnd.Range(1, 100));  // refused before anything prints
  } else if (f.IsReturn) {
    if (p < 10) f.Card1 = cents(total);  // no refund to a card on this register
    else f.Cash = cents(total);
  } else if (p < 50) {
    f.Cash = cents(total + (rnd.Percent(50) ? 0 : rnd.Range(0, 500000)));  // with change
  } else if (p < 75 || total < 2) {
    const std::int64_t first = rnd.Percent(70) ? total : rnd.Range(0, total);
    f.Card1 = cents(first);
    f.Card2 = cents(total - first);
  } else {
    const std::int64_t card = rnd.Range(1, total - 1);
    f.Card1 = cents(card);
    f.Cash = cents(total - card + (rnd.Percent(50) ? 0 : rnd.Range(0, 100000)));
  }
  if (rnd.Percent(20)) {
    f.Egais = rnd.Percent(50) ? TDrawnFiscal::TEgais::BeforeClose : TDrawnFiscal::TEgais::AfterClose;
    f.Link = u"https://check.egais.ru?id=" + Ascii(std::to_string(rnd.Next() % 100000000)) + u"&dt=" +
             Ascii(std::to_string(rnd.Range(1000, 9999))) + u"&cn=" + HexDigits(rnd, static_cast<int>(rnd.Range(8, 40)));
    f.Kpp = Ascii(std::to_string(rnd.Range(100000000, 999999999)));
    f.Signature1 = HexDigits(rnd, 64);
    f.Signature2 = HexDigits(rnd, 64);
  }
  r.DrawerCents = rnd.Percent(90) ? total + rnd.Range(0, 10000000) : rnd.Range(0, total);
  r.Faults = DrawFaults(rnd, n);
  // A refused non-cash close needs a non-cash receipt to refuse.
  if (r.Faults.Dialogue.CreditClosesRefused > 0 && f.Card1 + f.Card2 <= 0 && !f.IsReturn && f.Cash >= 0) {
    f.Card1 = cents(total);
    f.Cash = 0;
  }
}

}  // namespace

std::uint64_t TSimRandom::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::int64_t TSimRandom::Range(std::int64_t lo, std::int64_t hi) {
  const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
  return lo + static_cast<std::int64_t>(Next() % span);
}

std::uint64_t ReceiptSeed(std::uint64_t runSeed, std::uint64_t index) {
  TSimRandom r(runSeed ^ (index * 0xD1B54A32D192ED03ull));
  return r.Next();
}

const char* MethodName(TMethod m) {
  switch (m) {
    case TMethod::PrnCheck: return "PrnCheck";
    case TMethod::PrnVozv: return "PrnVozv";
    default: return "PrnP";
  }
}

bool KeysCancelReceipt(const std::string& profile) {
  // 100F has no opening keys, the MK models press "0,0".
  return profile != "100F" && profile != "100MK" && profile != "100MK-01";
}

TDrawnReceipt DrawReceipt(std::uint64_t seed) {
  TSimRandom rnd(seed);
  TDrawnReceipt r;
  r.Seed = seed;
  DrawRegister(rnd, r);
  TSimRandom late(seed ^ 0x5EC0DA7E5EC0DA7Eull);
  DrawBehaviour(late, r);
  // Which object prints is drawn apart from the rest, so that the receipt-online receipts of a
  // seed stay the receipts they were before the fiscal object joined.
  TSimRandom which(seed ^ 0xF15CA1F15CA1F15Cull);
  if (which.Percent(25)) {
    DrawFiscal(rnd, r);
    DrawLateFault(late, r.Faults, static_cast<int>(r.F.Lines.size()));
    return r;
  }

  const auto m = rnd.Range(0, 99);
  r.Method = m < 75 ? TMethod::PrnCheck : m < 90 ? TMethod::PrnVozv : TMethod::PrnP;
  r.EmptyBody = r.Method != TMethod::PrnP && rnd.Percent(2);
  if (r.Method != TMethod::PrnP && !r.EmptyBody) {
    const int n = SalesCount(rnd);
    for (int i = 0; i < n; ++i) r.Sales.push_back(DrawSale(rnd));
    if (rnd.Percent(2)) {
      const auto d = rnd.Range(0, 2);
      r.Damage = d == 0 ? TDamage::PriceNotANumber : d == 1 ? TDamage::FileCutShort : TDamage::FieldMissing;
    }
  }
  r.Header = DrawLines(rnd);
  r.Footer = DrawLines(rnd);
  if (r.Method == TMethod::PrnCheck) {
    r.Discount = rnd.Percent(70) ? 0 : rnd.Percent(97) ? static_cast<int>(rnd.Range(-99, 99)) : (rnd.Percent(50) ? 100 : -100);
    r.Credit = rnd.Percent(25) ? static_cast<int>(rnd.Range(1, 5)) : 0;
    const auto c = rnd.Range(0, 9);
    r.CashKind = c == 0 ? TDrawnReceipt::TCash::Empty : c == 1 ? TDrawnReceipt::TCash::Text : TDrawnReceipt::TCash::Number;
    r.Cash = static_cast<double>(rnd.Range(0, 10000000)) / 100;
  }
  std::int64_t total = 0;
  for (const TDrawnSale& s : r.Sales) total += (s.PriceCents * s.QuantityMilli + 500) / 1000;
  r.DrawerCents = rnd.Percent(90) ? total + rnd.Range(0, 10000000) : rnd.Range(0, total);

  r.Faults = DrawFaults(rnd, static_cast<int>(r.Sales.size()));
  DrawLateFault(late, r.Faults, static_cast<int>(r.Sales.size()));
  // A refused non-cash close needs a non-cash receipt to refuse.
  if (r.Faults.Dialogue.CreditClosesRefused > 0 && r.Method == TMethod::PrnCheck && r.Credit == 0) r.Credit = 1;
  return r;
}

void WriteTables(const TDrawnReceipt& r, const std::string& folder) {
  if (r.Method != TMethod::PrnP) {
    TTable body = BodyTable(r.Damage != TDamage::FieldMissing);
    std::size_t damaged = r.Sales.size();
    if (r.Damage == TDamage::PriceNotANumber)
      for (std::size_t i = 0; i < r.Sales.size(); ++i)
        if (!r.Sales[i].Deleted) damaged = i;  // the last live one
    for (std::size_t i = 0; i < r.Sales.size(); ++i) {
      const TDrawnSale& s = r.Sales[i];
      const std::string price = i == damaged ? "abc" : Decimal(s.PriceCents, 2);
      body.Add({s.NameDos, price, Decimal(s.QuantityMilli, 3), std::to_string(s.Section)}, s.Deleted ? '*' : ' ');
    }
    std::string bytes = body.Bytes();
    // The last record loses its end: the file was copied while 1C was still writing it.
    if (r.Damage == TDamage::FileCutShort && !r.Sales.empty()) bytes.resize(bytes.size() - 12);
    dbftest::WriteFile(folder + "/Check.dbf", bytes);
  }
  for (const auto& [name, lines] : {std::pair{"CheckZG.dbf", &r.Header}, std::pair{"CheckKN.dbf", &r.Footer}}) {
    TTable t({{"NAME", 'C', 40}});
    for (const TDrawnLine& l : *lines) t.Add({l.TextDos}, l.Deleted ? '*' : ' ');
    dbftest::WriteFile(folder + "/" + name, t.Bytes());
  }
}

void ApplyToRegister(const TDrawnReceipt& r, TRegisterModel& reg, TEmulatedLine& line) {
  reg.SetCashCents(static_cast<std::uint64_t>(r.DrawerCents));
  reg.SetSetting(4, r.DiscountSetting ? 1 : 0);
  reg.SetReceiptNumber(static_cast<std::uint16_t>(r.ReceiptNumber));
  reg.SetShift(static_cast<std::uint16_t>(r.ShiftNumber));
  TJournalEntry old;
  for (int slot = 1; slot <= r.JournalUsed; ++slot) reg.WriteSlot(slot, old);
  reg.Dialogue.SanctionBeforeClose = r.SanctionBeforeClose;

  const TDrawnFaults& f = r.Faults;
  line.LineFaults = f.Line;
  reg.Outages = f.Outages;
  reg.Faults = f.Replies;
  reg.BusyAnswers = f.Busy;
  reg.RefusedAnswers = f.Refused;
  reg.Dialogue.Faults = f.Dialogue;
  reg.Dialogue.Behaviour = r.Behaviour;
  if (f.CloseNeedsTotal) reg.Dialogue.Behaviour.CloseNeedsTotal = true;
  reg.SetState(reg.Dialogue.Behaviour.IdleState);
  if (f.ModeNotInitial) reg.SetMode(3);
  if (f.ControlTape) reg.Ram[reg.Layout().TapeFlag1] = 1;
  if (f.JournalFull)
    for (int slot = r.JournalUsed + 1; slot <= 2000; ++slot) reg.WriteSlot(slot, old);
}

std::string BehaviourText(const TDialogueBehaviour& b) {
  const TDialogueBehaviour first;
  std::string s;
  const auto add = [&](bool differs, const char* what) {
    if (differs) s += (s.empty() ? "" : ", ") + std::string(what);
  };
  add(b.ModeFollowsReceipt != first.ModeFollowsReceipt, "mode byte does not show a receipt");
  add(b.StatusShowsReceipt != first.StatusShowsReceipt, "status does not show a receipt");
  add(b.IdleState != first.IdleState, "idle state 1");
  add(b.RefusesCloseWithoutReceipt != first.RefusesCloseWithoutReceipt, "a repeated non-cash close taken quietly");
  add(b.CloseNeedsTotal != first.CloseNeedsTotal, "close needs the total");
  add(b.SanctionBlocksKeys != first.SanctionBlocksKeys, "keys taken while a sanction is due");
  return s;
}

std::string Describe(const TDrawnReceipt& r) {
  if (r.Fiscal) {
    const TDrawnFiscal& f = r.F;
    char buf[320];
    std::snprintf(buf, sizeof buf, "fiscal %s%s receipt on %s%s: %zu lines, cash %.2f, card %.2f + %.2f, ЕГАИС %s; fault: %s",
                  f.IsFiscal ? "" : "non-fiscal ", f.IsReturn ? "return" : "sale", r.Profile.c_str(),
                  r.SanctionBeforeClose ? " (sanction before the close)" : "", f.Lines.size(), f.Cash, f.Card1, f.Card2,
                  f.Egais == TDrawnFiscal::TEgais::None ? "none" : f.Egais == TDrawnFiscal::TEgais::BeforeClose ? "before the close" : "after the close",
                  r.Faults.Kind.c_str());
    const std::string b = BehaviourText(r.Behaviour);
    return b.empty() ? buf : buf + ("; register: " + b);
  }
  int deleted = 0;
  for (const TDrawnSale& s : r.Sales) deleted += s.Deleted;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s on %s%s: %zu sales (%d deleted)%s, %zu header and %zu end lines, discount %d, credit %d; fault: %s",
                MethodName(r.Method), r.Profile.c_str(), r.SanctionBeforeClose ? " (sanction before the close)" : "",
                r.Sales.size(), deleted,
                r.Damage == TDamage::None ? "" : r.Damage == TDamage::PriceNotANumber ? ", a price not a number"
                                                 : r.Damage == TDamage::FileCutShort ? ", the file cut short"
                                                                                    : ", no OTDEL field",
                r.Header.size(), r.Footer.size(), r.Discount, r.Credit, r.Faults.Kind.c_str());
  const std::string b = BehaviourText(r.Behaviour);
  return b.empty() ? buf : buf + ("; register: " + b);
}
