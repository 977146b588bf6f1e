#pragma once
// libqrencode as a reference encoder, for tests only.
#include <string>

#include "qr/QrTypes.h"

namespace qrtest {

struct Reference {
  bool ok = false;
  std::string reason;  // why there is no symbol, when !ok
  qr::Symbol symbol;   // version, mask read back from the format information, modules
};

// libqrencode's symbol for exactly this segment (its ECI header, mode and data) at `level`, in
// the smallest version it picks itself.
Reference ReferenceSymbol(const qr::Segment& segment, qr::EcLevel level);

// The mask named by a matrix's format information (the copy around the top-left finder), or -1.
int MaskFromFormat(const qr::Matrix& matrix, qr::EcLevel level);

}  // namespace qrtest
