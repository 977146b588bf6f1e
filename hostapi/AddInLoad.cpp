/*
 * Provides what both add-in objects need while the host initialises them: the host's main window
 * or an exception, and the version of the library file the registry names for a class. It also
 * tells the user that loading failed, through the host's fault report, a message box or the trace.
 */
#include "AddInLoad.h"

#include "AddInValue.h"

#include "context/Trace.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/ModuleVersion.h"
#include "platform/Registry.h"

#include <stdexcept>

void* RequireMainWindow(IHostConnection* connection) {
  void* window = nullptr;
  // A null connection is refused the same way as one without window support.
  if (!connection || !connection->GetAppMainFrame(window))
    throw std::runtime_error(A("Хост не предоставил интерфейс IExtWndsSupport"));
  return window;
}

std::string RegisteredVersionText(const TClassIdentity& identity) {
  return ClassLibraryVersionText(ReadClassesRootDefault("CLSID\\" + ClassIdText(identity.ClassId) + "\\InprocServer32"));
}

void ReportLoadFailure(TContext& ctx, const std::string& message, IFaultReport* report) {
  const std::string text = A("Ошибка загрузки компоненты\r\n") + message;
  // With a fault report, the trace is written first and the report gets the same text.
  if (report) {
    WriteTrace(ctx, text);
    report->ReportFault(text);
  } else if (!ShowMessageBox(nullptr, text, "pelarcom.dll", TMessageIcon::Error)) {
    WriteTrace(ctx, text);
  }
}
