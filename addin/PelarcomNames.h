#pragma once
// The names under which 1C:Enterprise code sees the receipt-online object's properties and
// methods: one text per entry, "English,Russian".
#include "hostapi/NameTable.h"

#include <string>

namespace pelarcom {

constexpr int kPropCount = 11;
constexpr int kMethodCount = 16;

enum Prop {
  propIsEnabled, propNomerPort, propPathDBF, propLinesCount, propDiscount, propCredit,
  propKkmNumber, propStrForPrint, propKkmNetNum, propKLNum, propCheckNum
};

enum Method {
  mEnable, mDisable, mTakePort, mFreePort, mPrnCheck, mPrnVozv, mPrnP, mLockKKM, mUnlockKKM,
  mFeedPaper, mGetFrErr, mGetFrErrMsg, mGetKkmNumber, mPrintStr, mGetSlotEJ, mGetTimeKKM
};

struct TMethodInfo {
  const char16_t* names;
  int params;
  bool hasRetVal;
};

extern const char16_t* const kPropNames[kPropCount];
extern const TMethodInfo kMethods[kMethodCount];
// The two tables as the object lists them to its host.
extern const TNameList kPropList;
extern const TNameList kMethodList;

using ::NameForAlias;

}  // namespace pelarcom
