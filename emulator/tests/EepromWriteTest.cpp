// The register's EEPROM write (0x17) and the network number it keeps at 0x0133 with its
// complement at 0x0134, taken up only when the register restarts.
#include "emulator/RegisterModel.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct EepromWrite : ::testing::Test {
  TVirtualClock clock;
  TRegisterModel reg{clock};
  // The address phase of the register's own number, then the frame; the answer to the frame.
  Bytes Command(const Bytes& frame) {
    Bytes answer;
    reg.Hear(reg.NetworkNumber, true, answer);
    answer.clear();
    for (std::uint8_t b : frame) reg.Hear(b, false, answer);
    return answer;
  }
};

TEST_F(EepromWrite, StoresTheBytesEchoesAndRepliesNothing) {
  EXPECT_EQ(reg.Eeprom[0x0133], 0x00);
  EXPECT_EQ(reg.Eeprom[0x0134], 0xFF) << "a new register keeps number 0 with its complement";
  int written = 0;
  reg.EepromWritten = [&written] { ++written; };
  EXPECT_EQ(Command({0x05, 0x17, 0x33, 0x01, 0x01, 0x03, 0xAB}), Bytes{0xAB});
  EXPECT_EQ(reg.Eeprom[0x0133], 0x03);
  EXPECT_EQ(Command({0x06, 0x17, 0x00, 0x30, 0x02, 0x11, 0x22, 0x7D}), Bytes{0x7D});
  EXPECT_EQ(reg.Eeprom[0x3000], 0x11);
  EXPECT_EQ(reg.Eeprom[0x3001], 0x22);
  EXPECT_EQ(written, 2);
  // A count that does not match the bytes, or no bytes at all: refused without an echo.
  EXPECT_EQ(Command({0x05, 0x17, 0x33, 0x01, 0x02, 0x07, 0xA6}), Bytes{});
  EXPECT_EQ(Command({0x04, 0x17, 0x33, 0x01, 0x00, 0xB0}), Bytes{});
  EXPECT_EQ(reg.Eeprom[0x0133], 0x03);
  EXPECT_EQ(written, 2);
}

TEST_F(EepromWrite, NumberChangesOnlyWhenTheRegisterRestarts) {
  reg.SetNetworkNumber(5);
  reg.Eeprom[0x0133] = 3;
  reg.Eeprom[0x0134] = 0xFC;
  EXPECT_EQ(reg.NetworkNumber, 5) << "still running on the old number";
  reg.Restart();
  EXPECT_EQ(reg.NetworkNumber, 3);

  // A pair that is not whole leaves the register on the number it had.
  const std::pair<std::uint8_t, std::uint8_t> broken[] = {{7, 0xFF}, {0x10, 0xEF}, {0xFF, 0xFF}};
  for (const auto& [number, complement] : broken) {
    reg.Eeprom[0x0133] = number;
    reg.Eeprom[0x0134] = complement;
    reg.Restart();
    EXPECT_EQ(reg.NetworkNumber, 3) << int(number) << "/" << int(complement);
  }
}

TEST_F(EepromWrite, RestartForgetsAHalfHeardFrame) {
  Bytes answer;
  reg.Hear(0, true, answer);
  reg.Hear(0x05, false, answer);
  reg.Hear(0x17, false, answer);
  reg.Restart();
  reg.Hear(0x33, false, answer);
  EXPECT_TRUE(answer.size() == 1) << "only the address answer; the rest of the frame is not heard";
  EXPECT_EQ(Command({0x01, 0x0E, 0xF0}).front(), 0xF0) << "the next command is heard whole";
}

}  // namespace
