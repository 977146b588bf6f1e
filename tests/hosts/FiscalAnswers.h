#pragma once
// What the fiscal-register object answers any host: its method table, what it refuses, and the
// calls that need no register. The COM and the Native API host simulators both run these checks,
// so the object cannot answer one host otherwise than the other.
#include "tests/hosts/HostedObject.h"

void CheckFiscalAnswers(IHostedObject& obj, const TCheck& check);
