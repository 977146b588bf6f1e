// Opens any bytes as a table and reads every field of every record both ways; on a writable
// table it then edits, appends and deletes. Only the table's own errors may come out, and a
// read-only table must leave its file byte for byte as it was. The table's file is held in memory.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dbf/MemoryTableFiles.h"
#include "dbf/TbDBF.h"

namespace {

void ReadEveryField(TTbDBF& t) {
  for (int i = 0; i < t.FieldCount(); ++i) {
    TField& f = t.Fields(i);
    try {
      (void)f.IsNull();
      (void)f.AsString();
      (void)f.DisplayText();
      if (f.DataType() == TFieldType::ftFloat) (void)f.AsInteger();
      if (f.DataType() == TFieldType::ftBoolean) (void)f.AsBoolean();
      if (f.DataType() == TFieldType::ftDate) (void)f.AsDate();
    } catch (const EConvertError&) {  // a stored date that is no date, a number beyond int
    }
  }
}

void Exercise(TTbDBF& t) {
  t.Open();
  (void)t.RecordCount();
  for (t.First(); !t.Eof(); t.Next()) {
    ReadEveryField(t);
    (void)t.RecNo();
  }
  for (t.Last(); !t.Bof(); t.Prior()) ReadEveryField(t);
  t.SetRecNo(t.RecordCount() / 2 + 1);
  const TBookmark b = t.GetBookmark();
  if (!b.empty()) t.GotoBookmark(b);
  if (t.ReadOnly()) return;
  t.Edit();
  for (int i = 0; i < t.FieldCount(); ++i) {
    TField& f = t.Fields(i);
    switch (f.DataType()) {
      case TFieldType::ftString: f.SetAsString("fuzz"); break;
      case TFieldType::ftFloat: f.SetAsFloat(1); break;
      case TFieldType::ftDate: f.SetAsDate({2024, 2, 29}); break;
      case TFieldType::ftBoolean: f.SetAsBoolean(true); break;
      default: break;
    }
  }
  t.Post();
  t.Append();
  if (t.FieldCount() > 0) t.Fields(0).Clear();
  t.Post();
  t.First();
  if (!t.IsEmpty()) t.Delete();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "fuzz.dbf";
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto files = std::make_shared<TMemoryTableFiles>();
  files->Put(path, input);
  const bool readOnly = size % 2 == 0;
  {
    TTbDBF t(files);
    t.SetFormatSettings(TLocaleFormats());
    t.SetTableName(path);
    t.SetReadOnly(readOnly);
    t.SetCharSet(size % 3 == 0 ? csCp1251 : csDos886);
    try {
      Exercise(t);
      t.Close();
    } catch (const EDBFError&) {
    } catch (const EDatabaseError&) {
    } catch (const EConvertError&) {
    }
  }
  if (readOnly && files->Bytes(path) != input) std::abort();
  return 0;
}
