// The record of an unseen close as it is kept on disk: every receipt reads back whole, and a file
// that is not a whole record of this register is never taken for one.
#include "receipt/CloseRecord.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Sample fills every field with edge values: a receipt number of 65535, empty names and lines, and
// a discount of -99.
TCloseRecord Sample() {
  TCloseRecord r;
  r.ReceiptNumber = 65535;
  r.FirstFreeSlot = 1999;
  // The first name holds ';', '=' and line ends. The record stores names in hexadecimal, so these
  // bytes cannot break its key=value lines or ';' fields.
  r.Sales = {{"\xCC\xEE\xEB\xEE\xEA\xEE;=\n\r", 459000, 15000, 2}, {"", 100, 10000, 8}};
  r.Header = {"A=B", "", "\xA8\xB8"};
  r.HeaderCount = 3;
  // FooterCount is 1 while three footer entries exist, so the count must survive on its own.
  r.Footer = {"END", "", ""};
  r.FooterCount = 1;
  r.DiscountPercent = -99;
  r.NonCash = true;
  r.IsReturn = false;
  r.WrittenMs = 1300000000123;
  return r;
}

TEST(CloseRecord, EveryByteOfTheReceiptReadsBack) {
  TTempDir dir;
  const std::string path = CloseRecordPath(dir.Path(), 12345678);
  ASSERT_TRUE(SaveCloseRecord(path, 12345678, Sample()));
  TCloseRecord back;
  ASSERT_EQ(LoadCloseRecord(path, 12345678, back), TRecordLoad::Loaded);
  EXPECT_TRUE(back.SameReceipt(Sample()));
  EXPECT_EQ(back.ReceiptNumber, 65535);
  EXPECT_EQ(back.FirstFreeSlot, 1999);
  EXPECT_EQ(back.WrittenMs, 1300000000123);
  TCloseRecord other = Sample();
  // A change in a single department is enough for SameReceipt to fail.
  other.Sales[1].Section = 7;
  EXPECT_FALSE(back.SameReceipt(other));
  EXPECT_TRUE(RemoveCloseRecord(path));
  // Once the file is removed, loading reports None rather than a refusal.
  EXPECT_EQ(LoadCloseRecord(path, 12345678, back), TRecordLoad::None);
  EXPECT_TRUE(RemoveCloseRecord(path)) << "nothing left to remove is no failure";
}

TEST(CloseRecord, TextsThatAreNoWholeRecordOfThisRegisterAreRefused) {
  const std::string good = FormatCloseRecord(Sample(), 12345678);
  // This text keeps everything before the last "end=" line.
  const std::string cut = good.substr(0, good.rfind("end="));
  struct Case {
    const char* what;
    std::string text;
    std::int64_t serial;
  } cases[] = {
      {"another register's", good, 87654321},
      {"cut before its end", cut, 12345678},
      {"cut inside a sale", good.substr(0, good.find("sale=") + 12), 12345678},
      {"something after the end", good + "sale=41;1;1;1\n", 12345678},
      {"a key of no record", "pelarcom close record 1\nserial=12345678\nport=COM1\nend=0\n", 12345678},
      {"a fourth header line", "pelarcom close record 1\nserial=12345678\nheader=41\nheader=41\nheader=41\nheader=41\nend=0\n", 12345678},
      {"no hexadecimal name", "pelarcom close record 1\nserial=12345678\nsale=XY;1;1;1\nend=1\n", 12345678},
      {"empty", "", 12345678},
  };
  for (const Case& c : cases) {
    TCloseRecord r;
    EXPECT_FALSE(ParseCloseRecord(c.text, c.serial, r)) << c.what;
  }
  TCloseRecord r;
  // The untouched text still parses, so each refusal above comes from the one change made to it.
  EXPECT_TRUE(ParseCloseRecord(good, 12345678, r));
}

// An empty data folder yields no path, and saving to an empty path fails.
TEST(CloseRecord, NoDataFolderNoFile) {
  EXPECT_EQ(CloseRecordPath("", 1), "");
  EXPECT_FALSE(SaveCloseRecord("", 1, Sample()));
}

}  // namespace
