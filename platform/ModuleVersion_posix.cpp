#include "ModuleVersion.h"

// Files on POSIX carry no version resource.
std::string FileVersionText(const std::string&) { return {}; }
