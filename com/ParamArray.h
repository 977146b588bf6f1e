#pragma once
// The host's numbered-list object (1C's array of device parameters) as the add-ins' IParams: an
// automation object reached only late-bound, through its members Count, Get and Set.
#include "hostapi/AddInValue.h"

#include <windows.h>
#include <oaidl.h>

#include <memory>

// Holds a reference to the object for as long as the list lives. Every member that the object
// lacks or that fails throws EParamError.
std::shared_ptr<IParams> HostList(IDispatch* object);
