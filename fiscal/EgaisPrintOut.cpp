// The ЕГАИС print-out that follows a receipt: the host hands its parts over as non-fiscal lines
// (the link, the КПП, the signature), and it prints once the receipt is closed and the signature
// is complete, whichever comes last.
#include "Truvivuzer0282.h"

#include "EgaisLines.h"
#include "FiscalNames.h"
#include "MethodGuard.h"
#include "MethodParams.h"
#include "driver/DeviceErrors.h"
#include "driver/DriverContext.h"
#include "platform/CodePage.h"
#include "receipt/CashRegister.h"

using namespace fiscal;

namespace {

// How long the register may take to come back after each element; a QR code takes longest.
constexpr std::uint32_t kAfterElementMs = 1000;
constexpr std::uint32_t kAfterQrMs = 5000;

}  // namespace

bool Truvivuzer0282::PrintNonFiscalString(IParams& params) {
  SetError(code::Ok);
  return Guarded(ctx_, mPrintNonFiscalString, CallFailure(mPrintNonFiscalString), [&] {
    TVovedItem* item = FindDevice(params, true);
    if (!item) return false;
    const TNonFiscalLine line = ClassifyLine(NormaliseLine(TextParam(params, 1)));
    switch (line.Kind) {
      case TLineKind::Link:
        item->QrLink = line.Value;
        item->Signature.clear();
        break;
      case TLineKind::Kpp:
        item->Kpp = line.Value;
        break;
      case TLineKind::Signature:
        item->Signature += line.Value;
        if (item->QrPending && item->Signature.size() >= kSignatureDigits) {
          item->QrPending = false;
          PrintEgais(*item);
        }
        break;
      case TLineKind::Ignored:
        break;
    }
    return errorCode_ == code::Ok;
  });
}

bool Truvivuzer0282::PrintEgais(TVovedItem& item) {
  TCashRegister& d = Device();
  // The symbol is made before anything goes out, so a link that fits none prints nothing at all.
  std::uint8_t modules = 0;
  std::string qrError;
  std::vector<std::uint8_t> bitmap;
  if (!TZTV100K::BuildQR(item.QrLink, modules, qrError, bitmap)) {
    SetError(code::QrBuild, qrError);
    return false;
  }
  const bool printed = PrintEgaisElements(item, modules, bitmap);
  bool accepted = false;
  d.PrintEnd(0, accepted);
  return printed;
}

bool Truvivuzer0282::PrintEgaisElements(TVovedItem& item, std::uint8_t modules, const std::vector<std::uint8_t>& bitmap) {
  TCashRegister& d = Device();
  // A counter that cannot be read prints as 0: the print-out is not worth failing for it.
  std::int32_t shift = 0, number = 0;
  if (!d.GetShiftNumber(shift)) shift = 0;
  if (!d.GetCheckNumber(number)) number = 0;
  // The text elements' results are not looked at: whether the register comes back after each is
  // what tells. The QR code is the print-out's reason to be: one whose frame the register did not
  // take (lost on the line, no echo or no answer) is not reported printed, so the host tries
  // again. The register's "accepted" byte is not looked at (no caller does): a register that took the
  // frame has printed it whatever that byte says, and a retry would print the slip again.
  bool accepted = false;
  d.PrintTextLine(EgaisHeading(item.Kpp, shift, number), accepted);
  d.WaitSelectable(kAfterElementMs);
  const bool qrTaken = d.PrintQRCode(modules, bitmap, accepted);
  if (!d.WaitSelectable(kAfterQrMs) || !qrTaken) {
    SetError(err::QRCode, A("Ошибка печати QRCode"));
    return false;
  }
  d.PrintText(item.QrLink, accepted);
  d.WaitSelectable(kAfterElementMs);
  d.PrintHexBlock(item.Signature, accepted);
  d.WaitSelectable(kAfterElementMs);
  item.Signature.clear();
  item.QrLink.clear();
  return true;
}
