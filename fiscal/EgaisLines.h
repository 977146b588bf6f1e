#pragma once
// The lines the host sends with PrintNonFiscalString carry the ЕГАИС print-out: the link of its
// QR code after "ШТРИХКОД:", the КПП after "КПП:", and the signature as hexadecimal text.
// Texts are Windows-1251.
#include <cstdint>
#include <string>

namespace fiscal {

enum class TLineKind { Link, Kpp, Signature, Ignored };

struct TNonFiscalLine {
  TLineKind Kind = TLineKind::Ignored;
  std::string Value;  // the link, the КПП or the hexadecimal digits
};

// Without carriage returns and line feeds, and with every no-break space made a blank.
std::string NormaliseLine(const std::string& text);

// What a normalised line carries, decided in this order: a line containing "ШТРИХКОД:" is the
// link (the line with its first "ШТРИХКОД:" in any case removed); one containing "КПП:" gives the
// nine characters that start one character after its colon; a line of hexadecimal digits only
// (the empty line too) is signature; anything else is ignored.
TNonFiscalLine ClassifyLine(const std::string& normalised);

// The print-out's heading: "  КПП  " КПП "  КЛ " shift "   ЧЕК " receipt, numbers as "0000".
std::string EgaisHeading(const std::string& kpp, std::int32_t shift, std::int32_t receipt);

// A signature long enough for the 64-byte block.
constexpr std::size_t kSignatureDigits = 128;

}  // namespace fiscal
