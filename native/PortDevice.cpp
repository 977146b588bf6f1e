/*
 * Installs a port opener on the context that looks up port n's device in the settings file on each
 * open and passes it to OpenSerialPort, empty when unset.
 */
#include "PortDevice.h"

#include "context/DataFolder.h"

std::string PortDeviceKey(std::int32_t number) { return "PortDevice" + std::to_string(number); }

std::string PortDeviceSetting(const TContext& ctx, std::int32_t number) {
  if (!ctx.Settings) return {};
  return ctx.Settings->ReadString(settings::Section(), PortDeviceKey(number), "");
}

void UseConfiguredPorts(TDriverContext& ctx) {
  ctx.PortOpener = [&ctx](std::int32_t number, std::string& errorText) {
    return OpenSerialPort(number, errorText, PortDeviceSetting(ctx, number));
  };
}
