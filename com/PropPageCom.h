#pragma once
#include <windows.h>
#include <unknwn.h>

// Creates a new settings page (IPropertyPage) of the receipt-online object.
HRESULT CreatePropPage(REFIID riid, void** out);
