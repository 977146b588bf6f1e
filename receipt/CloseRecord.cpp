// The record of a close whose outcome went unseen, as a small text file of "key=value" lines.
// Texts (names, header and end lines, Windows-1251) are kept as hexadecimal digits, so no byte of
// a name can break a line or forge a key.
#include "CloseRecord.h"

#include "platform/FileSystem.h"
#include "platform/Hex.h"


namespace {

// The first line of every record. Parse refuses any text whose first line differs, so a file of
// another format is never read as a record.
const char kMagic[] = "pelarcom close record 1";

// Each byte of the text becomes hexadecimal digits, which FromHex below turns back into bytes.
std::string HexText(const std::string& text) { return HexBytes(text, "", false); }

bool FromHex(const std::string& hex, std::string& text) {
  // Two digits make one byte, so an odd length is refused. On any failure `text` may already hold
  // part of the bytes.
  if (hex.size() % 2 != 0) return false;
  text.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int byte = 0;
    for (std::size_t k = i; k < i + 2; ++k) {
      const char c = hex[k];
      // Digits of either case are accepted and anything else fails. For example, "4a" gives
      // 4*16+10 = 74.
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return false;
      byte = byte * 16 + digit;
    }
    text.push_back(static_cast<char>(byte));
  }
  return true;
}

// A decimal integer with an optional minus sign and nothing else, within 64 bits.
bool ToInt64(const std::string& s, std::int64_t& value) {
  const bool negative = !s.empty() && s[0] == '-';
  const std::size_t start = negative ? 1 : 0;
  // The limit of 18 digits keeps v*10 within 64 bits. An empty string or a lone "-" fails, and so
  // does any longer number, even one that would fit.
  if (s.size() == start || s.size() - start > 18) return false;
  std::int64_t v = 0;
  for (std::size_t i = start; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

template <class T>
bool ToInt(const std::string& s, T& value) {
  std::int64_t v = 0;
  if (!ToInt64(s, v)) return false;
  value = static_cast<T>(v);
  // Narrowing is checked by widening back. An int32 given "3000000000" changes value and fails,
  // though `value` has already been overwritten.
  return static_cast<std::int64_t>(value) == v;
}

}  // namespace

bool TCloseRecord::SameReceipt(const TCloseRecord& o) const {
  // ReceiptNumber, FirstFreeSlot and WrittenMs are left out. All three slots of Header and Footer
  // are compared, including those beyond the counts.
  if (Sales.size() != o.Sales.size() || HeaderCount != o.HeaderCount || FooterCount != o.FooterCount ||
      Header != o.Header || Footer != o.Footer || DiscountPercent != o.DiscountPercent || NonCash != o.NonCash ||
      IsReturn != o.IsReturn)
    return false;
  for (std::size_t i = 0; i < Sales.size(); ++i) {
    const TSaleSlot &a = Sales[i], &b = o.Sales[i];
    if (a.Name != b.Name || a.Price != b.Price || a.Quantity != b.Quantity || a.Section != b.Section) return false;
  }
  return true;
}

std::string FormatCloseRecord(const TCloseRecord& r, std::int64_t serial) {
  std::string out = std::string(kMagic) + "\n";
  // Values are written as they stand, so only numbers and hex digits go in, and neither can hold a
  // newline or '='.
  const auto line = [&out](const char* key, const std::string& value) { out += std::string(key) + "=" + value + "\n"; };
  line("serial", std::to_string(serial));
  line("receipt", std::to_string(r.ReceiptNumber));
  line("slot", std::to_string(r.FirstFreeSlot));
  line("written", std::to_string(r.WrittenMs));
  line("discount", std::to_string(r.DiscountPercent));
  line("noncash", r.NonCash ? "1" : "0");
  line("return", r.IsReturn ? "1" : "0");
  // At most three lines of each kind, matching the arrays. Parse refuses a fourth.
  for (int i = 0; i < r.HeaderCount && i < 3; ++i) line("header", HexText(r.Header[static_cast<std::size_t>(i)]));
  for (int i = 0; i < r.FooterCount && i < 3; ++i) line("footer", HexText(r.Footer[static_cast<std::size_t>(i)]));
  // A sale line is Name;Price;Quantity;Section. The name is hex, so it cannot contain ';'.
  for (const TSaleSlot& s : r.Sales)
    line("sale", HexText(s.Name) + ";" + std::to_string(s.Price) + ";" + std::to_string(s.Quantity) + ";" +
                     std::to_string(s.Section));
  // The count of sales is written last, and Parse checks it against the sales it read.
  line("end", std::to_string(r.Sales.size()));
  return out;
}

namespace {

// The text split at `separator`; a text ending in it gives no empty last part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // "a;;b" gives "a", "", "b"; "a\n" gives only "a"; an empty text gives no parts.
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

bool ParseCloseRecord(const std::string& text, std::int64_t serial, TCloseRecord& record) {
  const std::vector<std::string> lines = Split(text, '\n');
  // The newline that Format puts after the end line adds no empty line. A doubled one would add an
  // empty line, which has no '=' and fails.
  if (lines.empty() || lines[0] != kMagic) return false;
  TCloseRecord r;
  bool serialSeen = false, ended = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (ended) return false;  // nothing may follow the end
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    std::int64_t n = 0;
    // Keys may repeat. A later receipt, slot or written value overwrites the earlier one, and each
    // serial is checked against the register's.
    if (key == "serial") {
      if (!ToInt64(value, n) || n != serial) return false;
      serialSeen = true;
    } else if (key == "receipt") {
      if (!ToInt(value, r.ReceiptNumber)) return false;
    } else if (key == "slot") {
      if (!ToInt(value, r.FirstFreeSlot)) return false;
    } else if (key == "written") {
      if (!ToInt64(value, r.WrittenMs)) return false;
    } else if (key == "discount") {
      if (!ToInt(value, r.DiscountPercent)) return false;
    } else if (key == "noncash" || key == "return") {
      if (value != "0" && value != "1") return false;
      (key == "noncash" ? r.NonCash : r.IsReturn) = value == "1";
    } else if (key == "header" || key == "footer") {
      int& count = key == "header" ? r.HeaderCount : r.FooterCount;
      // The count is checked before it indexes the three-slot array.
      if (count >= 3) return false;
      auto& texts = key == "header" ? r.Header : r.Footer;
      if (!FromHex(value, texts[static_cast<std::size_t>(count)])) return false;
      ++count;
    } else if (key == "sale") {
      // An empty name still gives four fields: ";100;1000;1" splits into "", "100", "1000", "1".
      const std::vector<std::string> f = Split(value, ';');
      TSaleSlot s;
      if (f.size() != 4 || !FromHex(f[0], s.Name) || !ToInt64(f[1], s.Price) || !ToInt64(f[2], s.Quantity) ||
          !ToInt(f[3], s.Section))
        return false;
      r.Sales.push_back(s);
    } else if (key == "end") {
      // The end line carries the count of sales: a file cut short is never taken for a record.
      if (!ToInt64(value, n) || n != static_cast<std::int64_t>(r.Sales.size())) return false;
      ended = true;
    } else {
      return false;
    }
  }
  // A text without a serial or end line fails. Since parsing fills the local `r`, `record` is left
  // unchanged on every failure.
  if (!serialSeen || !ended) return false;
  record = r;
  return true;
}

std::string CloseRecordPath(const std::string& dataFolder, std::int64_t serial) {
  // With an empty path Save refuses, Load reports None and Remove succeeds.
  if (dataFolder.empty()) return std::string();
  return dataFolder + fs::PathDelim + "Receipts" + fs::PathDelim + std::to_string(serial) + ".close";
}

bool SaveCloseRecord(const std::string& path, std::int64_t serial, const TCloseRecord& record) {
  if (path.empty()) return false;
  const std::size_t cut = path.find_last_of("\\/");
  // The folder is created first. A path without a separator is written as it stands.
  if (cut != std::string::npos && !fs::ForceDirectories(path.substr(0, cut))) return false;
  return fs::ReplaceFileContents(path, FormatCloseRecord(record, serial));
}

TRecordLoad LoadCloseRecord(const std::string& path, std::int64_t serial, TCloseRecord& record) {
  // A missing file is None, unlike a file that exists but cannot be read or parsed, which is
  // Damaged.
  if (path.empty() || !fs::FileExists(path)) return TRecordLoad::None;
  std::string text;
  if (!fs::ReadWholeFile(path, text)) return TRecordLoad::Damaged;
  return ParseCloseRecord(text, serial, record) ? TRecordLoad::Loaded : TRecordLoad::Damaged;
}

// An empty path counts as removed, so a record never written to a file is dropped without failure.
bool RemoveCloseRecord(const std::string& path) { return path.empty() || fs::RemoveFile(path); }
