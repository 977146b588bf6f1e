/*
 * Test base that builds one object on a fake host connection and answers its shell-folder lookup
 * with the temporary folder's Roaming subfolder, so the object's settings file lands at iniPath.
 * Prop reads a property back and Ini reads that file back.
 */
#pragma once
// A receipt-online object initialised against a fake host, with its data folder and trace in a
// fresh folder.
#include "addin/PelarcomObject.h"
#include "testsupport/TraceFixture.h"
#include "driver/DriverContext.h"
#include "hostapi/tests/ValuePrinter.h"
#include "platform/ShellFolders.h"

#include <gtest/gtest.h>

struct TFakeHost : IHostConnection {
  bool hasWindowSupport = true;
  // Reports window support as hasWindowSupport says, but never hands out a window.
  bool GetAppMainFrame(void*& window) override {
    window = nullptr;
    return hasWindowSupport;
  }
};

struct TPelarcomFixture : TTraceFixtureOf<TDriverContext> {
  TFakeHost host;
  TPelarcomObject obj{ctx};
  std::string dataFolder = dir.Path() + "/Roaming/Norvel/pelarcom";
  std::string iniPath = dataFolder + "/Pelarcom.ini";

  TPelarcomFixture() {
    ctx.TraceEnabled = false;
    ctx.AppDataLookup = [this](void*, std::string& folder) {
      folder = dir.Path() + "/Roaming";
      return kShellOk;
    };
  }

  TValue Prop(int n) {
    TValue v;
    EXPECT_EQ(obj.GetPropVal(n, v), 0);
    return v;
  }
  std::string Ini() const {
    std::string text;
    fs::ReadWholeFile(iniPath, text);
    return text;
  }
};
