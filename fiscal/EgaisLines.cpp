/*
 * Turns the host's non-fiscal lines into ЕГАИС parts and builds the print-out's heading:
 * NormaliseLine strips line breaks first, then ClassifyLine tests the barcode mark, the КПП mark
 * and finally hexadecimal digits, each test returning at once, so a line carrying both marks
 * counts as the link.
 */
#include "EgaisLines.h"

#include "platform/CodePage.h"

#include <cstdio>

namespace fiscal {

namespace {

constexpr char kNoBreakSpace = '\xA0';
constexpr std::size_t kKppLength = 9;

// The Windows-1251 letter in upper case: Latin, Cyrillic А-Я and Ё.
char Upper(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  // Lower-case Cyrillic from 0xE0 lies 32 above its capital, as Latin does; ё is the one
  // exception.
  if (u >= 0xE0) return static_cast<char>(u - 32);
  if (u == 0xB8) return '\xA8';
  return c;
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = Upper(c);
  return text;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

const std::string& BarcodeMark() {
  static const std::string mark = A("ШТРИХКОД:");
  return mark;
}

const std::string& KppMark() {
  static const std::string mark = A("КПП:");
  return mark;
}

std::string Zeros4(std::int32_t n) {
  char text[16];
  // For example 7 gives "0007"; numbers of five digits or more are printed whole.
  std::snprintf(text, sizeof text, "%04d", static_cast<int>(n));
  return text;
}

}  // namespace

std::string NormaliseLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    out += c == kNoBreakSpace ? ' ' : c;
  }
  return out;
}

TNonFiscalLine ClassifyLine(const std::string& line) {
  TNonFiscalLine result;
  if (line.find(BarcodeMark()) != std::string::npos) {
    // The mark is found as written but removed in whatever case it first appears.
    const std::size_t at = UpperCase(line).find(UpperCase(BarcodeMark()));
    result.Kind = TLineKind::Link;
    result.Value = line.substr(0, at) + line.substr(at + BarcodeMark().size());
    return result;
  }
  const std::size_t kpp = line.find(KppMark());
  if (kpp != std::string::npos) {
    // The character right after the colon is the blank that separates the number.
    const std::size_t start = kpp + KppMark().size() + 1;
    result.Kind = TLineKind::Kpp;
    // For "КПП: 770101001" the value starts at the first digit; a tail shorter than nine
    // characters is taken as it is, and a line ending at the colon gives an empty value.
    result.Value = start < line.size() ? line.substr(start, kKppLength) : std::string();
    return result;
  }
  for (char c : line)
    if (!IsHexDigit(c)) return result;
  result.Kind = TLineKind::Signature;
  result.Value = line;
  return result;
}

std::string EgaisHeading(const std::string& kpp, std::int32_t shift, std::int32_t receipt) {
  // The КПП mark loses its colon here; shift 5 and receipt 12 end the heading with "КЛ 0005   ЧЕК
  // 0012".
  return "  " + KppMark().substr(0, KppMark().size() - 1) + "  " + kpp + "  " + A("КЛ ") + Zeros4(shift) + "   " +
         A("ЧЕК ") + Zeros4(receipt);
}

}  // namespace fiscal
