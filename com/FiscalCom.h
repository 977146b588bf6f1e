#pragma once
#include <windows.h>
#include <unknwn.h>

// Creates a new fiscal-register object and returns the requested interface of it.
HRESULT CreateFiscalObject(REFIID riid, void** out);
