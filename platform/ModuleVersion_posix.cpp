#include "ModuleVersion.h"

// Files on POSIX carry no version resource.
std::string FileVersionText(const std::string&) { return {}; }

// ZTV_VERSION comes from the project line of the build, the one place of the version.
std::string ClassLibraryVersionText(const std::string&) { return ZTV_VERSION; }
