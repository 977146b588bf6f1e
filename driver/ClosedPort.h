#pragma once
// The port as the driver sees it while nothing is open: every operation fails, and a wait for
// input lasts its whole time-out on the context's clock, as waiting on an invalid handle does.
#include "platform/SerialPort.h"

#include <memory>

class IClock;

std::unique_ptr<ISerialPort> MakeClosedPort(IClock& clock);
