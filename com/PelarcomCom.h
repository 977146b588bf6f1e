#pragma once
#include <windows.h>
#include <unknwn.h>

// Creates a new receipt-online object and returns the requested interface of it.
HRESULT CreatePelarcomObject(REFIID riid, void** out);
