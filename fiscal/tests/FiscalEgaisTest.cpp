// The ЕГАИС print-out: how the non-fiscal lines are read, its heading, its printing after the
// receipt whichever way the host orders the lines, the QR code read back by a scanner, and the
// failures of the link, the signature and the register's printer.
#include "emulator/PrintOutHandlers.h"
#include "fiscal/EgaisLines.h"
#include "fiscal/tests/FiscalFixture.h"
#include "emulator/TapePng.h"
#include "testsupport/Zbar.h"

#include <gtest/gtest.h>

namespace fiscaltest {
namespace {

const char kLink[] = "https://check.egais.ru?id=5a2b3c4d-0000-1111-2222-333344445555&dt=1903201234&cn=030000123456";
const char16_t kSignature1[] = u"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
const char16_t kSignature2[] = u"fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

TEST(EgaisLines, EachLineIsReadForWhatItCarries) {
  struct Case {
    const char* text;
    TLineKind kind;
    const char* value;
  } cases[] = {
      {"ШТРИХКОД:https://a.ru/?x=1", TLineKind::Link, "https://a.ru/?x=1"},
      {"  ШТРИХКОД: https://a.ru", TLineKind::Link, "   https://a.ru"},
      {"штрихкод:x ШТРИХКОД:y", TLineKind::Link, "x ШТРИХКОД:y"},
      {"ШТРИХКОД:КПП: 1", TLineKind::Link, "КПП: 1"},
      {"ШТРИХКОД:ab\r\ncd\n", TLineKind::Link, "abcd"},
      {"КПП: 123456789", TLineKind::Kpp, "123456789"},
      {"КПП: 1234567890123", TLineKind::Kpp, "123456789"},
      {"КПП:123456789", TLineKind::Kpp, "23456789"},
      {"ИНН 7701 КПП: 7701", TLineKind::Kpp, "7701"},
      {"КПП:", TLineKind::Kpp, ""},
      {"кпп: 123456789", TLineKind::Ignored, ""},
      {"0123456789abcdefABCDEF", TLineKind::Signature, "0123456789abcdefABCDEF"},
      {"0A1B\r\n", TLineKind::Signature, "0A1B"},
      {"", TLineKind::Signature, ""},
      {"0A 1B", TLineKind::Ignored, ""},
      {"0A\u00A01B", TLineKind::Ignored, ""},
      {"0G", TLineKind::Ignored, ""},
      {"Спасибо за покупку", TLineKind::Ignored, ""},
  };
  for (const Case& c : cases) {
    const TNonFiscalLine l = ClassifyLine(NormaliseLine(A(c.text)));
    EXPECT_EQ(l.Kind, c.kind) << c.text;
    EXPECT_EQ(cp::Win1251ToUtf8(l.Value), c.value) << c.text;
  }
  EXPECT_EQ(NormaliseLine(A("a\u00A0b\rc")), "a bc");
}

TEST(EgaisLines, HeadingNumbersHaveFourDigits) {
  EXPECT_EQ(cp::Win1251ToUtf8(EgaisHeading("770101001", 1, 23)), "  КПП  770101001  КЛ 0001   ЧЕК 0023");
  EXPECT_EQ(cp::Win1251ToUtf8(EgaisHeading("", 12345, 0)), "  КПП    КЛ 12345   ЧЕК 0000");
}

// The QR picture of the tape as a scanner reads it, from the PNG the emulator draws.
std::string Scanned(const TTapePicture& picture) {
  const zbar::Decoded d = zbar::DecodePng(PictureToPng(picture));
  EXPECT_TRUE(d.ok) << d.reason;
  return d.text;
}

struct FiscalEgais : ::testing::Test, TOpenedFixture {
  FiscalEgais() {
    EXPECT_FALSE(id.empty());
    reg->SetShift(3);
    reg->SetReceiptNumber(41);
  }
  void Receipt() {
    ASSERT_TRUE(OpenCheck());
    ASSERT_TRUE(Line(u"Водка", 1, 450.00, 450.00, 1));
  }
  void Lines(const std::u16string& link = cp::Utf8ToUtf16(kLink)) {
    EXPECT_TRUE(NonFiscal(u"ШТРИХКОД:" + link));
    EXPECT_TRUE(NonFiscal(u"КПП: 123456789"));
    EXPECT_TRUE(NonFiscal(kSignature1));
  }
  // The print-out as it must stand on the tape from line `at` on.
  void ExpectPrintOut(std::size_t at, std::int32_t receiptNumber) {
    const auto tape = Tape();
    ASSERT_GE(tape.size(), at + 8) << ::testing::PrintToString(tape);
    char heading[64];
    std::snprintf(heading, sizeof heading, "  КПП  123456789  КЛ 0003   ЧЕК %04d", receiptNumber);
    EXPECT_EQ(tape[at], heading);
    ASSERT_EQ(reg->Tape.Pictures().size(), 1u);
    EXPECT_EQ(reg->Tape.Pictures()[0].Line, at + 1);
    EXPECT_EQ(Scanned(reg->Tape.Pictures()[0]), kLink);
    EXPECT_EQ(tape[at + 2], kLink);
    EXPECT_EQ(tape[at + 3], "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(tape[at + 5], "FEDCBA9876543210FEDCBA9876543210");
    EXPECT_EQ(tape[at + 7], "");  // the end of the print-out
    EXPECT_EQ(tape.size(), at + 8);
  }
  std::size_t ReceiptEnd() const {
    const auto tape = Tape();
    for (std::size_t i = 0; i < tape.size(); ++i)
      if (tape[i].rfind("НАЛИЧНЫМИ", 0) == 0) return i + 1;
    return tape.size();
  }
};

TEST_F(FiscalEgais, LinesAfterTheCloseCompleteThePrintOut) {
  Receipt();
  ASSERT_TRUE(CloseCheck(500));
  EXPECT_TRUE(obj.Devices().front().QrPending);
  const std::size_t end = ReceiptEnd();
  Lines();
  EXPECT_EQ(Tape().size(), end);  // nothing until the signature is whole
  const std::uint64_t before = clock.TickMs();
  EXPECT_TRUE(NonFiscal(kSignature2)) << LastErrorText();
  // The printer's time for the QR code is waited out, not skipped.
  EXPECT_GE(clock.TickMs() - before, TPrintOutTiming().QrRowMs * 21u);
  ExpectPrintOut(end, 42);
  const TVovedItem& d = obj.Devices().front();
  EXPECT_FALSE(d.QrPending);
  EXPECT_TRUE(d.Signature.empty());
  EXPECT_TRUE(d.QrLink.empty());
  EXPECT_EQ(Trace().back().find(kLink) == std::string::npos, false) << "the link printed as text is traced";
}

TEST_F(FiscalEgais, LinesBeforeTheCloseFollowTheReceipt) {
  for (int receipt = 0; receipt < 2; ++receipt) {
    // The first receipt has no print-out: its pending close must not make the next one print early.
    reg->Tape.Clear();
    Receipt();
    if (receipt == 1) {
      Lines();
      EXPECT_TRUE(NonFiscal(kSignature2));
      EXPECT_TRUE(Tape().empty()) << "printed before its receipt";
    }
    ASSERT_TRUE(CloseCheck(500)) << LastErrorText();
  }
  ExpectPrintOut(ReceiptEnd(), 43);
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 2);
}

TEST_F(FiscalEgais, SignatureAndKppOfTheirOwn) {
  // Three signature lines: the block takes the first 128 digits. Without a КПП line the КПП of
  // the device's parameters is printed.
  Receipt();
  EXPECT_TRUE(NonFiscal(u"ШТРИХКОД:" + cp::Utf8ToUtf16(kLink)));
  EXPECT_TRUE(NonFiscal(kSignature2));
  EXPECT_TRUE(NonFiscal(kSignature1));
  EXPECT_TRUE(NonFiscal(kSignature1));
  ASSERT_TRUE(CloseCheck(500));
  const auto tape = Tape();
  const std::size_t end = ReceiptEnd();
  ASSERT_GE(tape.size(), end + 8);
  EXPECT_EQ(tape[end], "  КПП  770101001  КЛ 0003   ЧЕК 0042");
  EXPECT_EQ(tape[end + 3], "FEDCBA9876543210FEDCBA9876543210");
  EXPECT_EQ(tape[end + 5], "0123456789ABCDEF0123456789ABCDEF");
}

TEST_F(FiscalEgais, NoBreakSpaceMakesASignatureLineTextAndNothingPrints) {
  Receipt();
  ASSERT_TRUE(CloseCheck(500));
  const std::size_t end = Tape().size();
  Lines();
  std::u16string broken = kSignature2;
  broken[20] = u'\u00A0';
  EXPECT_TRUE(NonFiscal(broken));
  EXPECT_EQ(LastError(), 0);
  EXPECT_EQ(Tape().size(), end);
  EXPECT_EQ(obj.Devices().front().Signature.size(), 64u);
  EXPECT_TRUE(obj.Devices().front().QrPending);
  EXPECT_TRUE(NonFiscal(kSignature2));  // the right line completes it
  ExpectPrintOut(end, 42);
}

TEST_F(FiscalEgais, LinkThatFitsNoQrCodePrintsNothingAndARetryPrintsOnlyThePrintOut) {
  Receipt();
  Lines(std::u16string(10000, u'x'));
  EXPECT_TRUE(NonFiscal(kSignature2));
  ASSERT_FALSE(CloseCheck(500));
  EXPECT_EQ(LastError(), 99);
  EXPECT_NE(LastErrorText(), "(99) ");  // the encoder says why
  const std::size_t end = ReceiptEnd();
  EXPECT_EQ(Tape().size(), end);  // the receipt, and nothing of the print-out
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1);

  // The host sends a good link and closes again: no second receipt, the print-out only.
  Lines();
  EXPECT_TRUE(NonFiscal(kSignature2));
  EXPECT_EQ(Tape().size(), end);
  EXPECT_TRUE(CloseCheck(500)) << LastErrorText();
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1);
  ExpectPrintOut(end, 42);
}

TEST_F(FiscalEgais, PrinterThatDoesNotComeBackAfterTheQrCodeGives38) {
  InstallPrintOutHandlers(*reg, TPrintOutTiming{300});  // 21 rows and more: beyond 5 seconds
  Receipt();
  Lines();
  EXPECT_TRUE(NonFiscal(kSignature2));
  EXPECT_FALSE(CloseCheck(500));
  EXPECT_EQ(LastErrorText(), "(38) Ошибка печати QRCode");
  const TVovedItem& d = obj.Devices().front();
  EXPECT_EQ(d.Signature.size(), 128u);  // kept for another try
  EXPECT_EQ(cp::Win1251ToUtf8(d.QrLink), kLink);
  const std::size_t end = ReceiptEnd();
  // The heading and the QR code went out; nothing followed them (the busy register took no end
  // of the print-out either).
  const auto tape = Tape();
  ASSERT_EQ(tape.size(), end + 2) << ::testing::PrintToString(tape);
  EXPECT_EQ(tape[end + 1], "[QR 37x37]");

  // The next close prints the print-out again, and no receipt.
  InstallPrintOutHandlers(*reg);
  reg->Tape.Clear();
  clock.Sleep(10000);
  EXPECT_TRUE(CloseCheck(500)) << LastErrorText();
  EXPECT_EQ(reg->Dialogue.ReceiptsPrinted, 1);
  ExpectPrintOut(0, 42);
}

TEST_F(FiscalEgais, QrCodeTheRegisterDidNotConfirmIsNotReportedPrinted) {
  // The heading is the first print-out command, the QR code the second; the QR code's frame
  // goes unanswered, and the register comes back at once.
  reg->Faults.push_back(TFault{0xA1, 2, 1, TFaultKind::NoEcho, 0});
  Receipt();
  ASSERT_TRUE(CloseCheck(500));
  Lines();
  EXPECT_FALSE(NonFiscal(kSignature2));
  EXPECT_EQ(LastErrorText(), "(38) Ошибка печати QRCode");
  const TVovedItem& d = obj.Devices().front();
  EXPECT_EQ(d.Signature.size(), 128u);  // kept for another try
  EXPECT_EQ(cp::Win1251ToUtf8(d.QrLink), kLink);
}

TEST_F(FiscalEgais, QrCodeTheRegisterTookButAnsweredOtherwiseIsReportedPrintedOnce) {
  // Every print-out element is printed and answered with its "accepted" byte 0. No caller
  // looks at it; the QR frame taken and the wait after it decide. Taking it for a failure
  // would print the slip again at every retry.
  reg->Faults.push_back(TFault{0xA1, 1, 1000, TFaultKind::ReplyData, 0});
  Receipt();
  ASSERT_TRUE(CloseCheck(500));
  const std::size_t end = ReceiptEnd();
  Lines();
  EXPECT_TRUE(NonFiscal(kSignature2)) << LastErrorText();
  EXPECT_EQ(LastError(), 0);
  ExpectPrintOut(end, 42);
  const TVovedItem& d = obj.Devices().front();
  EXPECT_FALSE(d.QrPending);
  EXPECT_TRUE(d.Signature.empty());
  EXPECT_TRUE(d.QrLink.empty());
}

}  // namespace
}  // namespace fiscaltest
