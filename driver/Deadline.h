#pragma once
// The driver's waits on the register end only when more than their time has passed.
#include "platform/Deadline.h"

constexpr TDeadlineEnd kDriverWaitEnd = TDeadlineEnd::PastLimit;
