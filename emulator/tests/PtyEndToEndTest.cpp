// The driver against ztv-emulator on a pseudo-terminal, in real time, through the machine's own
// serial-port code: the path a real register on /dev/ttyUSB0 takes.
#include "driver/DeviceErrors.h"
#include "driver/ZTV100KClass.h"
#include "emulator/EmulatorProcess.h"
#include "driver/DriverContext.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace {

TEST(PtyEndToEnd, OpensIdentifiesReadsAndCloses) {
  TTempDir dir;
  TEmulatorProcess emulator;
  std::string error;
  ASSERT_TRUE(emulator.Start(ZTV_EMULATOR_PATH, {"--net", "3", "--serial", "20240517", "--log", dir / "line.log"}, 5000, error))
      << error;
  setenv("ZTV_COM4", emulator.Path().c_str(), 1);

  TDriverContext ctx;
  ctx.TraceEnabled = true;
  ctx.TraceFolder = dir.Path() + "/";
  TZTV100K driver(ctx);
  driver.ComNumber = 4;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(driver.OpenDevice()) << "code " << ctx.LastErrorCode;
  EXPECT_EQ(driver.NetworkNumber, 3);
  EXPECT_EQ(driver.ModelCode, 2);
  EXPECT_EQ(driver.ModelName, A("ККМ ЗТВ-100К"));
  EXPECT_EQ(driver.FirmwareId, 0x1001);

  std::int64_t serial = 0;
  ASSERT_TRUE(driver.GetSerialNumber(serial));
  EXPECT_EQ(serial, 20240517);

  // The emulator's clock is this machine's: its year and month are those of the local clock just
  // before or just after the read (the read may cross the turn of a month).
  const auto yearMonth = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::make_pair(local.tm_year % 100, local.tm_mon + 1);
  };
  int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
  const auto before = yearMonth();
  ASSERT_TRUE(driver.ReadClock(year, month, day, hour, minute, second));
  const auto after = yearMonth();
  EXPECT_TRUE(std::make_pair(year, month) == before || std::make_pair(year, month) == after)
      << year << "." << month;
  EXPECT_GE(second, 0);
  EXPECT_LE(second, 59);

  // The port is not shared: a second open fails while the library holds it.
  TZTV100K other(ctx);
  other.ComNumber = 4;
  EXPECT_FALSE(other.OpenDevice());
  EXPECT_EQ(ctx.LastErrorCode, err::PortInit);
  EXPECT_TRUE(ctx.Port) << "the port the library holds stays open";

  driver.CloseDevice();
  EXPECT_FALSE(ctx.Port);
  EXPECT_FALSE(driver.Connected);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 10.0);

  // The register told address bytes from data bytes by the ninth bit in the pty's termios.
  std::string log;
  ASSERT_TRUE(fs::ReadWholeFile(dir / "line.log", log));
  EXPECT_NE(log.find("heard 03 mark -> 03"), std::string::npos) << log.substr(0, 400);
  EXPECT_NE(log.find("heard 04 space"), std::string::npos);
  EXPECT_NE(log.find("heard 03 space"), std::string::npos) << "the clock frame";
  unsetenv("ZTV_COM4");
}

}  // namespace
