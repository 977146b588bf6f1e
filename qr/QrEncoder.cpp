#include "qr/QrEncoder.h"

#include "platform/CodePage.h"
#include "qr/Capacity.h"
#include "qr/Codewords.h"
#include "qr/MaskPenalty.h"
#include "qr/ModeChoice.h"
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

Matrix Masked(const Layout& layout, EcLevel level, int mask) {
  Matrix m = layout.matrix;
  for (int r = 0; r < m.size; ++r)
    for (int c = 0; c < m.size; ++c)
      if (!layout.IsReserved(r, c) && MaskInverts(mask, r, c)) {
        std::uint8_t& module = m.modules[static_cast<std::size_t>(r) * static_cast<std::size_t>(m.size) +
                                         static_cast<std::size_t>(c)];
        module ^= 1;
      }
  DrawFormatBits(m, level, mask);
  return m;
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

  int best = mask;
  Matrix bestMatrix;
  if (mask == kAutoMask) {
    long bestPoints = 0;
    for (int candidate = 0; candidate < 8; ++candidate) {
      Matrix m = Masked(layout, level, candidate);
      const long points = Penalty(m).Total();
      if (candidate == 0 || points < bestPoints) {
        best = candidate;
        bestPoints = points;
        bestMatrix = std::move(m);
      }
    }
  } else {
    bestMatrix = Masked(layout, level, mask);
  }

  symbol.version = version;
  symbol.mask = best;
  symbol.matrix = std::move(bestMatrix);
  return true;
}

bool EncodeText(std::string_view win1251Text, Symbol& symbol, std::string& error) {
  return EncodeSegment(ChooseSegment(cp::Win1251ToUtf16(win1251Text)), EcLevel::L, symbol, error);
}

}  // namespace qr
