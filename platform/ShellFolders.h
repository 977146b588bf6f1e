#pragma once
// The current user's roaming application-data folder.
#include <cstdint>
#include <string>

// Result codes of the folder lookup, with the values Windows gives them.
constexpr std::int32_t kShellOk = 0;
constexpr std::int32_t kShellFalse = 1;                                          // S_FALSE
constexpr std::int32_t kShellFail = static_cast<std::int32_t>(0x80004005u);        // E_FAIL
constexpr std::int32_t kShellInvalidArg = static_cast<std::int32_t>(0x80070057u);  // E_INVALIDARG
// HRESULT of ERROR_NO_UNICODE_TRANSLATION: the folder's name has a character the library's code
// page (Windows-1251) cannot hold. Only POSIX gives it, where folder names are UTF-8.
constexpr std::int32_t kShellNoMapping = static_cast<std::int32_t>(0x80070459u);

// Windows: SHGetFolderPathA(owner, CSIDL_APPDATA, no token, current value).
// POSIX: $XDG_CONFIG_HOME, else $HOME/.config, converted from UTF-8; kShellFail when neither is
// set, kShellNoMapping when the name cannot be held in Windows-1251.
// Returns the lookup's result code; `folder` holds the folder when it is kShellOk, and the name
// with '?' for the missing characters when it is kShellNoMapping.
std::int32_t AppDataFolder(void* ownerWindow, std::string& folder);
