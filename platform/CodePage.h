#pragma once
// Text code pages. Inside the library texts are Windows-1251 bytes; they cross into UTF-16 only at
// the COM boundary, and receipt tables on disk are in the DOS Cyrillic code page. The tables here
// are our own, so the result never depends on the machine's locale.
#include <string>
#include <string_view>

namespace cp {

// Windows-1251 bytes to UTF-16. Every byte has a character (0x98 maps to U+0098, as Windows does).
std::u16string Win1251ToUtf16(std::string_view text);

// UTF-16 to Windows-1251. A character that has no Windows-1251 byte becomes `replacement`.
std::string Utf16ToWin1251(std::u16string_view text, char replacement = '?');

// UTF-8 to Windows-1251 and back; invalid UTF-8 sequences and unmappable characters become '?'.
std::string Utf8ToWin1251(std::string_view utf8);
std::string Win1251ToUtf8(std::string_view text);

// UTF-8 to Windows-1251 for a text that must arrive whole, such as a file name the system gives:
// false when a sequence is invalid or a character has no Windows-1251 byte; `out` then holds the
// text with '?' for each of them, fit for a message only.
bool Utf8ToWin1251Exact(std::string_view utf8, std::string& out);

// UTF-8 <-> UTF-16; an invalid UTF-8 sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

// The receipt tables' letter-by-letter conversion between the DOS Cyrillic code page (866) and
// Windows-1251. Only Cyrillic letters change: DOS 0x80-0xAF <-> 0xC0-0xEF, DOS 0xE0-0xEF <->
// 0xF0-0xFF, and Ё/ё (DOS 0xF0/0xF1 <-> Windows 0xA8/0xB8). Every other byte passes unchanged.
char DosToWin(char c);
char WinToDos(char c);
std::string DosToWin(std::string_view text);
std::string WinToDos(std::string_view text);

// The system's full ANSI-to-OEM conversion (1251 to 866) as Windows' CharToOem does it for a
// Russian system: characters without an OEM byte become '?'. Used for dBase field names.
std::string AnsiToOem866(std::string_view text);

}  // namespace cp

// A Windows-1251 text from a UTF-8 literal of our sources: A("Операция успешно завершена.").
inline std::string A(std::string_view utf8) { return cp::Utf8ToWin1251(utf8); }
