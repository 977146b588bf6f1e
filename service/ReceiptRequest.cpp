/*
 * Parses a receipt request body and writes a request back as canonical JSON. The nlohmann SAX
 * parser feeds TBuilder, which builds a TNode tree that keeps numbers as their source text,
 * refuses duplicate keys and limits nesting depth. TReader then walks the tree field by field into
 * a TReceiptRequest. ParseDecimal turns numbers into fixed-point integers and CheckText checks
 * texts, and every error names the field path it concerns. ParseReceiptRequest assigns the output
 * only on success.
 */
#include "ReceiptRequest.h"

#include "platform/CodePage.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

namespace svc {
namespace {

using json = nlohmann::json;

// The body as read: numbers kept as the text they were written in, so that a price is taken to
// the hundredth exactly and never through a binary fraction.
struct TNode {
  // The type decides which field is meaningful: Flag for Bool, Text for Number and String, Members
  // for Object, and Items for Array.
  enum class TType { Null, Bool, Number, String, Object, Array } Type = TType::Null;
  bool Flag = false;
  std::string Text;
  // A vector of pairs keeps the body's member order, and key() scans it to catch a repeated name.
  std::vector<std::pair<std::string, TNode>> Members;
  std::vector<TNode> Items;
};

const char* TypeName(TNode::TType t) {
  switch (t) {
    case TNode::TType::Null: return "null";
    case TNode::TType::Bool: return "a Boolean";
    case TNode::TType::Number: return "a number";
    case TNode::TType::String: return "a string";
    case TNode::TType::Object: return "an object";
    case TNode::TType::Array: return "an array";
  }
  return "?";
}

// Builds TNode from the JSON library's events. The library's own parser keeps no recursion, and
// the depth is refused here before anything deeper is built.
class TBuilder {
 public:
  TNode Root;
  // Only the first failure is kept; later callbacks do not overwrite it.
  std::string Why;

  bool null() { return Add(TNode{}); }
  bool boolean(bool v) {
    TNode n;
    n.Type = TNode::TType::Bool;
    n.Flag = v;
    return Add(std::move(n));
  }
  bool number_integer(json::number_integer_t v) { return Number(std::to_string(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return Number(std::to_string(v)); }
  // Floats keep the raw text, so "12.50" reaches ParseDecimal digit for digit. Integers are
  // re-rendered, which loses nothing.
  bool number_float(json::number_float_t, const std::string& raw) { return Number(raw); }
  bool string(std::string& v) {
    TNode n;
    n.Type = TNode::TType::String;
    n.Text = std::move(v);
    return Add(std::move(n));
  }
  bool binary(json::binary_t&) { return Fail("binary values are not JSON"); }
  bool start_object(std::size_t) { return Open(TNode::TType::Object); }
  bool start_array(std::size_t) { return Open(TNode::TType::Array); }
  // A repeated key is refused rather than letting one value silently replace another. The key
  // waits in keys_.back() until its value is added.
  bool key(std::string& k) {
    for (const auto& m : open_.back().Members)
      if (m.first == k) return Fail("the field \"" + Printable(k) + "\" is given twice");
    keys_.back() = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  // Returning false stops the parse; the byte position goes into the message.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    if (Why.empty()) Why = "not valid JSON (byte " + std::to_string(position) + ")";
    return false;
  }

 private:
  // open_ is a stack of containers being filled. keys_ runs parallel to it, with one pending key
  // per open container.
  std::vector<TNode> open_;
  std::vector<std::string> keys_;
  bool done_ = false;

  static std::string Printable(const std::string& s) {
    std::string out;
    // Keeps at most the first 40 bytes and turns every byte outside printable ASCII into '?', so a
    // multibyte UTF-8 character becomes several '?'.
    for (char c : s.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
  }
  bool Fail(const std::string& why) {
    if (Why.empty()) Why = why;
    return false;
  }
  bool Number(const std::string& text) {
    TNode n;
    n.Type = TNode::TType::Number;
    n.Text = text;
    return Add(std::move(n));
  }
  bool Open(TNode::TType type) {
    // open_ counts the containers still open, so the container that would be nested MaxNesting+1
    // deep is refused before it is built.
    if (open_.size() >= MaxNesting) return Fail("nested deeper than " + std::to_string(MaxNesting) + " levels");
    TNode n;
    n.Type = type;
    open_.push_back(std::move(n));
    keys_.emplace_back();
    return true;
  }
  bool Close() {
    // The finished container is moved into its parent, or becomes Root when nothing encloses it.
    TNode n = std::move(open_.back());
    open_.pop_back();
    keys_.pop_back();
    return Add(std::move(n));
  }
  bool Add(TNode n) {
    // An empty stack means the value just completed is the outermost one.
    if (open_.empty()) {
      Root = std::move(n);
      done_ = true;
      return true;
    }
    TNode& top = open_.back();
    if (top.Type == TNode::TType::Object)
      top.Members.emplace_back(std::move(keys_.back()), std::move(n));
    else
      top.Items.push_back(std::move(n));
    return true;
  }
};

// A plain decimal ("-12.50"; no exponent) as an integer count of 10^-places, with at most
// `maxWhole` digits before the point and no non-zero digit beyond `places` after it.
bool ParseDecimal(const std::string& text, int places, std::size_t maxWhole, std::int64_t& value, std::string& why) {
  // The text has already passed JSON number grammar, so only digits, '-', '.', exponent letters
  // and signs can occur. At most 9 whole digits plus at most 3 places keeps the value within 12
  // digits, well inside int64.
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  if (text.find_first_of("eE") != std::string::npos) {
    why = "write the number without an exponent";
    return false;
  }
  // For "-12.5" with 2 places, whole is "12" and fraction is "5". The digits give 125, padding
  // gives 1250, and the result is -1250.
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(i, point == std::string::npos ? std::string::npos : point - i);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  if (whole.empty() || whole.size() > maxWhole) {
    why = "out of range";
    return false;
  }
  std::int64_t v = 0;
  for (char c : whole) v = v * 10 + (c - '0');
  // Extra fraction digits are accepted only as zeros: "1.230" with 2 places gives 123, while
  // "1.235" is refused.
  for (std::size_t k = 0; k < fraction.size(); ++k) {
    if (static_cast<int>(k) < places) {
      v = v * 10 + (fraction[k] - '0');
    } else if (fraction[k] != '0') {
      why = places == 0 ? "must be a whole number" : "at most " + std::to_string(places) + " decimal places";
      return false;
    }
  }
  // Pads the missing places, so "7" with 2 places becomes 700.
  for (int k = static_cast<int>(fraction.size()); k < places; ++k) v *= 10;
  value = negative ? -v : v;
  return true;
}

// A text for the register: UTF-8 that Windows-1251 holds, no control characters, bounded.
bool CheckText(const std::string& text, std::string& why) {
  // The limit is in UTF-8 bytes, not characters.
  if (text.size() > MaxTextBytes) {
    why = "longer than " + std::to_string(MaxTextBytes) + " bytes";
    return false;
  }
  // UTF-8 multibyte sequences use only bytes of 0x80 and above, so this loop sees only ASCII
  // controls and DEL.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) {
      why = "control characters are not printed";
      return false;
    }
  std::string narrow;
  if (!cp::Utf8ToWin1251Exact(text, narrow)) {
    why = "a character the register's code page (Windows-1251) does not have";
    return false;
  }
  // C1 controls are letters of no kind in Windows-1251 either; U+0080..U+009F pass the code page.
  for (std::size_t k = 0; k + 1 < text.size(); ++k)
    if (static_cast<unsigned char>(text[k]) == 0xC2 && static_cast<unsigned char>(text[k + 1]) < 0xA0) {
      why = "control characters are not printed";
      return false;
    }
  return true;
}

class TReader {
 public:
  std::string Why;

  // Unlike TBuilder's Fail, this overwrites Why; callers return at once on the first failure. A
  // resulting message looks like "lines[2].price: at most 2 decimal places".
  bool Fail(const std::string& where, const std::string& why) {
    Why = where + ": " + why;
    return false;
  }
  bool Expect(const TNode& n, TNode::TType type, const std::string& where) {
    if (n.Type == type) return true;
    return Fail(where, std::string("must be ") + TypeName(type) + ", not " + TypeName(n.Type));
  }
  bool Decimal(const TNode& n, const std::string& where, int places, std::size_t maxWhole, std::int64_t& v) {
    if (!Expect(n, TNode::TType::Number, where)) return false;
    std::string why;
    // Fail always returns false, so a parse failure yields false with Why set.
    return ParseDecimal(n.Text, places, maxWhole, v, why) || Fail(where, why);
  }
  bool Text(const TNode& n, const std::string& where, std::string& out) {
    if (!Expect(n, TNode::TType::String, where)) return false;
    std::string why;
    if (!CheckText(n.Text, why)) return Fail(where, why);
    out = n.Text;
    return true;
  }
  bool Texts(const TNode& n, const std::string& where, std::vector<std::string>& out) {
    if (!Expect(n, TNode::TType::Array, where)) return false;
    // The count is checked before any item is read.
    if (n.Items.size() > MaxPrintLines) return Fail(where, "at most " + std::to_string(MaxPrintLines) + " lines");
    for (std::size_t k = 0; k < n.Items.size(); ++k) {
      out.emplace_back();
      if (!Text(n.Items[k], where + "[" + std::to_string(k) + "]", out.back())) return false;
    }
    return true;
  }
  bool Line(const TNode& n, const std::string& where, TLine& line) {
    if (!Expect(n, TNode::TType::Object, where)) return false;
    bool name = false, price = false, quantity = false, department = false;
    for (const auto& [k, v] : n.Members) {
      const std::string at = where + "." + k;
      // Price has 2 places, quantity 3 and department none, each with up to 9 whole digits. Names
      // cannot repeat, because the builder refused duplicate keys.
      if (k == "name") name = Text(v, at, line.Name);
      else if (k == "price") price = Decimal(v, at, 2, 9, line.Price);
      else if (k == "quantity") quantity = Decimal(v, at, 3, 9, line.Quantity);
      else if (k == "department") department = Decimal(v, at, 0, 9, line.Department);
      else return Fail(at, "unknown field");
      // A failed Text or Decimal has set Why, so this ends the line at its first bad field.
      if (!Why.empty()) return false;
    }
    if (!name) return Fail(where + ".name", "missing");
    if (!price) return Fail(where + ".price", "missing");
    if (!quantity) return Fail(where + ".quantity", "missing");
    if (!department) return Fail(where + ".department", "missing");
    return true;
  }
  // Fields may come in any order; the cross-field rules run after the loop, once every field has
  // been seen.
  bool Request(const TNode& root, TReceiptRequest& r) {
    if (!Expect(root, TNode::TType::Object, "body")) return false;
    bool kind = false, hasCash = false, hasDiscount = false, hasPayment = false, hasLines = false;
    for (const auto& [k, v] : root.Members) {
      if (k == "kind") {
        std::string s;
        if (!Expect(v, TNode::TType::String, k)) return false;
        s = v.Text;
        if (s == "sale") r.Kind = TKind::Sale;
        else if (s == "return") r.Kind = TKind::Return;
        else if (s == "empty") r.Kind = TKind::Empty;
        else return Fail(k, "must be \"sale\", \"return\" or \"empty\"");
        kind = true;
      } else if (k == "payment") {
        if (!Expect(v, TNode::TType::String, k)) return false;
        if (v.Text != "cash" && v.Text != "card") return Fail(k, "must be \"cash\" or \"card\"");
        r.Card = v.Text == "card";
        hasPayment = true;
      } else if (k == "cash") {
        if (!Decimal(v, k, 2, 9, r.Cash)) return false;
        if (r.Cash < 0) return Fail(k, "must not be negative");
        hasCash = true;
      } else if (k == "discount") {
        if (!Decimal(v, k, 0, 9, r.Discount)) return false;
        hasDiscount = true;
      } else if (k == "header") {
        if (!Texts(v, k, r.Header)) return false;
      } else if (k == "footer") {
        if (!Texts(v, k, r.Footer)) return false;
      } else if (k == "lines") {
        if (!Expect(v, TNode::TType::Array, k)) return false;
        for (std::size_t i = 0; i < v.Items.size(); ++i) {
          r.Lines.emplace_back();
          if (!Line(v.Items[i], "lines[" + std::to_string(i) + "]", r.Lines.back())) return false;
        }
        hasLines = true;
      } else {
        // The unknown key is cut to 40 bytes in the message.
        return Fail(k.size() > 40 ? k.substr(0, 40) : k, "unknown field");
      }
    }
    if (!kind) return Fail("kind", "missing");
    // A return and an empty receipt are closed as the object's PrnVozv and PrnP close them: in
    // cash, with no discount; a body asking otherwise would be printed other than it asks.
    if (r.Kind != TKind::Sale) {
      // Each rule allows a field that is present only when it holds the default a sale-less close
      // uses: cash, zero cash and zero discount.
      if (r.Card) return Fail("payment", "only a sale can be paid by card");
      if (hasCash && r.Cash != 0) return Fail("cash", "only a sale takes cash");
      if (hasDiscount && r.Discount != 0) return Fail("discount", "only a sale takes a discount");
    }
    if (r.Kind == TKind::Empty && !r.Lines.empty()) return Fail("lines", "an empty receipt has no lines");
    if (r.Kind != TKind::Empty && !hasLines) return Fail("lines", "missing");
    (void)hasPayment;
    return true;
  }
};

}  // namespace

bool ParseReceiptRequest(std::string_view body, TReceiptRequest& request, std::string& why) {
  TBuilder builder;
  bool ok = false;
  try {
    // strict=true requires the whole body to be one JSON value with nothing after it; the last
    // argument leaves comments not allowed.
    ok = json::sax_parse(body.begin(), body.end(), &builder, json::input_format_t::json, true, false);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    why = builder.Why.empty() ? "not valid JSON" : builder.Why;
    return false;
  }
  TReader reader;
  TReceiptRequest r;
  if (!reader.Request(builder.Root, r)) {
    why = reader.Why;
    return false;
  }
  request = std::move(r);
  return true;
}

// Negation goes through unsigned, so INT64_MIN is formatted without overflow.
std::string FormatFixed(std::int64_t value, int places) {
  const bool negative = value < 0;
  std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::uint64_t scale = 1;
  for (int k = 0; k < places; ++k) scale *= 10;
  std::string out = (negative ? "-" : "") + std::to_string(v / scale);
  if (places > 0) {
    // For -5 with 2 places, v is 5, scale is 100 and the fraction "5" is padded to "05", giving
    // "-0.05".
    std::string fraction = std::to_string(v % scale);
    fraction.insert(0, static_cast<std::size_t>(places) - fraction.size(), '0');
    out += "." + fraction;
  }
  return out;
}

// Fields are written in a fixed order, and every field is present even at its default. Bodies that
// differ only in member order, omitted defaults or number spelling ("12.5" against "12.50")
// therefore give the same text.
std::string CanonicalRequest(const TReceiptRequest& r) {
  // The strict error handler makes dump throw on invalid UTF-8 instead of replacing it.
  const auto text = [](const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::strict); };
  const auto texts = [&](const std::vector<std::string>& v) {
    std::string out = "[";
    for (std::size_t k = 0; k < v.size(); ++k) out += (k ? "," : "") + text(v[k]);
    return out + "]";
  };
  std::string out = "{\"kind\":";
  out += r.Kind == TKind::Sale ? "\"sale\"" : r.Kind == TKind::Return ? "\"return\"" : "\"empty\"";
  out += std::string(",\"payment\":") + (r.Card ? "\"card\"" : "\"cash\"");
  out += ",\"cash\":" + FormatFixed(r.Cash, 2);
  out += ",\"discount\":" + std::to_string(r.Discount);
  out += ",\"header\":" + texts(r.Header) + ",\"footer\":" + texts(r.Footer) + ",\"lines\":[";
  for (std::size_t k = 0; k < r.Lines.size(); ++k) {
    const TLine& l = r.Lines[k];
    out += (k ? ",{" : "{");
    out += "\"name\":" + text(l.Name) + ",\"price\":" + FormatFixed(l.Price, 2) +
           ",\"quantity\":" + FormatFixed(l.Quantity, 3) + ",\"department\":" + std::to_string(l.Department) + "}";
  }
  return out + "]}";
}

bool ValidKey(std::string_view key) {
  // A key must be 1 to 128 bytes of printable ASCII without space. A byte of 0x80 or above fails
  // one of the two comparisons whether char is signed or not.
  if (key.empty() || key.size() > 128) return false;
  for (char c : key)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

}  // namespace svc
