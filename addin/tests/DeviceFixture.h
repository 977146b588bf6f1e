#pragma once
// A receipt-online object, initialised, with one emulated register on an in-process line.
#include "addin/tests/PelarcomFixture.h"
#include "context/DataFolder.h"
#include "testsupport/SwappableRegister.h"

#include <memory>
#include <string>
#include <vector>

// The line hangs behind every port number: the tests of the port setting see which one was asked.
struct PelarcomDevice : ::testing::Test, TPelarcomFixture, TSwappableRegister {
  using Method = int;

  PelarcomDevice() : TSwappableRegister(ctx, clock, "100K-1001", 0) {
    EXPECT_EQ(obj.Init(&host), 0);
    ctx.TraceFolder = dir.Path() + "/";
  }
  ~PelarcomDevice() override { ctx.Port.reset(); }

  TEmulatedLine& line() { return *TSwappableRegister::line; }

  void SetSetting(const char* key, const std::string& value) {
    ASSERT_TRUE(ctx.Settings->WriteString(settings::Section(), key, value));
  }
  TValue Call(Method method, TValueParams& params) {
    TValue result;
    EXPECT_EQ(obj.CallAsFunc(method, result, params), 0) << method;
    return result;
  }
  TValue Call(Method method) {
    TValueParams none;
    return Call(method, none);
  }
  std::int32_t LastError() { return Call(pelarcom::mGetFrErr).i; }
  std::u16string LastErrorText() { return Call(pelarcom::mGetFrErrMsg).text; }
};
