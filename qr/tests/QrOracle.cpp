/*
 * Uses libqrencode as a reference encoder for the tests. ReferenceSymbol gives it the ECI header,
 * mode and data of a qr::Segment and copies the resulting modules into a qr::Symbol.
 * MaskFromFormat then recovers the mask by matching the matrix's format bits. Without
 * ZTV_HAVE_QRENCODE, the Reference returned is not ok and its reason says why.
 */
#include "QrOracle.h"

#include "qr/SymbolLayout.h"

#ifdef ZTV_HAVE_QRENCODE
#include <qrencode.h>
#endif

namespace qrtest {

int MaskFromFormat(const qr::Matrix& m, qr::EcLevel level) {
  if (m.size < 21) return -1;
  // Bits 0-5 down column 8, 6-7 skipping the timing row, 8 left of the corner, 9-14 along row 8.
  int bits = 0;
  // The 15 format bits are read around the top-left finder. For example, bit 7 is at row 8, column
  // 8, bit 8 at row 8, column 7, and bit 9 at row 8, column 5.
  for (int i = 0; i < 15; ++i) {
    const int row = i < 6 ? i : i < 8 ? i + 1 : 8;
    const int col = i < 8 ? 8 : i == 8 ? 7 : 14 - i;
    if (m.IsDark(row, col)) bits |= 1 << i;
  }
  // Returns -1 when no mask's format bits at this level match, for example when the level given
  // differs from the one encoded.
  for (int mask = 0; mask < 8; ++mask)
    if (qr::FormatBits(level, mask) == bits) return mask;
  return -1;
}

Reference ReferenceSymbol(const qr::Segment& segment, qr::EcLevel level) {
  Reference ref;
#ifndef ZTV_HAVE_QRENCODE
  (void)segment;
  (void)level;
  ref.reason = "libqrencode is not installed (Debian package libqrencode-dev); it is the reference for these tests";
#else
  // Indexed by the mode's integer value, so this order has to follow the enumerators of qr::Mode.
  static const QRencodeMode kModes[] = {QR_MODE_NUM, QR_MODE_AN, QR_MODE_8};
  // Version 0 lets libqrencode pick the smallest version that fits. The level is passed by its
  // integer value.
  QRinput* input = QRinput_new2(0, static_cast<QRecLevel>(static_cast<int>(level)));
  if (input == nullptr) {
    ref.reason = "QRinput_new2 failed";
    return ref;
  }
  bool appended = true;
  // An eci of 0 means no ECI header is written.
  if (segment.eci != 0) appended = QRinput_appendECIheader(input, static_cast<unsigned>(segment.eci)) == 0;
  appended = appended && QRinput_append(input, kModes[static_cast<int>(segment.mode)],
                                        static_cast<int>(segment.data.size()),
                                        reinterpret_cast<const unsigned char*>(segment.data.data())) == 0;
  QRcode* code = appended ? QRcode_encodeInput(input) : nullptr;
  // The input is freed whether or not encoding succeeded.
  QRinput_free(input);
  if (code == nullptr) {
    ref.reason = appended ? "libqrencode found no version for it" : "libqrencode refused the data";
    return ref;
  }
  ref.symbol.version = code->version;
  ref.symbol.matrix.size = code->width;
  ref.symbol.matrix.modules.resize(static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width));
  for (std::size_t i = 0; i < ref.symbol.matrix.modules.size(); ++i)
    ref.symbol.matrix.modules[i] = code->data[i] & 1;
  QRcode_free(code);
  ref.symbol.mask = MaskFromFormat(ref.symbol.matrix, level);
  ref.ok = true;
#endif
  return ref;
}

}  // namespace qrtest
