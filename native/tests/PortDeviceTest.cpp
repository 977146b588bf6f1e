// The device of a port named in the settings file, before the environment and the default.
#include "native/PortDevice.h"
#include "context/DataFolder.h"
#include "platform/CodePage.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

namespace {

struct PortDevice : ::testing::Test {
  TTempDir dir;
  TDriverContext ctx;
  PortDevice() { ctx.Settings = std::make_unique<TIniFile>(dir / "Pelarcom.ini"); }
  ~PortDevice() override { unsetenv("ZTV_COM2"); }
  void Set(const std::string& utf8Value) {
    ASSERT_TRUE(ctx.Settings->WriteString(settings::Section(), PortDeviceKey(2), cp::Utf8ToWin1251(utf8Value)));
  }
};

TEST_F(PortDevice, KeyIsReadFromTheSectionOfTheSettings) {
  EXPECT_EQ(PortDeviceKey(12), "PortDevice12");
  EXPECT_EQ(PortDeviceSetting(ctx, 2), "");
  Set("/dev/ttyUSB0");
  EXPECT_EQ(PortDeviceSetting(ctx, 2), "/dev/ttyUSB0");
  EXPECT_EQ(PortDeviceSetting(ctx, 1), "");
  TDriverContext fresh;  // before the first Init there is no settings file
  EXPECT_EQ(PortDeviceSetting(fresh, 2), "");
}

TEST_F(PortDevice, TheSettingOpensThePortBeforeTheEnvironment) {
  // A pseudo-terminal behind a Cyrillic name, which the Windows-1251 settings file holds.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string link = dir / "касса";
  ASSERT_EQ(symlink(ptsname(master), link.c_str()), 0);
  setenv("ZTV_COM2", (dir / "no-such-device").c_str(), 1);
  UseConfiguredPorts(ctx);

  std::string error;
  EXPECT_EQ(ctx.PortOpener(2, error), nullptr);  // the environment's device does not exist
  EXPECT_FALSE(error.empty());
  Set(link);
  error.clear();
  auto port = ctx.PortOpener(2, error);
  EXPECT_NE(port, nullptr) << cp::Win1251ToUtf8(error);
  port.reset();
  close(master);
}

}  // namespace
