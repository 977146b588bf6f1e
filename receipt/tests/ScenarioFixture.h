#pragma once
// A driver opened on the in-process emulated line, its receipt, and helpers to read the tape.
#include "testsupport/EmulatorFixture.h"
#include "platform/CodePage.h"
#include "receipt/Check.h"
#include "receipt/FixedPoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct TScenarioFixture : TEmulatorFixture {
  TCheck receipt{drv};
  TCheck& r = receipt;

  explicit TScenarioFixture(const std::string& profile = "100K-1001") : TEmulatorFixture(profile) {
    drv.ReceiptListener = &receipt;
  }

  // Opens and identifies the register as TakePort does.
  void Open() {
    ASSERT_TRUE(drv.OpenDevice()) << ctx.LastErrorCode;
    ASSERT_TRUE(drv.Connected);
  }
  // A sale in host units; fails the test when the receipt refuses it.
  void Sale(const std::string& nameUtf8, double price, double quantity, int section) {
    ASSERT_TRUE(r.AddSale(A(nameUtf8), price, quantity, section)) << nameUtf8 << " " << ctx.LastErrorCode;
  }
  // The tape in UTF-8, one entry per printed line.
  std::vector<std::string> Tape() const { return reg.Tape.Utf8Lines(); }
  // The trace entries in UTF-8.
  std::vector<std::string> Trace() const {
    std::vector<std::string> out;
    for (const std::string& t : Texts()) out.push_back(cp::Win1251ToUtf8(t));
    return out;
  }
  bool Traced(const std::string& textUtf8) const {
    for (const std::string& t : Trace())
      if (t == textUtf8) return true;
    return false;
  }
};
