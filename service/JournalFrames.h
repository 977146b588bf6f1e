#pragma once
// The journal's file format, apart from the system calls that read and write it: each record
// framed by its length and the CRC-32 of the length and the record, little-endian.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// Records longer than this are refused: far beyond any request the server accepts.
constexpr std::size_t kMaxJournalRecord = std::size_t{1} << 24;

// Appends the whole records at the start of `bytes` to `records`, in order, and returns how many
// bytes they take: reading stops at the first frame whose length or checksum does not hold.
std::size_t WholeRecords(const std::string& bytes, std::vector<std::string>& records);

// The record in its frame, ready for one write.
std::string FramedRecord(std::string_view record);

}  // namespace svc
