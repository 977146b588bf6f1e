#pragma once
// Which single mode carries a whole text, and the bytes it is written as.
#include <string>

#include "qr/QrTypes.h"

namespace qr {

// ECI assignment number of UTF-8.
constexpr int kEciUtf8 = 26;

// The most compact mode whose character set holds every character of the text: numeric for
// digits only (and for the empty text), alphanumeric for digits, capitals and " $%*+-./:", byte
// mode otherwise. In byte mode the text is written as UTF-8; a text with any character beyond
// ASCII is announced with ECI 26 (UTF-8) so readers need not guess the character set, while an
// ASCII text, which reads the same in every character set, goes without the header.
Segment ChooseSegment(std::u16string_view text);

// Whether every byte of `data` belongs to the character set of `mode`.
bool FitsMode(Mode mode, std::string_view data);

}  // namespace qr
