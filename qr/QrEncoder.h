#pragma once
// QR Code (ISO/IEC 18004) symbols of a text: one mode for the whole text, the smallest version
// that holds it, the mask with the fewest penalty points; no quiet zone.
#include <string>
#include <string_view>

#include "qr/QrTypes.h"

namespace qr {

// Lets the penalty rules choose the mask.
constexpr int kAutoMask = -1;

// Encodes a Windows-1251 text at level L: the text is read as Unicode, then written in the mode
// ChooseSegment picks. Returns false with a Windows-1251 message in `error` (and `symbol` left
// untouched) when the text fits no version up to 40.
bool EncodeText(std::string_view win1251Text, Symbol& symbol, std::string& error);

// Encodes one segment in the smallest version from `minVersion` up that holds it, with the given
// mask or the best one. Returns false with a Windows-1251 message in `error` when the segment's
// data does not belong to its mode, the mask or level is out of range, or nothing up to version
// 40 holds it.
bool EncodeSegment(const Segment& segment, EcLevel level, Symbol& symbol, std::string& error,
                   int mask = kAutoMask, int minVersion = 1);

}  // namespace qr
