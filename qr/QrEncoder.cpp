/*
 * Turns a segment into a finished symbol. It checks the segment and the parameters, tries versions
 * upward until the data codewords fit, draws the function patterns, places the interleaved
 * codewords and then picks a mask. Masking and scoring work on packed copies and reuse one
 * candidate buffer. The format bits are drawn into each candidate before it is scored, so the
 * penalty sees the final matrix. The Symbol is written only after every step has succeeded.
 */
#include "qr/QrEncoder.h"

#include "platform/CodePage.h"
#include "qr/Capacity.h"
#include "qr/Codewords.h"
#include "qr/MaskPenalty.h"
#include "qr/ModeChoice.h"
#include "qr/PackedMatrix.h"
#include "qr/SymbolLayout.h"

namespace qr {
namespace {

const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::Numeric: return "цифровом";
    case Mode::Alphanumeric: return "буквенно-цифровом";
    case Mode::Byte: break;
  }
  return "байтовом";
}

// The modules a mask may invert: all but the function patterns and the format and version areas.
PackedMatrix MaskableModules(const Layout& layout) {
  Matrix reserved;
  reserved.size = layout.matrix.size;
  reserved.modules = layout.reserved;
  PackedMatrix maskable = Pack(reserved);
  Invert(maskable);
  return maskable;
}

// The format bits depend on the mask, so they are drawn after masking. Their modules are reserved
// and so are not maskable, which keeps ApplyMask away from them.
void Masked(const PackedMatrix& modules, const PackedMatrix& maskable, EcLevel level, int mask, PackedMatrix& out) {
  ApplyMask(modules, maskable, mask, out);
  DrawFormatBits(out, level, mask);
}

}  // namespace

bool EncodeSegment(const Segment& segment, EcLevel level, Symbol& symbol, std::string& error, int mask,
                   int minVersion) {
  if (!FitsMode(segment.mode, segment.data)) {
    error = A("Текст содержит символы, недопустимые в выбранном режиме QR-кода");
    return false;
  }
  if (mask < kAutoMask || mask > 7 || minVersion < kMinVersion || minVersion > kMaxVersion ||
      static_cast<int>(level) < 0 || static_cast<int>(level) > 3) {
    error = A("Недопустимые параметры QR-кода");
    return false;
  }

  int version = minVersion;
  std::vector<std::uint8_t> data;
  for (; version <= kMaxVersion; ++version) {
    data = DataCodewordsOf(segment, version, level);
    // An empty result means the data does not fit this version at this level, so the search moves
    // on to the next version.
    if (!data.empty()) break;
  }
  if (version > kMaxVersion) {
    error = A("Текст слишком длинный для QR-кода: ") + std::to_string(segment.data.size()) +
            A(segment.mode == Mode::Byte ? " байт" : " символов") + A(" в ") + A(ModeName(segment.mode)) +
            A(" режиме не помещаются даже в наибольший символ (версия 40, уровень коррекции ") +
            "LMQH"[static_cast<int>(level)] + ")";
    return false;
  }

  Layout layout = FunctionPatterns(version);
  PlaceCodewords(layout, InterleaveWithEc(data, version, level));

  // The candidates are scored in packed form; only the chosen one is unpacked.
  const PackedMatrix modules = Pack(layout.matrix);
  const PackedMatrix maskable = MaskableModules(layout);
  PackedMatrix candidate;
  int best = mask;
  // Mask 0 seeds the comparison, and only a strictly smaller total replaces the best, so on a tie
  // the lower mask wins.
  if (mask == kAutoMask) {
    long bestPoints = 0;
    for (int m = 0; m < 8; ++m) {
      Masked(modules, maskable, level, m, candidate);
      const long points = Penalty(candidate).Total();
      if (m == 0 || points < bestPoints) {
        best = m;
        bestPoints = points;
      }
    }
  }
  // The best mask is drawn once more because after the loop the buffer holds the last candidate
  // tried, mask 7, which is not necessarily the best.
  Masked(modules, maskable, level, best, candidate);

  symbol.version = version;
  symbol.mask = best;
  symbol.matrix = Unpack(candidate);
  return true;
}

bool EncodeText(std::string_view win1251Text, Symbol& symbol, std::string& error) {
  return EncodeSegment(ChooseSegment(cp::Win1251ToUtf16(win1251Text)), EcLevel::L, symbol, error);
}

}  // namespace qr
