// Which device port n is on Linux: the settings' device, then ZTV_COMn, then /dev/ttyS(n-1).
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(SerialPortPath, SettingThenEnvironmentThenDefault) {
  unsetenv("ZTV_COM7");
  EXPECT_EQ(SerialPortPath(7), "/dev/ttyS6");
  EXPECT_EQ(SerialPortPath(7, "/dev/ttyUSB0"), "/dev/ttyUSB0");
  setenv("ZTV_COM7", "/dev/pts/9", 1);
  EXPECT_EQ(SerialPortPath(7), "/dev/pts/9");
  EXPECT_EQ(SerialPortPath(7, "/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(SerialPortPath(7, ""), "/dev/pts/9");
  unsetenv("ZTV_COM7");
}
