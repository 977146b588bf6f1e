#pragma once
// The port on Linux is a setting: a 1C client there is started by its desktop, not from a shell,
// so the settings file names the device of port n ("PortDevice1=/dev/ttyUSB0" in section
// "Общие"). It comes before the environment variable ZTV_COMn and the /dev/ttyS(n-1) default.
#include "driver/DriverContext.h"

#include <cstdint>
#include <string>

// "PortDevice" followed by the port number.
std::string PortDeviceKey(std::int32_t number);

// The device the settings file names for port n, a library path in Windows-1251 as every path the
// library keeps (the port opens it under its UTF-8 name); empty when the key is absent or there is
// no settings file yet.
std::string PortDeviceSetting(const TContext& ctx, std::int32_t number);

// Makes the context open its ports where the settings file says, and as the platform names them
// otherwise.
void UseConfiguredPorts(TDriverContext& ctx);
