/*
 * Opens the driver against a fresh emulated register for each case and checks what an open sets up
 * and how it fails. A successful open identifies the model from the register's profile, selects
 * the memory map, reads the purchase limit and the discount setting, writes four trace lines and
 * ends with online mode off, leaving the port open. A failure at the port, the link, the ROM
 * block, the firmware or the settings sets its own error code and leaves the port closed.
 * Reopening the same driver object reuses the stored network number.
 */
#include "testsupport/EmulatorFixture.h"
#include "driver/DeviceErrors.h"
#include "driver/MemoryMap.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Lines = std::vector<std::string>;

// A fresh line and register of the given profile for each case.
struct TOpenBench : TTraceFixtureOf<TDriverContext> {
  TEmulatedLine line{clock};
  TRegisterModel reg;
  TZTV100K drv{ctx};
  std::unique_ptr<ISerialPort> other;  // somebody else holding the line
  // Builds the register from the named profile, attaches it to the line, and has the driver open
  // its port through the line's opener.
  explicit TOpenBench(const std::string& profile = "100K-1001") : reg(clock, FindProfile(profile)) {
    line.Attach(reg);
    ctx.PortOpener = line.Opener();
  }
  // Releases the driver's port first, then the other holder's.
  ~TOpenBench() {
    ctx.Port.reset();
    other.reset();
  }
};

TEST(OpenDevice, IdentifiesEveryModelOfTheTable) {
  const struct {
    const char* Profile;
    int Code;
    const char* Name;
    int Variant;  // 0: none selected, the map before stays
    const char* Version;
  } cases[] = {
      {"100MK", 5, "ККМ ЗТВ-100МК", 4, "1000 КС ПО 1234"},
      {"100M", 10, "КМ ЗТВ-100М", 4, "1007 КС ПО 1234"},
      {"100M-01", 11, "КМ ЗТВ-100М-01", 5, "1017 КС ПО 1234"},
      {"100MK-01", 6, "ККМ ЗТВ-100МК-01", 5, "1100 КС ПО 1234"},
      {"MINI-100K", 3, "ККМ ЗТВ-МИНИ-100К", 3, "1000 КС ПО 1234"},
      {"100K-1001", 2, "ККМ ЗТВ-100К", 1, "1001 КС ПО 5469"},
      {"100K-1001-other", 2, "ККМ ЗТВ-100К", 0, "1001 КС ПО 419B"},
      {"100K-1002", 2, "ККМ ЗТВ-100К", 2, "1002 КС ПО 1234"},
      {"100", 7, "КМ ЗТВ-100", 2, "1005 КС ПО 1234"},
      {"MINI-100M", 8, "КМ ЗТВ-МИНИ-100М", 3, "1006 КС ПО 1234"},
      {"MINI-100K-01", 4, "ККМ ЗТВ-МИНИ-100К-01", 3, "1010 КС ПО 1234"},
      {"MINI-100M-01", 9, "КМ ЗТВ-МИНИ-100М-01", 3, "1016 КС ПО 1234"},
      {"100K-1100", 2, "ККМ ЗТВ-100К", 1, "1100 КС ПО 419A"},
      {"100K-1101", 2, "ККМ ЗТВ-100К", 1, "1101 КС ПО 419A"},
      {"100K-ALKO", 2, "ККМ ЗТВ-100К (АЛКО)", 2, "1301 КС ПО 1234"},
      {"100F", 1, "ККМ ЗТВ-100Ф", 1, "3000 КС ПО 1234"},
  };
  for (const auto& c : cases) {
    TOpenBench b(c.Profile);
    // A map from an earlier open; only the row without a variant keeps it.
    SelectMemoryMap(b.ctx, 1);
    b.ctx.LastErrorCode = 5;
    // On failure the message prints the error code.
    ASSERT_TRUE(b.drv.OpenDevice()) << c.Profile << " code " << b.ctx.LastErrorCode;
    EXPECT_TRUE(b.drv.Connected);
    EXPECT_EQ(b.ctx.LastErrorCode, 0);
    EXPECT_EQ(b.drv.ModelCode, c.Code) << c.Profile;
    EXPECT_EQ(b.drv.ModelName, A(c.Name)) << c.Profile;
    TMemoryMap expected;
    // A variant of 0 expects map 1, the one selected before the open.
    MemoryMapVariant(c.Variant ? c.Variant : 1, expected);
    EXPECT_EQ(b.ctx.MemoryMap.SettingsAddr, expected.SettingsAddr) << c.Profile;
    EXPECT_EQ(b.ctx.MemoryMap.CashAddr, expected.CashAddr) << c.Profile;
    const Lines t = b.Texts();
    // Four trace lines, with the opening line first and the model name with its version last.
    ASSERT_EQ(t.size(), 4u) << c.Profile;
    EXPECT_EQ(t[0], A("Открытие устройства \\\\.\\COM1"));
    EXPECT_EQ(t[3], A(c.Name) + A(" версия ") + A(c.Version)) << c.Profile;
    EXPECT_EQ(b.reg.LinkMode, 0);
    EXPECT_EQ(b.reg.Frames.back().Command, 0x12) << "online mode off ends the open";
    EXPECT_TRUE(b.ctx.Port);
  }
}

TEST(OpenDevice, RegisterSettings) {
  const struct {
    const char* Profile;
    std::vector<std::uint8_t> Limit;
    std::int64_t Expected;
  } cases[] = {
      {"100MK", {0x00, 0x00, 0x00, 0x27, 0x10}, 100},
      {"100MK-01", {0, 0, 0, 0, 0}, 999999},
      {"100K-1001", {0x00, 0x01, 0x86, 0xA0}, 100000},
  };
  for (const auto& c : cases) {
    TOpenBench b(c.Profile);
    for (std::size_t i = 0; i < c.Limit.size(); ++i)
      b.reg.Ram[static_cast<std::uint16_t>(b.reg.Layout().Limit + i)] = c.Limit[i];
    // Setting 4 at 0 leaves DiscountMode off.
    b.reg.SetSetting(4, 0);
    ASSERT_TRUE(b.drv.OpenDevice()) << c.Profile;
    // For 100MK, 0x2710 (10000) is read as 100, and all zeros on 100MK-01 give 999999. For 100K,
    // 0x0186A0 (100000) is taken as is.
    EXPECT_EQ(b.drv.MaxPurchaseCost, c.Expected) << c.Profile;
    EXPECT_FALSE(b.drv.DiscountMode);
  }
}

TEST(OpenDevice, FailuresLeaveThePortClosed) {
  const struct {
    const char* What;
    std::function<void(TOpenBench&)> Setup;
    int Code;
  } cases[] = {
      {"port taken", [](TOpenBench& b) {
         std::string e;
         // The line is already held by another port, so the driver's open fails with code 1.
         b.other = b.line.Open(e);
       }, 1},
      {"silent", [](TOpenBench& b) { b.reg.Silent = true; }, 2},
      {"ROM length beyond the block", [](TOpenBench& b) { b.reg.Faults = {{0x14, 1, 3, TFaultKind::LengthByte, 40}}; }, 2},
      {"settings unreadable", [](TOpenBench& b) { b.reg.Faults = {{0x06, 1, 10, TFaultKind::NoEcho}}; }, 2},
      {"limit unreadable", [](TOpenBench& b) { b.reg.Faults = {{0x06, 5, 10, TFaultKind::BadChecksum}}; }, 2},
      {"format A 1001", [](TOpenBench& b) {
         // Bytes 21 and 22 of the block at 0xFFE1 give firmware 0x1001, and the changed byte 26
         // makes that firmware unsupported.
         b.reg.Rom[0xFFE1 + 26] = 0xFF;
         b.reg.Rom[0xFFE1 + 21] = 0x10;
         b.reg.Rom[0xFFE1 + 22] = 0x01;
       }, 3},
      {"network mode off", [](TOpenBench& b) { b.reg.SetSetting(7, 0); }, 26},
      {"departments mode 2", [](TOpenBench& b) { b.reg.SetSetting(1, 2); }, 35},
  };
  for (const auto& c : cases) {
    TOpenBench b;
    c.Setup(b);
    EXPECT_FALSE(b.drv.OpenDevice()) << c.What;
    EXPECT_EQ(b.ctx.LastErrorCode, c.Code) << c.What;
    EXPECT_FALSE(b.drv.Connected) << c.What;
    EXPECT_FALSE(b.ctx.Port) << c.What;
    // Every failure ends with "ERROR (code)" followed by its message.
    EXPECT_EQ(b.Texts().back(), "ERROR (" + std::to_string(c.Code) + ") " + ErrorMessage(c.Code)) << c.What;
    // With code 1 the other port still holds the line, so the line stays open.
    if (c.Code != 1) {
      EXPECT_FALSE(b.line.IsOpen()) << c.What;
    }
  }
}

TEST(OpenDevice, PortFailureIsTracedWithTheSystemMessage) {
  TOpenBench b;
  // The opener fails with a system message, which is traced before the coded line.
  b.ctx.PortOpener = [](std::int32_t, std::string& error) {
    error = "The system cannot find the file specified.";
    return std::unique_ptr<ISerialPort>();
  };
  // Port number 7 shows up in the traced device path.
  b.drv.ComNumber = 7;
  EXPECT_FALSE(b.drv.OpenDevice());
  EXPECT_EQ(ErrorText(b.ctx), A("Ошибка инициализации порта."));
  EXPECT_EQ(b.Texts(), (Lines{A("Открытие устройства \\\\.\\COM7"), "ERROR The system cannot find the file specified.",
                              A("ERROR (1) Ошибка инициализации порта.")}));
}

TEST(OpenDevice, UnknownFirmwareIsTracedAndClosed) {
  TOpenBench b;
  b.reg.Rom[0xFFE1 + 26] = 0xFF;
  b.reg.Rom[0xFFE1 + 21] = 0x10;
  b.reg.Rom[0xFFE1 + 22] = 0x01;
  EXPECT_FALSE(b.drv.OpenDevice());
  // The model stays 0 while the firmware id read from the ROM is kept.
  EXPECT_EQ(b.drv.ModelCode, 0);
  EXPECT_EQ(b.drv.FirmwareId, 0x1001);
  const Lines t = b.Texts();
  ASSERT_EQ(t.size(), 6u);
  // With no model found, the version line has no name.
  EXPECT_EQ(t[3], A(" версия 1001 КС ПО 0311"));
  EXPECT_EQ(t[4], A("Закрытие устройства \\\\.\\COM1"));
  EXPECT_EQ(t[5], A("ERROR (3) Данная версия ПО ККМ не поддерживается."));
}

TEST(OpenDevice, OpenAfterCloseOnTheSameObjectSkipsTheSearch) {
  TOpenBench b;
  b.reg.NetworkNumber = 9;
  ASSERT_TRUE(b.drv.OpenDevice());
  b.drv.CloseDevice();
  EXPECT_EQ(b.drv.NetworkNumber, 9) << "closing keeps the number";
  // Address bytes counted from here show that the second open does no search.
  const int before = b.reg.AddressBytes;
  ASSERT_TRUE(b.drv.OpenDevice());
  // Identification, four settings, limit, online mode off: seven commands, one address byte each.
  EXPECT_EQ(b.reg.AddressBytes - before, 7);
}

}  // namespace
