#pragma once
// Whether a serial port can carry the register's ninth bit. The register tells its address byte
// from data bytes by the parity bit: mark for the address, space for the data. Many USB serial
// adapters (or their drivers) offer only none, odd and even; on such a port the register never
// hears its address and every exchange ends as "no link".
#include "platform/SerialPort.h"

struct TParityCheck {
  bool LineRead = false;       // the port's settings could be read at all
  bool MarkKept = false;       // mark parity set and read back from the system
  bool SpaceKept = false;      // space parity set and read back
  bool MarkDeclared = true;    // the driver's list of parities has mark (true where there is no list)
  bool SpaceDeclared = true;
  bool Mark() const { return MarkKept && MarkDeclared; }
  bool Space() const { return SpaceKept && SpaceDeclared; }
  bool Supported() const { return LineRead && Mark() && Space(); }
};

// Sets mark and then space parity on the open port, reads each back from the system, consults the
// driver's own list where the system keeps one, and puts the line back as it was. A set-up call
// that reports failure decides nothing by itself: a pseudo-terminal reports failure for a parity
// it did set, and a driver may accept a parity it then does not keep. (Wine reads a
// pseudo-terminal's parity back as none, since the pty drops PARENB: there the check says no
// although ztv-emulator hears the ninth bit. Only the emulator under Wine meets that.)
TParityCheck CheckMarkSpaceParity(ISerialPort& port);
