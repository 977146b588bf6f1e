/*
 * Turns a receipt request into a PNG of the tape the register would print. Texts are converted to
 * Windows-1251 and purchases are built as the register's fields. The dialogue's receipt lines are
 * printed on an in-memory paper tape, which is drawn 24 columns wide.
 */
#include "ReceiptPicture.h"

#include "driver/SaleFields.h"
#include "emulator/PaperTape.h"
#include "emulator/ReceiptDialogue.h"
#include "emulator/ReceiptPrinter.h"
#include "emulator/TapeImage.h"
#include "platform/CodePage.h"

namespace svc {
namespace {

// Strips trailing spaces only; leading spaces and inner spacing stay as sent.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

std::string ReceiptPicturePng(const TReceiptRequest& r) {
  // The receipt as the register receives it: the same fields the purchase answers carry.
  TReceiptDialogue d;
  for (const std::string& line : r.Header) d.Header.push_back(Trimmed(cp::Utf8ToWin1251(line)));
  for (const std::string& line : r.Footer) d.Footer.push_back(Trimmed(cp::Utf8ToWin1251(line)));
  // An empty receipt gets no purchases, even though its Lines are already refused when parsing.
  if (r.Kind != TKind::Empty) {
    for (const TLine& line : r.Lines) {
      TRegisterPurchase p;
      const std::vector<std::uint8_t> name = SaleNameField(cp::Utf8ToWin1251(line.Name));
      p.Name.assign(name.begin(), name.end());
      p.PriceCents = PriceDigits(line.Price * 100);
      const std::int64_t quantity = line.Quantity * 10;  // ten-thousandths, as the engine holds it
      // Quantity 1.000 is parsed as 1000 thousandths, which becomes 10000 here; in that case the
      // quantity digits stay unset, as for a plain single item.
      if (quantity != 10000) {
        const TQuantityDigits q = QuantityDigits(quantity);
        p.QuantityDigits = q.Digits;
        p.Decimals = q.Decimals;
      }
      p.Section = static_cast<int>(line.Department);
      d.Purchases.push_back(p);
    }
  }
  // Only a sale carries the discount and card payment; the parser already refuses them for the
  // other kinds.
  if (r.Kind == TKind::Sale) {
    d.DiscountPercent = static_cast<int>(-r.Discount);
    d.NonCash = r.Card;
  }
  d.Return = r.Kind == TKind::Return;
  TPaperTape tape;
  for (const std::string& line : ReceiptLines(d)) tape.Print(line);
  TTapeLayout layout;
  layout.Columns = 24;  // the receipt's own width
  return TapeToPng(tape, layout);
}

}  // namespace svc
