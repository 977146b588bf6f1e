#pragma once
#include <string>

enum class TMessageIcon { Error, Information };

// Shows a modal message box with an OK button (texts in Windows-1251). Where there is no screen
// to show it on (POSIX) the caption and text go to standard error and the result is false, so
// the caller can also keep them in its trace log.
bool ShowMessageBox(void* ownerWindow, const std::string& text, const std::string& caption, TMessageIcon icon);
