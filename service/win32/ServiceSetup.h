#pragma once
// "ztv-service install [options]" and "ztv-service uninstall": the service's entry with the
// service control manager. Messages go to the console in Russian, as the other tools' do.

#include <string>

namespace svc {

// The service's name with the service control manager.
inline const wchar_t* const kServiceName = L"ztv-service";

// Registers the service to start with Windows, its command line this program with `options`
// (the arguments after "install"); --data and --token-file are made absolute, and a missing
// --data is set to the add-ins' data folder of the user who installs. Returns the exit code.
int InstallService(int count, wchar_t** options);

// Stops the service when it runs and removes it. Returns the exit code.
int UninstallService();

// Writes one line, "ztv-service: " first, to standard error (or standard output when `toOutput`):
// UTF-16 on a console, UTF-8 into a file or a pipe.
void SayLine(const std::wstring& text, bool toOutput = false);

}  // namespace svc
