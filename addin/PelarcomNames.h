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

using ::NameForAlias;

// The entry whose English or Russian name equals `name` exactly (case-sensitive), or -1.
int FindName(const char16_t* const* names, int count, const std::u16string& name);
int FindMethodName(const std::u16string& name);

}  // namespace pelarcom
