#pragma once
// The table of value kinds (tests/hosts/ValueKinds.h) against the COM binding's translation: one
// check line per VARIANT kind.
void CheckValueKinds();
