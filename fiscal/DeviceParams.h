#pragma once
// The host's device-parameter list, checked before the register is contacted: port, speed, model,
// time-out and the two passwords, in a fixed order whose first failure gives the error code.
#include "hostapi/AddInValue.h"

#include <cstdint>
#include <string>

namespace fiscal {

// Elements of the list, counted from 0.
namespace element {
constexpr int Port = 0;
constexpr int Speed = 1;
constexpr int Model = 2;
constexpr int Timeout = 4;
constexpr int UserPassword = 5;
constexpr int AdminPassword = 6;
constexpr int Status = 7;        // output: "НЕ УКАЗАН"
constexpr int SerialNumber = 8;  // output: the serial number in decimal
constexpr int Kpp = 13;
constexpr int Required = 8;      // fewer elements than this fail the check
}  // namespace element

// The only model this driver connects.
constexpr std::int32_t kZtvModel = 3;

struct TDeviceParams {
  std::int32_t Code = 0;  // 0, or the first check that failed
  std::int32_t Port = 0;
  std::int32_t Speed = 0;
  std::int32_t Model = 0;
  std::string UserPassword;   // Windows-1251, only when Code is 0
  std::string AdminPassword;

  // A connection is made only for valid parameters naming the ЗТВ model.
  bool Connects() const { return Code == 0 && Model == kZtvModel; }
};

// Checks the list, reading every element afresh through Get. Throws EParamError when the host's
// object fails a Count or Get, or when the port or model of a valid list is no 32-bit number.
TDeviceParams CheckDeviceParams(const IParams& list);

// Whether the value is a number as the host holds numbers (integer or floating point).
bool IsNumber(const TValue& v);

// An element the list may not have: its value, or empty when the list is shorter.
TValue ElementOrEmpty(const IParams& list, int index);
// Writes an output element when the list has it; a shorter list simply does not receive it.
void SetIfPresent(IParams& list, int index, const TValue& value);

}  // namespace fiscal
