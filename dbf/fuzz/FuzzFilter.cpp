// Any filter text over any record bytes: the filter must answer, never fail or read outside the
// record. Input: the filter text up to the first newline, one byte choosing the decimal
// separator, then the record's bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dbf/Filter.h"

namespace {

const std::vector<TFilterField>& Fields() {
  static const std::vector<TFilterField> fields = {
      {"ID", 'C', 1, 2},    {"NAME", 'C', 3, 10}, {"PRICE", 'N', 13, 8}, {"DAY", 'D', 21, 8},
      {"FLAG", 'L', 29, 1}, {"TIME", 'C', 30, 5}, {"RATE", 'F', 35, 6},
  };
  return fields;
}

const std::size_t kRecordSize = 41;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const void* newline = std::memchr(text, '\n', size);
  const std::size_t filterLength = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text) : size;
  const std::string filter(text, filterLength);
  std::size_t at = filterLength + 1;
  const char separator = at < size && (data[at] & 1) ? ',' : '.';
  ++at;
  // Exactly the record's size on the heap, so that a read past it is caught.
  std::vector<char> record(kRecordSize, ' ');
  for (std::size_t i = 0; at + i < size && i < kRecordSize; ++i) record[i] = text[at + i];
  const TDbfFilter f(filter, Fields(), separator);
  const bool once = f.Matches(record.data());
  if (f.Matches(record.data()) != once) __builtin_trap();  // nothing is kept between records
  return 0;
}
