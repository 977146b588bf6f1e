#pragma once
// The per-user data folder Norvel\pelarcom, its settings file Pelarcom.ini and its trace folder.
#include <stdexcept>
#include <string>

struct TContext;

namespace settings {
// The one section of the settings file, "Общие", in Windows-1251.
const std::string& Section();
inline const char* const IsEnabled = "IsEnabled";
inline const char* const PortNumber = "PortNumber";
inline const char* const PathToDBF = "PathToDBF";
inline const char* const LinesCount = "LinesCount";
inline const char* const NetNum = "NetNum";
inline const char* const Trace = "Trace";
}  // namespace settings

// The shell could not give the application-data folder; the message says why.
class EDataFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Finds or creates the data folder, sets `pathDBF` to it, creates the settings file object on the
// first call, reads the trace switch and creates the trace folder. Throws EDataFolderError when
// the shell's folder lookup fails.
void PrepareDataFolder(TContext& ctx, void* ownerWindow, std::string& pathDBF);

// Its parts for an object that keeps no settings: the data folder found in the user's
// application data and created (throws EDataFolderError as above), and the trace folder under it.
void FindDataFolder(TContext& ctx, void* ownerWindow);
void PrepareTraceFolder(TContext& ctx);

// The port number n of a "COMn" text: the characters after "COM", at most two of them, as an
// integer; 1 when they are missing or not a number.
int PortNumberFromText(const std::string& text);
