// The body of POST /v1/receipts: what is refused and why, and what two bodies count as the same
// receipt.
#include "service/ReceiptRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// This is one valid sale line, reused by most cases so that each case changes only the part it is
// testing.
const std::string kLine = R"({"name":"Молоко","price":45.9,"quantity":1,"department":2})";

// The extra text goes in before "lines" without a separator of its own, so a caller's extra must
// end with a comma.
std::string SaleRequest(const std::string& lineJson = kLine, const std::string& extra = "") {
  return R"({"kind":"sale","payment":"cash",)" + extra + R"("lines":[)" + lineJson + "]}";
}

TEST(Request, ReadsASaleToTheHundredthAndTheThousandth) {
  svc::TReceiptRequest r;
  std::string why;
  // Amounts become integers: cash 100.5 becomes 10050 hundredths, a quantity of 2.125 becomes 2125
  // thousandths, and department 8 stays 8. Department 8 is the highest accepted here.
  ASSERT_TRUE(svc::ParseReceiptRequest(
      R"({"kind":"sale","payment":"card","cash":100.5,"discount":-7,"header":["А"],"footer":["Б","В"],)"
      R"("lines":[{"name":"Ёж","price":0.1,"quantity":2.125,"department":8}]})", r, why)) << why;
  EXPECT_TRUE(r.Card);
  EXPECT_EQ(r.Cash, 10050);
  EXPECT_EQ(r.Discount, -7);
  ASSERT_EQ(r.Lines.size(), 1u);
  EXPECT_EQ(r.Lines[0].Price, 10);          // 0.1 is ten hundredths exactly, never 9.999...
  EXPECT_EQ(r.Lines[0].Quantity, 2125);
  EXPECT_EQ(r.Lines[0].Department, 8);
  EXPECT_EQ(r.Footer.size(), 2u);
}

TEST(Request, RefusesWhatTheRegisterCouldNotBeGivenAsWritten) {
  struct TCase {
    const char* what;
    std::string body;
    const char* reason;  // a part of the answer's text
  };
  // Each case must be refused, and its reason must appear as a substring of the explanation. A
  // line's name holding an object counts as nesting too deep rather than as a wrong type, and a
  // return may not be paid by card or carry a discount.
  const TCase cases[] = {
      {"not JSON", "{\"kind\":", "not valid JSON"},
      {"an empty body", "", "not valid JSON"},
      {"trailing bytes", SaleRequest() + "x", "not valid JSON"},
      {"invalid UTF-8", std::string("{\"kind\":\"sale\",\"lines\":[{\"name\":\"\xC0\xAF\"") + "}]}", "not valid JSON"},
      {"nested too deep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]", "nested deeper"},
      {"a line holding an object", SaleRequest(R"({"name":{"a":1},"price":1,"quantity":1,"department":1})"), "nested deeper"},
      {"a body that is an array", "[1]", "body: must be an object"},
      {"no kind", R"({"lines":[]})", "kind: missing"},
      {"an unknown kind", R"({"kind":"refund","lines":[]})", "kind: must be"},
      {"an unknown field", SaleRequest(kLine, R"("tip":1,)"), "tip: unknown field"},
      {"a field twice", R"({"kind":"sale","kind":"sale","lines":[]})", "given twice"},
      {"three decimals of a price", SaleRequest(R"({"name":"x","price":1.005,"quantity":1,"department":1})"), "at most 2 decimal"},
      {"four decimals of a quantity", SaleRequest(R"({"name":"x","price":1,"quantity":1.0005,"department":1})"), "at most 3 decimal"},
      {"a price out of range", SaleRequest(R"({"name":"x","price":1000000000,"quantity":1,"department":1})"), "out of range"},
      {"a huge integer", SaleRequest(R"({"name":"x","price":1,"quantity":1,"department":99999999999999999999999})"), "out of range"},
      {"an exponent", SaleRequest(R"({"name":"x","price":1e2,"quantity":1,"department":1})"), "exponent"},
      {"a fractional department", SaleRequest(R"({"name":"x","price":1,"quantity":1,"department":1.5})"), "whole number"},
      {"a price as text", SaleRequest(R"({"name":"x","price":"1","quantity":1,"department":1})"), "must be a number"},
      {"a missing price", SaleRequest(R"({"name":"x","quantity":1,"department":1})"), "price: missing"},
      {"a control character", SaleRequest(R"({"name":"a\u0007b","price":1,"quantity":1,"department":1})"), "control"},
      {"a line break", SaleRequest(R"({"name":"a\nb","price":1,"quantity":1,"department":1})"), "control"},
      {"a C1 control", SaleRequest(R"({"name":"a\u0098b","price":1,"quantity":1,"department":1})"), "control"},
      {"a character outside Windows-1251", SaleRequest(R"({"name":"中","price":1,"quantity":1,"department":1})"), "code page"},
      {"a name too long", SaleRequest(R"({"name":")" + std::string(300, 'a') + R"(","price":1,"quantity":1,"department":1})"), "longer"},
      {"four header lines", SaleRequest(kLine, R"("header":["a","b","c","d"],)"), "at most 3"},
      {"negative cash", SaleRequest(kLine, R"("cash":-1,)"), "negative"},
      {"a return paid by card", R"({"kind":"return","payment":"card","lines":[)" + kLine + "]}", "only a sale"},
      {"a return with a discount", R"({"kind":"return","discount":5,"lines":[)" + kLine + "]}", "only a sale"},
      {"an empty receipt with lines", R"({"kind":"empty","lines":[)" + kLine + "]}", "no lines"},
      {"a sale without lines", R"({"kind":"sale"})", "lines: missing"},
  };
  // A fresh request and explanation are used for every case, so text left over from an earlier
  // refusal cannot satisfy the substring check.
  for (const TCase& c : cases) {
    svc::TReceiptRequest r;
    std::string why;
    EXPECT_FALSE(svc::ParseReceiptRequest(c.body, r, why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

TEST(Request, TheSameReceiptWrittenTwoWaysIsOneCanonicalText) {
  // The helper parses a body, which must succeed, and returns the canonical text. That text is
  // what decides whether two bodies are the same receipt.
  const auto canonical = [](const std::string& body) {
    svc::TReceiptRequest r;
    std::string why;
    EXPECT_TRUE(svc::ParseReceiptRequest(body, r, why)) << why;
    return svc::CanonicalRequest(r);
  };
  const std::string a = canonical(SaleRequest(R"({"name":"Молоко","price":45.90,"quantity":1.000,"department":2})"));
  const std::string b = canonical(
      R"( { "lines" : [ {"department":2,"quantity":1,"price":45.9,"name":"\u041c\u043e\u043b\u043e\u043a\u043e"} ], )"
      R"("kind":"sale","payment":"cash","cash":0} )");
  EXPECT_EQ(a, b);
  // A one-hundredth change in price, or a discount of 1, must give a different canonical text, so
  // a changed receipt is never taken for the same one.
  EXPECT_NE(a, canonical(SaleRequest(R"({"name":"Молоко","price":45.91,"quantity":1,"department":2})")));
  EXPECT_NE(a, canonical(SaleRequest(kLine, R"("discount":1,)")));
  // The canonical text is itself a request that reads back to itself.
  EXPECT_EQ(canonical(a), a);
}

// A key is 1 to 128 characters of visible ASCII. A key of 128 '~' passes, which shows both the
// length bound and that '~' counts as visible. Space, tab, non-ASCII and the empty string fail.
TEST(Request, KeysAreOneTo128VisibleAsciiCharacters) {
  EXPECT_TRUE(svc::ValidKey("a"));
  EXPECT_TRUE(svc::ValidKey(std::string(128, '~')));
  EXPECT_TRUE(svc::ValidKey("550e8400-e29b-41d4-a716-446655440000"));
  EXPECT_FALSE(svc::ValidKey(""));
  EXPECT_FALSE(svc::ValidKey(std::string(129, 'k')));
  EXPECT_FALSE(svc::ValidKey("two words"));
  EXPECT_FALSE(svc::ValidKey("tab\there"));
  EXPECT_FALSE(svc::ValidKey("ключ"));
}

}  // namespace
