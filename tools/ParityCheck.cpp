/*
 * Tests mark and space parity by setting each on the port and reading it back, then restores the
 * original line settings.
 */
#include "ParityCheck.h"

namespace {

bool Keeps(ISerialPort& port, const TLineSettings& base, TParity parity) {
  TLineSettings line = base;
  line.Parity = parity;
  port.SetLine(line);
  TLineSettings back;
  return port.GetLine(back) && back.Parity == parity;
}

}  // namespace

TParityCheck CheckMarkSpaceParity(ISerialPort& port) {
  TParityCheck r;
  TLineSettings original;
  if (!port.GetLine(original)) return r;
  r.LineRead = true;
  r.MarkKept = Keeps(port, original, TParity::Mark);
  r.SpaceKept = Keeps(port, original, TParity::Space);
  port.SetLine(original);
  // A zero mask means the system keeps no list, so both declared flags keep their default true and
  // the read-back alone decides.
  if (const std::uint32_t declared = port.DeclaredParities()) {
    r.MarkDeclared = (declared & ParityBit(TParity::Mark)) != 0;
    r.SpaceDeclared = (declared & ParityBit(TParity::Space)) != 0;
  }
  return r;
}
