// Which device port n is on Linux: the settings' device, then ZTV_COMn, then /dev/ttyS(n-1).
#include "platform/SerialPort.h"
#include "platform/CodePage.h"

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
  // The setting is a library path (Windows-1251) and opens under its UTF-8 name; the environment
  // is the system's own and passes as it is.
  EXPECT_EQ(SerialPortPath(7, A("/dev/касса")), "/dev/касса");
  setenv("ZTV_COM7", "/dev/пульт", 1);
  EXPECT_EQ(SerialPortPath(7), "/dev/пульт");
  unsetenv("ZTV_COM7");
}
