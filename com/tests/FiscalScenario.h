#pragma once
#include <string>
#include <vector>

// The fiscal-register object through COM: its answers, the host's list object with elements of
// every kind, and 1C's generic fiscal-driver sequence on the register at COM1 with the ЕГАИС
// print-out of each link given. Prints one line per check and "N passed, N failed"; returns 0
// when every check passed.
int RunFiscal(const std::vector<std::string>& links);
