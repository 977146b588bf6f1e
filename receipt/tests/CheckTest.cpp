// The receipt model: validation and its order, rounding, lines, discount, cash and the total.
#include "driver/DeviceErrors.h"
#include "driver/ZTV100KClass.h"
#include "testsupport/TraceFixture.h"
#include "driver/DriverContext.h"
#include "platform/CodePage.h"
#include "receipt/CashRegister.h"
#include "receipt/FixedPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Values are in ten-thousandths of a unit: the conversion test below expects 45.9 to become
// 459000, so F is 1.0000.
constexpr std::int64_t F = FixedOne;  // one unit in fixed point

// Each test gets a register that is connected, has model code 2, has its discount mode on and has
// a purchase limit of 100000. With that setup, only the sale's own values decide a refusal.
struct Receipt : TTraceFixtureOf<TDriverContext>, ::testing::Test {
  TCashRegister drv{ctx};
  // The reference binds after drv is built, because members are initialised in declaration order;
  // declaring r above drv would bind it to an unbuilt receipt.
  TCheck& r = *drv.Receipt;
  Receipt() {
    drv.Connected = true;
    drv.ModelCode = 2;
    drv.DiscountMode = true;
    drv.MaxPurchaseCost = 100000;
  }
  // Adds a sale and returns the code it left.
  std::int32_t Add(std::int64_t price, std::int64_t quantity, std::int32_t section = 1, const std::string& name = "X") {
    // The code is set to -1 first, so a call that leaves the code untouched fails the check below
    // instead of passing on a stale Ok.
    ctx.LastErrorCode = -1;
    const bool ok = r.AddSale({name, price, quantity, section});
    // The returned flag and the context's code must agree: true exactly when the code is Ok.
    EXPECT_EQ(ok, ctx.LastErrorCode == err::Ok);
    return ctx.LastErrorCode;
  }
};

TEST(FixedPointTest, RoundEvenAndConversion) {
  EXPECT_EQ(DivRoundEven(25, 10), 2);
  EXPECT_EQ(DivRoundEven(35, 10), 4);
  EXPECT_EQ(DivRoundEven(-25, 10), -2);
  EXPECT_EQ(DivRoundEven(-26, 10), -3);
  EXPECT_EQ(DivRoundEven(24, 10), 2);
  // The int64 maximum divided by 100 leaves remainder 7, which is below half, so the quotient
  // rounds down and must come out exact at the top of the range.
  EXPECT_EQ(DivRoundEven(std::numeric_limits<std::int64_t>::max(), 100), 92233720368547758);
  std::int64_t v = 7;
  EXPECT_TRUE(FixedFromDouble(45.9, v));
  EXPECT_EQ(v, 459000);
  EXPECT_TRUE(FixedFromDouble(-0.125, v));
  EXPECT_EQ(v, -1250);
  // Scaled by 10000, 1e16 would be 1e20, which is beyond the int64 range. Such values are refused,
  // like NaN and the infinities.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e16, -1e16}) {
    v = 7;
    EXPECT_FALSE(FixedFromDouble(bad, v)) << bad;
    // A refused conversion leaves the output variable as it was.
    EXPECT_EQ(v, 7);
  }
}

// Prices are held in hundredths and quantities in thousandths, each rounded half to even, before
// anything else is checked.
TEST_F(Receipt, RoundingOfPriceAndQuantity) {
  struct Case {
    std::int64_t Price, Quantity, HeldPrice, HeldQuantity;
  } cases[] = {
      {100050, F, 100000, F},         // 10.005 -> 10.00
      {100150, F, 100200, F},         // 10.015 -> 10.02
      {459000, 15005, 459000, 15000},  // 1.5005 -> 1.500
      {459000, 15015, 459000, 15020},  // 1.5015 -> 1.502
  };
  for (const Case& c : cases) {
    // Each case starts from an empty receipt, so slot 1 is this case's sale.
    r.ClearSales();
    ASSERT_EQ(Add(c.Price, c.Quantity), err::Ok);
    TSaleSlot s;
    ASSERT_TRUE(r.GetSale(1, s));
    EXPECT_EQ(s.Price, c.HeldPrice) << c.Price;
    EXPECT_EQ(s.Quantity, c.HeldQuantity) << c.Quantity;
  }
  EXPECT_EQ(Add(F, 5), err::BadCost) << "0.0005 is held as 0.000: zero product";
}

// Every case starts empty, and a refusal must leave no sale behind. Department 8 is taken, and
// departments 0 and 9 are not. The row with price 0 and department 9 reports BadCost, so the cost
// is checked before the department. Extreme int64 values must come back as BadCost.
TEST_F(Receipt, RefusalsAndTheirOrder) {
  struct Case {
    const char* What;
    std::int64_t Price, Quantity;
    std::int32_t Section;
    std::int32_t Code;
  } cases[] = {
      {"quantity 1 above the register's limit", 100001 * F, F, 1, err::BadCost},
      {"quantity 1 at the limit", 100000 * F, F, 1, err::Ok},
      {"0.125 x 400000 costs 50000", 400000 * F, 1250, 1, err::BadCost},
      {"0.125 x 320000 costs 40000", 320000 * F, 1250, 1, err::Ok},
      {"1.25 x 100000 costs 125000", 100000 * F, 12500, 1, err::Ok},
      {"2 x 200001 costs 400002", 200001 * F, 2 * F, 1, err::BadCost},
      {"price 0", 0, F, 1, err::BadCost},
      {"quantity 0", F, 0, 1, err::BadCost},
      {"negative price", -F, F, 1, err::BadCost},
      {"negative quantity", F, -2 * F, 1, err::BadCost},
      {"both negative", -F, -2 * F, 1, err::BadCost},
      {"department 0", F, F, 0, err::BadSection},
      {"department 9", F, F, 9, err::BadSection},
      {"department 8", F, F, 8, err::Ok},
      {"cost before department", 0, F, 9, err::BadCost},
      {"absurd price", std::numeric_limits<std::int64_t>::max(), F, 1, err::BadCost},
      {"absurd quantity", F, std::numeric_limits<std::int64_t>::max(), 1, err::BadCost},
      {"absurd both", std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(), 1, err::BadCost},
      {"most negative", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min(), 1, err::BadCost},
      // 40 000 000 x 0.01 costs 400 000, but its digits (4 000 000 000) do not fit four bytes.
      {"quantity beyond the plain field", 100, 40000000 * F, 1, err::BadCost},
      {"quantity within the plain field", 100, 20000000 * F, 1, err::Ok},
  };
  for (const Case& c : cases) {
    r.ClearSales();
    EXPECT_EQ(Add(c.Price, c.Quantity, c.Section), c.Code) << c.What;
    EXPECT_EQ(r.Count(), c.Code == err::Ok ? 1 : 0) << c.What;
  }
}

// MaxPurchaseCost is raised so that only the width of the price field decides. With model code 2
// the price is refused, and with code 5 the same price is taken.
TEST_F(Receipt, PriceBeyondThePlainFieldFitsTheMKOne) {
  // 25 000 000.00 as hundredths is 2 500 000 000: above four signed bytes, within forty bits.
  drv.MaxPurchaseCost = 999999999;
  EXPECT_EQ(Add(25000000 * F, F), err::BadCost);
  drv.ModelCode = 5;
  EXPECT_EQ(Add(25000000 * F, F), err::Ok);
}

TEST_F(Receipt, DisconnectedAndFullReceiptsComeFirst) {
  // MaxSales sales fill the receipt, and the expectation below puts that at 300.
  for (int i = 0; i < MaxSales; ++i) ASSERT_EQ(Add(F, F), err::Ok) << i;
  EXPECT_EQ(r.Count(), 300);
  EXPECT_EQ(Add(F, F), err::PurchasesFull);
  // Price 0 with department 9 still reports PurchasesFull, so fullness is checked before the
  // sale's values.
  EXPECT_EQ(Add(0, F, 9), err::PurchasesFull) << "full before the sale's own values";
  EXPECT_EQ(r.Count(), 300);
  // The refusal is also written to the trace as an ERROR line carrying its code and message.
  EXPECT_EQ(Texts().back(), A("ERROR (16) База описателей товаров переполнена."));
  drv.Connected = false;
  r.ClearSales();
  EXPECT_EQ(Add(F, F), err::NotConnected);
  // Every value here is bad, yet the code is NotConnected: the connection is checked before
  // everything else.
  EXPECT_EQ(Add(0, -F, 0), err::NotConnected);
  EXPECT_EQ(r.Count(), 0);
}

// The host overload converts doubles through the fixed point. For example, 1e15 scaled by 10000 is
// 1e19, which is above the int64 maximum of about 9.22e18, so it is refused as BadCost, like NaN
// and the infinities.
TEST_F(Receipt, HostNumbersThatAreNoNumbers) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    double Price, Quantity;
  } cases[] = {{nan, 1}, {inf, 1}, {-inf, 1}, {1, nan}, {1, inf}, {1e300, 1}, {1e15, 1}};
  for (const Case& c : cases) {
    ctx.LastErrorCode = 0;
    EXPECT_FALSE(r.AddSale("X", c.Price, c.Quantity, 1)) << c.Price << " " << c.Quantity;
    EXPECT_EQ(ctx.LastErrorCode, err::BadCost);
  }
  EXPECT_EQ(r.Count(), 0);
  ASSERT_TRUE(r.AddSale("X", 45.9, 1.5, 2));
  TSaleSlot s;
  ASSERT_TRUE(r.GetSale(1, s));
  EXPECT_EQ(s.Price, 459000);
  EXPECT_EQ(s.Quantity, 15000);
  drv.Connected = false;
  // The disconnected state is reported before the NaN price is even converted.
  EXPECT_FALSE(r.AddSale("X", nan, 1, 1));
  EXPECT_EQ(ctx.LastErrorCode, err::NotConnected);
}

// Sales are numbered from 1. Index 0, index 2 (past the single sale) and -1 are all refused with
// NoSuchPurchase, and the output slot is left untouched.
TEST_F(Receipt, GetSaleOutsideTheSales) {
  ASSERT_EQ(Add(F, F, 3, "A"), err::Ok);
  TSaleSlot s{"kept", 1, 2, 3};
  for (int index : {0, 2, -1}) {
    ctx.LastErrorCode = 0;
    EXPECT_FALSE(r.GetSale(index, s)) << index;
    EXPECT_EQ(ctx.LastErrorCode, err::NoSuchPurchase);
  }
  EXPECT_EQ(s.Name, "kept");
  ctx.LastErrorCode = 5;
  ASSERT_TRUE(r.GetSale(1, s));
  EXPECT_EQ(s.Name, "A");
  EXPECT_EQ(ctx.LastErrorCode, 5) << "success leaves the code";
}

// Header lines are fitted to 18 characters. The 25-character line is cut to its first 18, "ABC"
// gets 15 spaces and an empty line becomes 18 spaces. Header and footer each take at most three
// lines.
TEST_F(Receipt, HeaderAndEndLines) {
  ASSERT_TRUE(r.AddHeaderLine("ABCDEFGHIJKLMNOPQRSTUVWXY"));
  ASSERT_TRUE(r.AddHeaderLine("ABC"));
  ASSERT_TRUE(r.AddHeaderLine(""));
  EXPECT_EQ(r.Header(1), "ABCDEFGHIJKLMNOPQR");
  EXPECT_EQ(r.Header(2), "ABC" + std::string(15, ' '));
  EXPECT_EQ(r.Header(3), std::string(18, ' '));
  EXPECT_FALSE(r.AddHeaderLine("D"));
  EXPECT_EQ(ctx.LastErrorCode, err::HeaderFull);
  EXPECT_EQ(r.HeaderCount(), 3);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(r.AddFooterLine(A("Спасибо")));
  EXPECT_FALSE(r.AddFooterLine("x"));
  EXPECT_EQ(ctx.LastErrorCode, err::FooterFull);
  EXPECT_EQ(Texts().back(), A("ERROR (23) Окончание чека не может содержать более 3 строк."));
  // ClearHeader empties only the header. Asking for a line that is not there returns an empty
  // string, and the footer is kept.
  r.ClearHeader();
  EXPECT_EQ(r.HeaderCount(), 0);
  EXPECT_EQ(r.Header(1), "");
  EXPECT_EQ(r.FooterCount(), 3);
}

// Accepted discounts run from -99 to 99, and both -100 and 100 are refused. A successful call sets
// the code to Ok.
TEST_F(Receipt, DiscountAndCashLimits) {
  struct Case {
    int Percent;
    bool Ok;
  } cases[] = {{-100, false}, {100, false}, {-99, true}, {99, true}, {0, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(r.SetDiscount(c.Percent), c.Ok) << c.Percent;
    EXPECT_EQ(ctx.LastErrorCode, c.Ok ? err::Ok : err::BadDiscount);
    if (c.Ok) {
      EXPECT_EQ(r.DiscountPercent(), c.Percent);
    }
  }
  ASSERT_TRUE(r.SetDiscount(-5));
  drv.DiscountMode = false;
  // With the discount mode off, the call still succeeds even for 150, but nothing is stored, so
  // the percent stays at -5.
  EXPECT_TRUE(r.SetDiscount(150));
  EXPECT_EQ(r.DiscountPercent(), -5) << "nothing stored with the mode off";

  // Cash must be at least 0 and below 1e9. The largest value taken, 999999999.99, reads back
  // equal.
  for (double bad : {-0.01, 1000000000.0, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_FALSE(r.SetCash(bad)) << bad;
    EXPECT_EQ(ctx.LastErrorCode, err::BadCash);
  }
  ASSERT_TRUE(r.SetCash(999999999.99));
  EXPECT_EQ(r.Cash(), 999999999.99);
}

TEST_F(Receipt, TotalWithDiscountAndReturn) {
  ASSERT_EQ(Add(10 * F, F), err::Ok);
  // 33300 is 3.33, so the line costs 9.99 and the plain total is 19.99.
  ASSERT_EQ(Add(33300, 3 * F), err::Ok);
  ASSERT_TRUE(r.SetDiscount(-10));
  // The discount is rounded per line: 10% of 10.00 is 1.00, and 10% of 9.99 is 0.999, held as
  // 1.00.
  EXPECT_DOUBLE_EQ(r.Total(), 17.99);  // 10.00 + 9.99 - 1.00 - 1.00
  // SetReturn only flips the sign of the current total; it does not recompute it.
  r.SetReturn(true);
  EXPECT_DOUBLE_EQ(r.Total(), -17.99);
  r.SetReturn(false);
  EXPECT_DOUBLE_EQ(r.Total(), 17.99);
  r.SetReturn(true);
  // RecalcTotal on a return recomputes without the discount, and the result stays positive until
  // SetReturn flips it.
  r.RecalcTotal();
  EXPECT_DOUBLE_EQ(r.Total(), 19.99) << "no discount on a return; positive until SetReturn";
  drv.DiscountMode = false;
  r.SetReturn(false);
  r.RecalcTotal();
  EXPECT_DOUBLE_EQ(r.Total(), 19.99) << "no discount with the mode off";
  // Clearing the sales zeroes the total, and flipping a zero total keeps it at 0.
  r.ClearSales();
  EXPECT_EQ(r.Total(), 0);
  r.SetReturn(true);
  EXPECT_EQ(r.Total(), 0);
}

TEST_F(Receipt, RefusalReportsAndLeavesTheReceipt) {
  int reports = 0;
  // OnError is called once for each refusal.
  drv.OnError = [&](TZTV100K&) { ++reports; };
  ASSERT_EQ(Add(2 * F, F), err::Ok);
  EXPECT_EQ(Add(F, F, 12), err::BadSection);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Texts().back(), A("ERROR (12) Недопустимый номер отдела."));
  // The refused sale changes neither the count nor the total.
  EXPECT_EQ(r.Count(), 1);
  EXPECT_DOUBLE_EQ(r.Total(), 2.0);
}

}  // namespace
