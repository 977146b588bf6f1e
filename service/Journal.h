#pragma once
// The service's durable record: an append-only file of records, each framed by its length and a
// CRC-32 of the length and its bytes and flushed to the disk (fdatasync) before Append returns. A crash can only
// leave the last record torn; reading stops at the first record whose frame or checksum does not
// hold, and the file is cut back there so that the next record follows a whole one.
//
//   svc::TJournal j;
//   std::vector<std::string> records;
//   if (!j.Open(path, records, error)) ...;
//   j.Append("{...}");   // on the disk when it returns true
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

std::uint32_t Crc32(std::string_view bytes);
// The checksum of a frame: its four length bytes, then the record.
std::uint32_t FrameCrc(const unsigned char* length, std::string_view record);

class TJournal {
 public:
  TJournal() = default;
  ~TJournal();
  TJournal(const TJournal&) = delete;
  TJournal& operator=(const TJournal&) = delete;

  // Opens (or creates, owner-only) the file and reads its whole records in order. `dropped` is
  // the count of bytes of a torn tail cut off. False with a message when the file cannot be used.
  bool Open(const std::string& path, std::vector<std::string>& records, std::string& error,
            std::uint64_t* dropped = nullptr);
  // Writes one record and waits until the disk has it. False when either fails: the record may
  // then be on the disk whole, torn, or not at all.
  bool Append(std::string_view record);

 private:
  int fd_ = -1;
};

}  // namespace svc
