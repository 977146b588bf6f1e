#pragma once
// A settings file with the semantics of the Windows private-profile functions, implemented here
// so that it behaves the same on every OS: sections and keys match without regard to case (Latin
// and Cyrillic), values are trimmed and lose one pair of surrounding quotes, an absent key gives
// the caller's default. Texts are Windows-1251 bytes, stored as they are.
//
// Several processes may use the file at once (1C runs several sessions of one user on one
// machine): a write holds the file's lock from reading it to putting the new file in place, so
// no writer loses another's keys, and a reader sees one whole file. Read() takes the file once
// for all the keys one call needs; the single-key reads take it afresh each time, so that edits
// by hand or by another object are seen at once.
#include <cstdint>
#include <string>
#include <vector>

// The keys of the settings file as they were at one moment.
class TIniSnapshot {
 public:
  TIniSnapshot() = default;
  // The file's text; empty is a file without keys.
  explicit TIniSnapshot(const std::string& text);

  // The value of the key, or `def` when the section or the key is absent.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // The value read as a decimal integer: optional sign, then the leading digits ("12abc" is 12).
  // A key that is absent, has no leading digits, or does not fit 32 bits gives `def`.
  std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const;
  // ReadInteger(...) != 0, with the default read as 1 or 0.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // The text with the key set (the section and the key added when missing); false, and the text
  // unchanged, for a section, key or value that would change other keys (see WriteString).
  bool Write(const std::string& section, const std::string& key, const std::string& value);
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};

class TIniFile {
 public:
  explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
  const std::string& FileName() const { return fileName_; }

  // The whole file as it is now; a file that cannot be read has no keys.
  TIniSnapshot Read() const;

  // One key read from the file as it is now (see TIniSnapshot).
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Writes the key, creating the file and the section when missing. A section, key or value that
  // holds a line break or a NUL (or a key with '=' or a section with ']') would change other keys
  // of the file: it is refused and false returned. False too when the file cannot be written or
  // its lock is not free within a few seconds; the file is then as it was.
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool WriteInteger(const std::string& section, const std::string& key, std::int32_t value);

 private:
  std::string fileName_;
};
