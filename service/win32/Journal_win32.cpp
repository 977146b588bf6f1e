// The journal on Windows: the file is opened with the system's own calls (shared for reading
// only, so a second service on the same folder cannot append to it), written with one WriteFile
// per record and flushed to the disk with FlushFileBuffers. The handle lives in a C runtime
// descriptor so that the journal's object is the same on both systems.
#include "service/Journal.h"

#include "service/JournalFrames.h"
#include "platform/SystemMessage.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace svc {
namespace {

HANDLE Handle(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

std::string Failure(const std::string& path, const char* what = "") {
  return path + ": " + what + SystemMessage(GetLastError());
}

bool ReadAll(HANDLE h, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, buffer, sizeof buffer, &n, nullptr)) return false;
    if (n == 0) return true;
    bytes.append(buffer, n);
  }
}

}  // namespace

TJournal::~TJournal() {
  if (fd_ >= 0) ::_close(fd_);
}

bool TJournal::Open(const std::string& path, std::vector<std::string>& records, std::string& error,
                    std::uint64_t* dropped) {
  records.clear();
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = Failure(path);
    return false;
  }
  std::string bytes;
  if (!ReadAll(h, bytes)) {
    error = Failure(path);
    CloseHandle(h);
    return false;
  }
  const std::size_t at = WholeRecords(bytes, records);
  if (dropped) *dropped = bytes.size() - at;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(at);
  if (at != bytes.size() &&
      (!SetFilePointerEx(h, end, nullptr, FILE_BEGIN) || !SetEndOfFile(h) || !FlushFileBuffers(h))) {
    error = Failure(path, "cannot cut the torn tail: ");
    CloseHandle(h);
    return false;
  }
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(h, zero, nullptr, FILE_END)) {
    error = Failure(path);
    CloseHandle(h);
    return false;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    error = path + ": no descriptor for the file";
    CloseHandle(h);
    return false;
  }
  if (fd_ >= 0) ::_close(fd_);
  fd_ = fd;
  return true;
}

bool TJournal::Append(std::string_view record) {
  if (fd_ < 0 || record.size() > kMaxJournalRecord) return false;
  // The whole frame in one WriteFile, as on POSIX: a crash tears at most this record.
  const std::string frame = FramedRecord(record);
  DWORD written = 0;
  const HANDLE h = Handle(fd_);
  const bool whole = WriteFile(h, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr) &&
                     written == frame.size();
  return whole && FlushFileBuffers(h);
}

}  // namespace svc
