#pragma once
// A receipt-online object, initialised, with one emulated register on an in-process line.
#include "addin/tests/PelarcomFixture.h"
#include "emulator/EmulatedLine.h"
#include "emulator/RegisterModel.h"
#include "context/DataFolder.h"

#include <memory>
#include <string>
#include <vector>

struct PelarcomDevice : ::testing::Test, TPelarcomFixture {
  using Method = int;
  std::unique_ptr<TEmulatedLine> lineOwner;
  std::unique_ptr<TRegisterModel> reg;
  std::vector<std::int32_t> portsOpened;

  PelarcomDevice() {
    UseRegister("100K-1001");
    ctx.PortOpener = [this](std::int32_t number, std::string& error) {
      portsOpened.push_back(number);
      return lineOwner->Open(error);
    };
    EXPECT_EQ(obj.Init(&host), 0);
    ctx.TraceFolder = dir.Path() + "/";
  }
  ~PelarcomDevice() override { ctx.Port.reset(); }

  // Puts a fresh register of the given firmware profile alone on a fresh line.
  void UseRegister(const std::string& profile) {
    ctx.Port.reset();
    lineOwner = std::make_unique<TEmulatedLine>(clock);
    reg = std::make_unique<TRegisterModel>(clock, FindProfile(profile));
    lineOwner->Attach(*reg);
  }
  TEmulatedLine& line() { return *lineOwner; }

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
