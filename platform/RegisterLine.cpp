// The one line set-up of the register's serial port, shared by the driver and lineaddr.
#include "SerialPort.h"

// Sets the queues, then the line, then the time-outs, each on top of the port's current settings,
// and then empties the queues and lowers DTR.
void SetUpRegisterLine(ISerialPort& p) {
  constexpr std::uint32_t kQueueSize = 1024;
  p.SetQueueSizes(kQueueSize, kQueueSize);
  TLineSettings line;
  p.GetLine(line);
  line.BaudRate = 9600;
  line.DataBits = 8;
  line.Parity = TParity::None;
  line.StopBits = 1;
  line.CheckParity = false;
  line.OutCtsFlow = false;
  line.OutDsrFlow = false;
  line.DtrEnabled = false;
  line.RtsHandshake = true;
  line.XonXoff = false;
  line.TxContinueOnXoff = true;
  line.XonLimit = 1;
  line.XoffLimit = 1;
  p.SetLine(line);
  TPortTimeouts timeouts;
  p.GetTimeouts(timeouts);
  // A read of n bytes ends after 20*n+100 ms or after a 10 ms gap between bytes: 10 bytes get 300
  // ms.
  timeouts.ReadIntervalMs = 10;
  timeouts.ReadPerByteMs = 20;
  timeouts.ReadConstantMs = 100;
  timeouts.WritePerByteMs = 1;
  timeouts.WriteConstantMs = 100;
  p.SetTimeouts(timeouts);
  p.Purge(false);
  p.ClearDtr();
}
