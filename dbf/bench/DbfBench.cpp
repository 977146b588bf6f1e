// Reads every field of every record of a large receipt-body table through TTbDBF and through
// shapelib, in one run, and prints records per second of both, their ratio, the speed through a
// filter, and the resident memory, which must not grow with the table.
//
//   dbf_bench [records] [folder]      (defaults: 1000000 records, the current folder)
#include <shapefil.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dbf/TbDBF.h"
#include "platform/CodePage.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The second number in /proc/self/statm is the count of resident pages, which is multiplied by the
// page size in KiB, for example 4 for 4096-byte pages.
long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Stores v little-endian into the header string.
void Put(std::string& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// NAME C(40), PRICE N(10,2), KOLVO N(10,3), OTDEL N(2,0), like the receipt body; names in the DOS
// code page, so that the reader converts every letter.
void WriteTable(const std::string& path, int records) {
  // Each entry holds the length, the decimals and the type letter.
  const int fields[4][3] = {{40, 0, 'C'}, {10, 2, 'N'}, {10, 3, 'N'}, {2, 0, 'N'}};
  const char* names[4] = {"NAME", "PRICE", "KOLVO", "OTDEL"};
  const int recordSize = 1 + 40 + 10 + 10 + 2;
  std::string header(32, '\0');
  header[0] = 3;
  Put(header, 4, static_cast<std::uint32_t>(records), 4);
  // The header size is 32 header bytes, plus 4 descriptors of 32 bytes, plus the 0x0D terminator,
  // which makes 161; the records start there.
  Put(header, 8, 32 + 4 * 32 + 1, 2);
  Put(header, 10, recordSize, 2);
  for (int f = 0; f < 4; ++f) {
    std::string d(32, '\0');
    // Names are copied into a zero-filled descriptor, so each one is followed by NUL padding.
    d.replace(0, std::string(names[f]).size(), names[f]);
    d[11] = static_cast<char>(fields[f][2]);
    d[16] = static_cast<char>(fields[f][0]);
    d[17] = static_cast<char>(fields[f][1]);
    header += d;
  }
  header += '\x0D';
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  const std::string goods = cp::WinToDos(A("Молоко пастеризованное 3,2% № "));
  char rec[128];
  for (int i = 0; i < records; ++i) {
    const std::string name = goods + std::to_string(i);
    // Each record is a blank deletion flag, the name cut or padded to 40 bytes, and three
    // right-aligned numbers, for 1 + 40 + 10 + 10 + 2 = 63 bytes. snprintf's trailing NUL lands in
    // rec[63] and is not written. For example, record 5 has price 0.55, kolvo 5.25 and otdel 6.
    snprintf(rec, sizeof rec, " %-40.40s%10.2f%10.3f%2d", name.c_str(), (i % 2000) / 100.0 + 0.5, (i % 7) + 0.25, i % 8 + 1);
    out.write(rec, recordSize);
  }
  // An end-of-file marker follows the last record.
  out.put('\x1A');
}

struct TSums {
  long long records = 0;
  double price = 0, kolvo = 0;
  long long otdel = 0, nameBytes = 0;
};

TSums ReadWithTable(const std::string& path) {
  TTbDBF t;
  TLocaleFormats point;
  // Default format settings replace the system's, so the result does not depend on the machine's
  // regional settings.
  t.SetFormatSettings(point);
  t.SetTableName(path);
  // The table is opened read-only, so it writes nothing and its header is not rewritten at close.
  t.SetReadOnly(true);
  t.Open();
  TField& name = t.FieldByName("NAME");
  TField& price = t.FieldByName("PRICE");
  TField& kolvo = t.FieldByName("KOLVO");
  TField& otdel = t.FieldByName("OTDEL");
  TSums s;
  // All four fields are converted on every record, so the timing covers the conversions and not
  // only the reads.
  for (; !t.Eof(); t.Next()) {
    s.nameBytes += static_cast<long long>(name.AsString().size());
    s.price += price.AsFloat();
    s.kolvo += kolvo.AsFloat();
    s.otdel += otdel.AsInteger();
    ++s.records;
  }
  return s;
}

TSums ReadWithShapelib(const std::string& path) {
  DBFHandle h = DBFOpen(path.c_str(), "rb");
  if (!h) {
    fprintf(stderr, "shapelib cannot open %s\n", path.c_str());
    std::exit(1);
  }
  TSums s;
  const int n = DBFGetRecordCount(h);
  for (int i = 0; i < n; ++i) {
    // Deleted records are skipped, as TTbDBF skips them, so both readers count the same records.
    if (DBFIsRecordDeleted(h, i)) continue;
    s.nameBytes += static_cast<long long>(std::string(DBFReadStringAttribute(h, i, 0)).size());
    s.price += DBFReadDoubleAttribute(h, i, 1);
    s.kolvo += DBFReadDoubleAttribute(h, i, 2);
    s.otdel += DBFReadIntegerAttribute(h, i, 3);
    ++s.records;
  }
  DBFClose(h);
  return s;
}

long long CountFiltered(const std::string& path, const std::string& filter) {
  TTbDBF t;
  TLocaleFormats point;
  t.SetFormatSettings(point);
  t.SetTableName(path);
  t.SetReadOnly(true);
  t.SetFilter(filter);
  t.SetFiltered(true);
  t.Open();
  long long n = 0;
  // Only records that pass the filter reach the loop, so n counts the records shown.
  for (; !t.Eof(); t.Next()) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi returns 0 for text that is not a number, which the check below rejects with the usage
  // message.
  const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::string folder = argc > 2 ? argv[2] : ".";
  const std::string path = folder + "/bench_check.dbf";
  if (records <= 0) {
    fprintf(stderr, "usage: dbf_bench [records] [folder]\n");
    return 2;
  }

  auto t0 = Clock::now();
  WriteTable(path, records);
  printf("table: %d records, written in %.2f s\n", records, Seconds(t0));
  // Measured after the table file is written, as the baseline for the reading.
  const long rssBefore = ResidentKiB();

  // Warm the page cache so that neither reader pays for the disk.
  ReadWithShapelib(path);

  t0 = Clock::now();
  const TSums ours = ReadWithTable(path);
  const double oursSeconds = Seconds(t0);
  // Taken right after the TTbDBF pass; a value close to rssBefore shows that memory did not grow
  // with the table.
  const long rssAfterTable = ResidentKiB();

  t0 = Clock::now();
  const TSums theirs = ReadWithShapelib(path);
  const double theirsSeconds = Seconds(t0);

  const std::string filter = "OTDEL=3 and PRICE>=10";
  t0 = Clock::now();
  const long long shown = CountFiltered(path, filter);
  const double filterSeconds = Seconds(t0);

  // The sums are compared exactly, since both readers parse the same texts; nameBytes is not part
  // of the comparison.
  const bool same = ours.records == theirs.records && ours.price == theirs.price && ours.kolvo == theirs.kolvo &&
                    ours.otdel == theirs.otdel;
  printf("TTbDBF:    %10.0f records/s (%.3f s)\n", static_cast<double>(ours.records) / oursSeconds, oursSeconds);
  printf("shapelib:  %10.0f records/s (%.3f s)\n", static_cast<double>(theirs.records) / theirsSeconds, theirsSeconds);
  // Shapelib's time divided by TTbDBF's time, so a value above 1 means TTbDBF was faster.
  printf("ratio TTbDBF/shapelib: %.2f\n", theirsSeconds / oursSeconds);
  // The rate uses every written record, because the filter pass visits all of them even when only
  // a few are shown.
  printf("filter \"%s\": %10.0f records/s visited, %lld shown (%.3f s)\n", filter.c_str(),
         static_cast<double>(records) / filterSeconds, shown, filterSeconds);
  printf("resident memory: %ld KiB before reading, %ld KiB after reading through TTbDBF\n", rssBefore, rssAfterTable);
  printf("both readers agree: %s\n", same ? "yes" : "NO");
  std::remove(path.c_str());
  // Exit status 1 reports that the two readers disagreed.
  return same ? 0 : 1;
}
