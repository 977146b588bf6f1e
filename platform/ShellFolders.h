#pragma once
// The current user's roaming application-data folder.
#include <cstdint>
#include <string>

// Result codes of the folder lookup, with the values Windows gives them.
constexpr std::int32_t kShellOk = 0;
constexpr std::int32_t kShellFalse = 1;                                          // S_FALSE
constexpr std::int32_t kShellFail = static_cast<std::int32_t>(0x80004005u);        // E_FAIL
constexpr std::int32_t kShellInvalidArg = static_cast<std::int32_t>(0x80070057u);  // E_INVALIDARG

// Windows: SHGetFolderPathA(owner, CSIDL_APPDATA, no token, current value).
// POSIX: $XDG_CONFIG_HOME, else $HOME/.config; kShellFail when neither is set.
// Returns the lookup's result code; `folder` holds the folder when it is kShellOk.
std::int32_t AppDataFolder(void* ownerWindow, std::string& folder);
