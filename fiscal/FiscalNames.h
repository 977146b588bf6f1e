#pragma once
// The fourteen methods of the fiscal-register object as 1C:Enterprise's generic fiscal-driver
// interface names them: one row each, "English,Russian", with the number of parameters.
#include "hostapi/NameTable.h"

#include <cstdint>
#include <string>

namespace fiscal {

constexpr int kMethodCount = 14;

enum Method {
  mGetVersion, mGetLastError, mOpen, mClose, mPrintXReport, mPrintZReport, mCashInOutcome, mOpenCheck,
  mPrintFiscalString, mCloseCheck, mCancelCheck, mPrintNonFiscalString, mDeviceTest, mOpenMoneyBox
};

struct TMethodItem81 {
  std::int32_t Index;
  const char16_t* Names;
  std::int32_t ParamCount;
};

extern const TMethodItem81 kMethodTable[kMethodCount];
// The table as the object lists it to its host.
extern const TNameList kMethodList;

bool IsMethod(std::int32_t number);

}  // namespace fiscal
