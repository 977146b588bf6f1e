#include "IniFile.h"

#include "FileLock.h"
#include "FileSystem.h"

#include <cstdint>
#include <vector>

namespace {

// Case folding for Latin and Windows-1251 Cyrillic letters, as the profile functions compare.
char Fold(char ch) {
  const auto b = static_cast<std::uint8_t>(ch);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 32);
  if (b >= 0xC0 && b <= 0xDF) return static_cast<char>(b + 32);
  if (b == 0xA8) return static_cast<char>(0xB8);
  return ch;
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// "[name]" gives name; anything else gives false.
bool SectionName(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  const auto close = t.find(']');
  name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// "key=value" gives key and the raw value text.
bool KeyLine(const std::string& line, std::string& key, std::string& value) {
  const auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(line.substr(0, eq));
  value = line.substr(eq + 1);
  return !key.empty() && key[0] != ';';
}

// Where a key lives in the file: the section's header line, the key's line (npos when absent),
// and the line after the section's last key.
struct TKeyPlace {
  std::size_t sectionLine = std::string::npos;
  std::size_t keyLine = std::string::npos;
  std::size_t insertAt = 0;
};

TKeyPlace Locate(const std::vector<std::string>& lines, const std::string& section, const std::string& key) {
  TKeyPlace place;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (SectionName(lines[i], name)) {
      if (inSection) break;  // only the first section of that name counts
      inSection = SameText(name, section);
      if (inSection) place.sectionLine = i, place.insertAt = i + 1;
      continue;
    }
    if (!inSection) continue;
    std::string k, v;
    if (KeyLine(lines[i], k, v)) {
      place.insertAt = i + 1;
      if (place.keyLine == std::string::npos && SameText(k, key)) place.keyLine = i;
    } else if (!Trim(lines[i]).empty()) {
      place.insertAt = i + 1;
    }
  }
  return place;
}

bool HasBreak(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// Long enough for any other session's write of a few kilobytes, short enough for a host call.
constexpr std::uint32_t kLockWaitMs = 5000;

}  // namespace

TIniSnapshot::TIniSnapshot(const std::string& text) : lines_(SplitLines(text)) {}

std::string TIniSnapshot::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  const TKeyPlace place = Locate(lines_, section, key);
  if (place.keyLine == std::string::npos) return def;
  std::string k, value;
  KeyLine(lines_[place.keyLine], k, value);
  value = Trim(value);
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return value;
}

std::int32_t TIniSnapshot::ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const {
  // A NUL cannot appear in a key, so this default marks "absent".
  const std::string absent(1, '\0');
  const std::string text = ReadString(section, key, absent);
  if (text == absent) return def;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return def;
  }
  if (digits == 0) return def;
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return def;
  return static_cast<std::int32_t>(value);
}

bool TIniSnapshot::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniSnapshot::Write(const std::string& section, const std::string& key, const std::string& value) {
  if (section.empty() || key.empty() || HasBreak(section) || HasBreak(key) || HasBreak(value) ||
      key.find('=') != std::string::npos || section.find(']') != std::string::npos)
    return false;
  const TKeyPlace place = Locate(lines_, section, key);
  const std::string line = key + "=" + value;
  if (place.keyLine != std::string::npos) {
    lines_[place.keyLine] = line;
  } else if (place.sectionLine != std::string::npos) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(place.insertAt), line);
  } else {
    lines_.push_back("[" + section + "]");
    lines_.push_back(line);
  }
  return true;
}

std::string TIniSnapshot::Text() const {
  std::string out;
  for (const auto& l : lines_) out += l + "\r\n";
  return out;
}

TIniSnapshot TIniFile::Read() const {
  std::string text;
  fs::ReadWholeFile(fileName_, text);
  return TIniSnapshot(text);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  return Read().ReadString(section, key, def);
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const {
  return Read().ReadInteger(section, key, def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return Read().ReadBool(section, key, def);
}

bool TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  TIniSnapshot check;
  if (!check.Write(section, key, value)) return false;
  // From reading the file to putting the new one in place, no other writer may come between.
  const TFileLock lock(fileName_, kLockWaitMs);
  if (!lock.Held()) return false;
  std::string text;
  // A file that is there but cannot be read must not be replaced by one that lacks its keys.
  if (!fs::ReadWholeFile(fileName_, text) && fs::FileExists(fileName_)) return false;
  TIniSnapshot ini(text);
  ini.Write(section, key, value);
  return fs::ReplaceFileContents(fileName_, ini.Text());
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  return WriteString(section, key, std::to_string(value));
}
