#pragma once
// What both add-in objects do the same way when the host initialises them.
#include "AddInIdentity.h"

#include <string>

struct TContext;
class IHostConnection;
class IFaultReport;

// The host's main window, which owns what the object shows while loading. Throws
// std::runtime_error when the connection offers no window support.
void* RequireMainWindow(IHostConnection* connection);

// The file version ("%d.%d.%d.%d") of the library registered for the class: the default value of
// its InprocServer32 key names the file, which may be another copy than the one running. Empty
// when the class is not registered or the file has no version. On Linux, which registers nothing,
// the version the library was built as.
std::string RegisteredVersionText(const TClassIdentity& identity);

// Tells the user that the object could not be loaded: "Ошибка загрузки компоненты", a line break
// and `message`, in a message box captioned "pelarcom.dll"; where no box can be shown, the trace
// keeps the text instead. A host with its own way to show faults (`report`) gets the text there,
// and the trace keeps it too.
void ReportLoadFailure(TContext& ctx, const std::string& message, IFaultReport* report = nullptr);
