#include "DataFolder.h"

#include "Context.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/ShellFolders.h"

const std::string& settings::Section() {
  static const std::string section = A("Общие");
  return section;
}

void FindDataFolder(TContext& ctx, void* ownerWindow) {
  std::string folder;
  const std::int32_t rc = ctx.AppDataLookup ? ctx.AppDataLookup(ownerWindow, folder)
                                            : AppDataFolder(ownerWindow, folder);
  if (rc == kShellFail || rc == kShellFalse)
    throw EDataFolderError(
        "The CSIDL in nFolder is valid, but the folder does not exist. Note that the failure code is "
        "different for the ANSI and Unicode versions of this function.");
  if (rc == kShellInvalidArg) throw EDataFolderError("The CSIDL in nFolder is not valid.");
  // Under any other name the settings and the trace would go to a folder the user never named.
  if (rc == kShellNoMapping)
    throw EDataFolderError("No mapping for the Unicode character exists in the target multi-byte code page: " +
                           folder);

  if (folder.empty() || !fs::IsPathDelim(folder.back())) folder += fs::PathDelim;
  folder += std::string("Norvel") + fs::PathDelim + "pelarcom";
  ctx.DataFolder = folder;
  fs::ForceDirectories(folder);  // a folder that cannot be made shows later as unwritable settings
}

void PrepareTraceFolder(TContext& ctx) {
  ctx.TraceFolder = ctx.DataFolder + fs::PathDelim + "TraceLog";
  fs::ForceDirectories(ctx.TraceFolder);
  ctx.TraceFolder += fs::PathDelim;
}

void PrepareDataFolder(TContext& ctx, void* ownerWindow, std::string& pathDBF) {
  FindDataFolder(ctx, ownerWindow);
  const std::string& folder = ctx.DataFolder;
  pathDBF = folder;

  if (!ctx.Settings) ctx.Settings = std::make_unique<TIniFile>(folder + fs::PathDelim + "Pelarcom.ini");
  ctx.TraceEnabled = ctx.Settings->ReadBool(settings::Section(), settings::Trace, true);
  PrepareTraceFolder(ctx);
}

int PortNumberFromText(const std::string& text) {
  // The 4th and 5th characters, as the port is stored: "COM12" is 12, "COM123" is 12 too.
  if (text.size() < 4) return 1;
  const std::string digits = text.substr(3, 2);
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 1;
    value = value * 10 + (c - '0');
  }
  return value;
}
