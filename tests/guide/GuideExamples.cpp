/*
 * Checks the 1C code examples in markdown guides against scripted call sequences that describe
 * what each example does with the add-in. The markdown readers pull out fenced 1C blocks, untagged
 * blocks that mention the Native add-in type, name tables and error tables. ParseCalls tokenizes
 * 1C code and turns each use of the add-in into a TCall in the order the calls would run, while
 * ParseScript reads a line-per-step script whose steps CallsOf turns into TCalls of the same
 * shape. FirstDifference then compares the two lists with SameCall, and literal arguments on both
 * sides are encoded as "n:", "s:" or "b:" strings so they compare as plain text.
 */
#include "GuideExamples.h"

#include "hostapi/AddInIdentity.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace guide {

// Reads the whole file as bytes; binary mode keeps any "\r", which Trim strips later, and a file
// that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Arguments are compared only for Proc and Func calls; Literals and Line never take part, so
// SameCall checks literals separately.
bool operator==(const TCall& a, const TCall& b) {
  const bool method = a.Kind == TCallKind::Proc || a.Kind == TCallKind::Func;
  return a.Kind == b.Kind && a.Object == b.Object && a.Name == b.Name && (!method || a.Args == b.Args);
}

// Short form used in mismatch messages; method calls add "/argument count", e.g. "func Sum/2".
std::string Describe(const TCall& call) {
  switch (call.Kind) {
    case TCallKind::Connect: return "connect " + call.Name;
    case TCallKind::Native: return "native " + call.Name;
    case TCallKind::Load: return "load " + call.Name;
    case TCallKind::Object: return "object " + call.Name;
    case TCallKind::Set: return "set " + call.Name;
    case TCallKind::Get: return "get " + call.Name;
    case TCallKind::Proc: return "proc " + call.Name + "/" + std::to_string(call.Args);
    case TCallKind::Func: return "func " + call.Name + "/" + std::to_string(call.Args);
    case TCallKind::Save: return "save " + call.Name;
  }
  // Reached only for a value outside the listed kinds.
  return "?";
}

// With %.10g both an integer from a script and a 1C number print alike, e.g. 1 and 1.0 both give
// "n:1", and 12.5 gives "n:12.5".
std::string NumberLiteral(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "n:%.10g", value);
  return buf;
}
// The two-character prefix keeps text "1" apart from number 1; messages strip it again with
// substr(2).
std::string TextLiteral(const std::string& utf8) { return "s:" + utf8; }
std::string BoolLiteral(bool value) { return value ? "b:1" : "b:0"; }

// Checks the call itself first, then each literal the example has, writing the reason into why
// only on a mismatch.
bool SameCall(const TCall& example, const TCall& script, std::string& why) {
  if (!(example == script)) {
    why = Describe(example) + " against " + Describe(script);
    if (example.Object != script.Object) why += " (on " + example.Object + " against " + script.Object + ")";
    return false;
  }
  for (std::size_t i = 0; i < example.Literals.size(); ++i) {
    const std::string& want = example.Literals[i];
    const std::string got = i < script.Literals.size() ? script.Literals[i] : std::string();
    // An empty wanted value (the example's argument is not a literal) and a script "*" both match
    // anything; a script with fewer literals yields an empty got, which fails unless want is
    // empty, e.g. want "s:a" against nothing reports "not that literal".
    if (want.empty() || got == "*" || got == want) continue;
    why = Describe(example) + ": parameter " + std::to_string(i + 1) + " is " + want.substr(2) + " in the example, " +
          (got.empty() ? std::string("not that literal") : got.substr(2)) + " in the script";
    return false;
  }
  return true;
}

// Walks up to the longer list and returns an empty string when every position matches; positions
// are reported 1-based.
std::string FirstDifference(const std::vector<TCall>& example, const std::vector<TCall>& script) {
  for (std::size_t i = 0; i < std::max(example.size(), script.size()); ++i) {
    std::string why;
    if (i < example.size() && i < script.size() && SameCall(example[i], script[i], why)) continue;
    // why is still empty only when one list ran out, e.g. three example calls against two script
    // calls gives "call 3: example proc X/1, script (nothing)".
    if (why.empty())
      why = "example " + (i < example.size() ? Describe(example[i]) : std::string("(nothing)")) + ", script " +
            (i < script.size() ? Describe(script[i]) : std::string("(nothing)"));
    return "call " + std::to_string(i + 1) + ": " + why;
  }
  return {};
}

// Gives the type names "ServerName.Extension" that a loading call makes available: a connect whose
// name equals one identity's ProgId gives that one type, loading pelarcom.dll (any letter case)
// gives both, and a native load puts its name between the server prefix and the Pelarcom
// extension; every other kind gives none.
std::vector<std::string> RegisterTypes(const TCall& loading) {
  const std::string prefix = std::string(identity::ServerName) + ".";
  auto typeOf = [&](const TClassIdentity& c) { return prefix + cp::Utf16ToUtf8(c.Extension); };
  switch (loading.Kind) {
    case TCallKind::Connect:
      for (const TClassIdentity* c : {&identity::Pelarcom, &identity::Fiscal})
        if (loading.Name == c->ProgId) return {typeOf(*c)};
      return {};
    case TCallKind::Load: {
      std::string file;
      for (char ch : loading.Name) file += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (file != "pelarcom.dll") return {};
      return {typeOf(identity::Pelarcom), typeOf(identity::Fiscal)};
    }
    case TCallKind::Native:
      return {prefix + loading.Name + "." + cp::Utf16ToUtf8(identity::Pelarcom.Extension)};
    default:
      return {};
  }
}

namespace {

// Strips spaces, tabs and carriage returns at both ends; an all-blank line becomes empty.
std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Splits on "\n" only; a last line without a newline is still kept, and a "\r" before the newline
// stays in the line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// "<!-- KEY: VALUE -->" on a line of its own: VALUE, or empty when the line is not such a marker.
std::string Marker(const std::string& line, const std::string& key) {
  // The size check leaves room for "-->" after the key, so "<!-- hostsim: a.txt -->" gives "a.txt"
  // and "<!-- hostsim: -->" gives an empty value.
  const std::string t = Trim(line);
  const std::string open = "<!-- " + key + ":";
  if (!StartsWith(t, open) || t.size() < open.size() + 4 || t.compare(t.size() - 3, 3, "-->") != 0) return {};
  return Trim(t.substr(open.size(), t.size() - open.size() - 3));
}

// ---- 1C code as tokens ----
struct TToken {
  enum Kind { Ident, Number, String, Punct, Newline } kind;
  std::string text;
  // Line on which the token starts; a string spanning lines keeps its first line.
  int line;
};

// Every byte from 0x80 up counts, so UTF-8 Cyrillic names stay one identifier without being
// decoded.
bool IdentByte(unsigned char c) { return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Splits 1C source into identifiers, numbers, strings, single-character punctuation and newline
// tokens; "//" comments are dropped to the end of the line and other whitespace is skipped.
std::vector<TToken> Tokens(const std::string& code) {
  std::vector<TToken> out;
  int line = 1;
  for (std::size_t i = 0; i < code.size();) {
    const unsigned char c = static_cast<unsigned char>(code[i]);
    if (c == '\n') {
      // The newline token carries the line it ends, then the counter moves on.
      out.push_back({TToken::Newline, "\n", line++});
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
      while (i < code.size() && code[i] != '\n') ++i;
    } else if (c == '"') {
      // A 1C string: "" stands for a quote; a string may go on over lines ("|" continuations).
      std::string text;
      const int at = line;
      ++i;
      while (i < code.size()) {
        if (code[i] == '"' && i + 1 < code.size() && code[i + 1] == '"') {
          text += '"';
          i += 2;
        } else if (code[i] == '"') {
          ++i;
          break;
        } else {
          // A newline inside a string still advances the counter so later tokens get the right
          // line; the continuation characters stay in the text, and a string left open runs to the
          // end of the code.
          if (code[i] == '\n') ++line;
          text += code[i++];
        }
      }
      out.push_back({TToken::String, text, at});
    } else if (c >= '0' && c <= '9') {
      std::size_t j = i;
      while (j < code.size() && std::isdigit(static_cast<unsigned char>(code[j]))) ++j;
      // A fraction is taken only when a digit follows the dot, so "3.14" is one token but "1." is
      // the number "1" followed by a "." token.
      if (j + 1 < code.size() && code[j] == '.' && std::isdigit(static_cast<unsigned char>(code[j + 1]))) {
        ++j;
        while (j < code.size() && std::isdigit(static_cast<unsigned char>(code[j]))) ++j;
      }
      out.push_back({TToken::Number, code.substr(i, j - i), line});
      i = j;
    } else if (IdentByte(c)) {
      std::size_t j = i;
      while (j < code.size() && IdentByte(static_cast<unsigned char>(code[j]))) ++j;
      out.push_back({TToken::Ident, code.substr(i, j - i), line});
      i = j;
    } else {
      // Multi-character operators such as "<=" come out as separate one-character tokens.
      out.push_back({TToken::Punct, std::string(1, static_cast<char>(c)), line});
      ++i;
    }
  }
  return out;
}

// Words after which a new statement begins.
bool OpensStatement(const TToken& t) {
  // Consulted only at the top level of parentheses, where such a token ends any pending property
  // write and marks a statement start.
  static const std::set<std::string> words = {"Тогда",        "Иначе",        "Цикл",           "Попытка",
                                              "Исключение",   "КонецЕсли",    "КонецЦикла",     "КонецПопытки",
                                              "КонецПроцедуры", "КонецФункции", "Экспорт"};
  return (t.kind == TToken::Punct && t.text == ";") || t.kind == TToken::Newline ||
         (t.kind == TToken::Ident && words.count(t.text));
}

// Bounds-checked, so callers may look past the last token.
bool IsPunct(const std::vector<TToken>& t, std::size_t i, const char* p) {
  return i < t.size() && t[i].kind == TToken::Punct && t[i].text == p;
}

}  // namespace

// Each fenced 1c block becomes an example whose Line is the 1-based line of the opening fence and
// whose Twin is the hostsim marker value from the last non-blank line before it; a block without a
// closing fence runs to the end of the text.
std::vector<TExample> ExtractExamples(const std::string& markdown, const std::string& fileName) {
  std::vector<TExample> out;
  const std::vector<std::string> lines = Lines(markdown);
  std::string pending;  // the twin named by the last non-blank line
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string t = Trim(lines[i]);
    if (t == "```1c") {
      TExample ex;
      ex.File = fileName;
      ex.Line = static_cast<int>(i + 1);
      ex.Twin = pending;
      // The loop ends on the closing fence, which the outer ++i then steps over.
      for (++i; i < lines.size() && Trim(lines[i]) != "```"; ++i) ex.Code += lines[i] + "\n";
      out.push_back(ex);
      pending.clear();
      continue;
    }
    if (t.empty()) continue;
    // Every non-blank line overwrites pending, so a marker counts only when it is the last
    // non-blank line before the fence.
    pending = Marker(t, "hostsim");
  }
  return out;
}

// Reads every fenced block so that fences pair up, but keeps only untagged ones whose code
// mentions the Native add-in type.
std::vector<TExample> ExtractNativeBlocks(const std::string& markdown, const std::string& fileName) {
  std::vector<TExample> out;
  const std::vector<std::string> lines = Lines(markdown);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!StartsWith(Trim(lines[i]), "```")) continue;
    TExample ex;
    ex.File = fileName;
    ex.Line = static_cast<int>(i + 1);
    const bool plain = Trim(lines[i]) == "```";
    for (++i; i < lines.size() && Trim(lines[i]) != "```"; ++i) ex.Code += lines[i] + "\n";
    if (plain && ex.Code.find("ТипВнешнейКомпоненты.Native") != std::string::npos) out.push_back(ex);
  }
  return out;
}

namespace {

// The literal an argument is, when it is one token (a negative number two).
std::string LiteralOf(const std::vector<TToken>& arg) {
  // Anything longer than one token, or a variable, gives an empty literal, which SameCall lets
  // match any script value.
  if (arg.size() == 1 && arg[0].kind == TToken::String) return TextLiteral(arg[0].text);
  if (arg.size() == 1 && arg[0].kind == TToken::Number) return NumberLiteral(std::strtod(arg[0].text.c_str(), nullptr));
  if (arg.size() == 2 && arg[0].kind == TToken::Punct && arg[0].text == "-" && arg[1].kind == TToken::Number)
    return NumberLiteral(-std::strtod(arg[1].text.c_str(), nullptr));
  if (arg.size() == 1 && arg[0].kind == TToken::Ident && (arg[0].text == "Истина" || arg[0].text == "Ложь"))
    return BoolLiteral(arg[0].text == "Истина");
  return {};
}

// Only s is folded to lower case, so tail must already be lower case.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

// The 1C functions that load or connect the add-in.
const std::set<std::string> kLoaders = {"ПодключитьВнешнююКомпоненту", "НачатьПодключениеВнешнейКомпоненты",
                                        "ЗагрузитьВнешнююКомпоненту"};

}  // namespace

// Turns 1C code into the ordered list of add-in calls it makes. A stack of frames holds open
// parentheses, and a call is recorded when its parenthesis closes, so calls in its arguments come
// first, as they run. Property writes wait until their statement ends for the same reason. objects
// maps 1C variable names to add-in types, seeded with two fixed names and extended by assignments
// from Новый. On failure error reads "line N: reason" and calls holds what was found so far.
bool ParseCalls(const std::string& code, std::vector<TCall>& calls, std::string& error) {
  const std::vector<TToken> t = Tokens(code);
  const std::string prefix = std::string(identity::ServerName) + ".";
  std::map<std::string, std::string> objects = {{"ККМ", prefix + cp::Utf16ToUtf8(identity::Pelarcom.Extension)},
                                                {"ФР", prefix + cp::Utf16ToUtf8(identity::Fiscal.Extension)}};
  calls.clear();

  // An open parenthesis: a call waits for its closing one, since its arguments run first.
  struct TFrame {
    enum Role { Plain, Method, Loader, Saver } role = Plain;
    TCall pending;       // Method
    std::string loader;  // Loader: the function
    bool statement = false;
    // Starts with one empty argument; each comma adds one, and a lone empty argument counts as
    // none.
    std::vector<std::vector<TToken>> args = std::vector<std::vector<TToken>>(1);
    // Strings from nested frames are copied up when those frames close.
    std::vector<std::string> texts;  // every string inside, nested ones included
  };
  struct TPendingSet {
    TCall call;
    std::vector<TToken> value;
  };
  std::vector<TFrame> frames;
  std::vector<TPendingSet> pendingSets;  // a property write happens after its right-hand side
  bool atStart = true;
  bool server = false;  // inside a procedure or function that runs on the server
  int serverLine = 0;
  // Noted in the outer argument wherever a call or property read stood; it is one token but not a
  // literal, so "F(G())" counts one argument with no literal.
  const TToken placeholder{TToken::Punct, "()", 0};

  // A token seen where an argument or a written value is being read.
  auto note = [&](const TToken& tok) {
    if (!frames.empty()) {
      frames.back().args.back().push_back(tok);
      if (tok.kind == TToken::String) frames.back().texts.push_back(tok.text);
    } else if (!pendingSets.empty()) {
      pendingSets.back().value.push_back(tok);
    }
  };
  // The literal of each written value is known only here, so a write is recorded after any calls
  // in its right-hand side.
  auto endStatement = [&]() {
    for (TPendingSet& p : pendingSets) {
      p.call.Literals = {LiteralOf(p.value)};
      calls.push_back(p.call);
    }
    pendingSets.clear();
  };
  auto fail = [&](int line, const std::string& why) {
    error = "line " + std::to_string(line) + ": " + why;
    return false;
  };

  for (std::size_t i = 0; i < t.size(); ++i) {
    const TToken& tok = t[i];

    // Server code is skipped; it must not reach the add-in, which 1C creates on the client.
    if (tok.kind == TToken::Punct && tok.text == "&" && i + 1 < t.size() &&
        (t[i + 1].text == "НаСервере" || t[i + 1].text == "НаСервереБезКонтекста")) {
      server = true;
      serverLine = tok.line;
      ++i;
      continue;
    }
    // While in server code the only thing looked for is the end of the procedure; any mention of a
    // known object variable, a loader or the creation of an add-in type fails.
    if (server) {
      if (tok.kind == TToken::Ident && (tok.text == "КонецПроцедуры" || tok.text == "КонецФункции")) {
        server = false;
        atStart = true;
        continue;
      }
      const bool creates = tok.kind == TToken::Ident && (tok.text == "Новый" || tok.text == "СоздатьОбъект") &&
                           i + 2 < t.size() && t[i + 2].kind == TToken::String && StartsWith(t[i + 2].text, prefix);
      if ((tok.kind == TToken::Ident && (objects.count(tok.text) || kLoaders.count(tok.text))) || creates)
        return fail(tok.line, "server code (from line " + std::to_string(serverLine) + ") uses the add-in: " + tok.text);
      continue;
    }

    // Remembered before it is cleared; it decides whether a method call is a procedure call and
    // whether "V.P =" is a write.
    const bool start = atStart;
    atStart = false;
    if (frames.empty() && OpensStatement(tok)) {
      endStatement();
      atStart = true;
      continue;
    }
    // Only reached inside parentheses or mid-statement, where a call continues over lines.
    if (tok.kind == TToken::Newline) continue;  // inside parentheses a call goes on over lines

    // Новый("AddIn.X") and СоздатьОбъект("AddIn.X"); "Имя = Новый(...)" makes Имя an object.
    if (tok.kind == TToken::Ident && (tok.text == "Новый" || tok.text == "СоздатьОбъект") && IsPunct(t, i + 1, "(") &&
        i + 3 < t.size() && t[i + 2].kind == TToken::String && StartsWith(t[i + 2].text, prefix) &&
        IsPunct(t, i + 3, ")")) {
      TCall c{TCallKind::Object, t[i + 2].text, t[i + 2].text, 0, tok.line, {}};
      calls.push_back(c);
      if (i >= 2 && IsPunct(t, i - 1, "=") && t[i - 2].kind == TToken::Ident) objects[t[i - 2].text] = t[i + 2].text;
      note(placeholder);
      i += 3;
      continue;
    }

    // The add-in's loading: its arguments are read when the parenthesis closes.
    if (tok.kind == TToken::Ident && kLoaders.count(tok.text) && IsPunct(t, i + 1, "(")) {
      TFrame f;
      f.role = TFrame::Loader;
      f.loader = tok.text;
      f.pending.Line = tok.line;
      frames.push_back(f);
      ++i;
      continue;
    }
    // Binary data written into a file: a receipt table when the name is one.
    if (tok.kind == TToken::Ident && tok.text == "Записать" && i > 0 && IsPunct(t, i - 1, ".") && IsPunct(t, i + 1, "(")) {
      TFrame f;
      f.role = TFrame::Saver;
      f.pending.Line = tok.line;
      frames.push_back(f);
      ++i;
      continue;
    }

    // A member of a known object: a method call opens a frame, a write at statement start at top
    // level waits for its value, and anything else is a property read.
    if (tok.kind == TToken::Ident && objects.count(tok.text) && IsPunct(t, i + 1, ".") && i + 2 < t.size() &&
        t[i + 2].kind == TToken::Ident) {
      TCall call;
      call.Name = t[i + 2].text;
      call.Object = objects[tok.text];
      call.Line = tok.line;
      if (IsPunct(t, i + 3, "(")) {
        TFrame f;
        f.role = TFrame::Method;
        f.pending = call;
        f.statement = start;
        frames.push_back(f);
        i += 3;
      } else if (start && frames.empty() && IsPunct(t, i + 3, "=")) {
        call.Kind = TCallKind::Set;
        pendingSets.push_back({call, {}});
        // Skipping past "=" makes the right-hand side's tokens collect in the pending write.
        i += 3;
      } else {
        call.Kind = TCallKind::Get;
        calls.push_back(call);
        note(placeholder);
        i += 2;
      }
      continue;
    }

    if (tok.kind == TToken::Punct && tok.text == "(") {
      TFrame f;
      f.pending.Line = tok.line;
      frames.push_back(f);
    } else if (tok.kind == TToken::Punct && tok.text == "," && !frames.empty()) {
      frames.back().args.emplace_back();
    } else if (tok.kind == TToken::Punct && tok.text == ")") {
      if (frames.empty()) return fail(tok.line, "a closing parenthesis without an opening one");
      // Copied because pop_back destroys the frame.
      TFrame f = frames.back();
      frames.pop_back();
      if (!frames.empty())
        for (const std::string& text : f.texts) frames.back().texts.push_back(text);
      note(placeholder);
      // "F()" gives 0 arguments and "F(1,)" gives 2, the second empty.
      const int count = f.args.size() == 1 && f.args[0].empty() ? 0 : static_cast<int>(f.args.size());
      std::vector<std::string> literals;
      for (int a = 0; a < count; ++a) literals.push_back(LiteralOf(f.args[static_cast<std::size_t>(a)]));
      if (f.role == TFrame::Method) {
        f.pending.Args = count;
        f.pending.Literals = literals;
        // A call standing alone as a statement is a procedure call; anything else uses its value.
        const bool alone = f.statement && frames.empty() &&
                           (i + 1 >= t.size() || IsPunct(t, i + 1, ";") || t[i + 1].kind == TToken::Newline);
        f.pending.Kind = alone ? TCallKind::Proc : TCallKind::Func;
        calls.push_back(f.pending);
      } else if (f.role == TFrame::Saver) {
        // When several strings end in ".dbf", the last one names the file, cut after its last
        // slash or backslash.
        for (const std::string& text : f.texts)
          if (EndsWithNoCase(text, ".dbf")) {
            f.pending.Kind = TCallKind::Save;
            const std::size_t slash = text.find_last_of("\\/");
            f.pending.Name = slash == std::string::npos ? text : text.substr(slash + 1);
          }
        if (f.pending.Kind == TCallKind::Save) calls.push_back(f.pending);
      } else if (f.role == TFrame::Loader) {
        if (f.loader == "ЗагрузитьВнешнююКомпоненту") {
          if (f.texts.empty()) return fail(f.pending.Line, f.loader + " without the file's name");
          // The file is the last string anywhere inside the parentheses, nested ones included.
          const std::string& file = f.texts.back();
          const std::size_t slash = file.find_last_of("\\/");
          f.pending.Kind = TCallKind::Load;
          f.pending.Name = slash == std::string::npos ? file : file.substr(slash + 1);
        } else {
          // НачатьПодключение... takes the notification first.
          const int skip = f.loader == "НачатьПодключениеВнешнейКомпоненты" ? 1 : 0;
          const int given = count - skip;
          const int nameAt = given == 1 ? skip : skip + 1;
          // given < 1 is tested first, so literals is indexed only when nameAt is within the
          // arguments.
          if (given < 1 || !StartsWith(literals[static_cast<std::size_t>(nameAt)], "s:"))
            return fail(f.pending.Line, f.loader + " without the component's name as a text");
          f.pending.Kind = given == 1 ? TCallKind::Connect : TCallKind::Native;
          f.pending.Name = literals[static_cast<std::size_t>(nameAt)].substr(2);
        }
        calls.push_back(f.pending);
      }
    } else {
      note(tok);
    }
  }
  // Server code or a parenthesis still open at the end is an error; otherwise the final
  // statement's writes are recorded.
  if (server) return fail(serverLine, "server code is not closed");
  if (!frames.empty()) return fail(frames.back().pending.Line, "a parenthesis is not closed");
  endStatement();
  return true;
}

// After each "names: PROGID" marker, optionally followed by "methods", reads the table that
// follows blank lines. The first two table rows (header and separator) are skipped, and each later
// row becomes a TNameRow with a 1-based Line. Properties need 3 cells (number, English, Russian)
// and methods 5, adding the parameter count and "да" or "нет" for a return value. A row that
// breaks these rules is still returned, but with Number -1.
std::vector<TNameRow> ExtractNameTables(const std::string& markdown, const std::string& fileName) {
  std::vector<TNameRow> out;
  const std::vector<std::string> lines = Lines(markdown);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string what = Marker(lines[i], "names");
    if (what.empty()) continue;
    const std::size_t blank = what.find(' ');
    const std::string progId = what.substr(0, blank);
    const bool methods = blank != std::string::npos && Trim(what.substr(blank)) == "methods";
    std::size_t j = i + 1;
    while (j < lines.size() && Trim(lines[j]).empty()) ++j;
    bool header = true;
    for (; j < lines.size() && StartsWith(Trim(lines[j]), "|"); ++j) {
      std::vector<std::string> cells;
      std::string cell;
      const std::string row = Trim(lines[j]);
      // Starts after the leading "|" and closes a cell at each "|", so text after the last one is
      // dropped; backticks are removed from cells.
      for (std::size_t k = 1; k < row.size(); ++k) {
        if (row[k] == '|') {
          std::string c;
          for (char ch : Trim(cell))
            if (ch != '`') c += ch;
          cells.push_back(c);
          cell.clear();
        } else {
          cell += row[k];
        }
      }
      if (header) {  // the header row and the line under it
        header = false;
        ++j;
        continue;
      }
      TNameRow r;
      r.ProgId = progId;
      r.Method = methods;
      r.File = fileName;
      r.Line = static_cast<int>(j + 1);
      char* end = nullptr;
      const bool enough = cells.size() >= (methods ? 5u : 3u);
      r.Number = enough ? static_cast<int>(std::strtol(cells[0].c_str(), &end, 10)) : -1;
      // The number must fill the whole cell, e.g. "3a" or "" gives -1.
      if (!enough || !end || *end || cells[0].empty()) r.Number = -1;
      if (enough) {
        r.English = cells[1];
        r.Russian = cells[2];
        if (methods) {
          r.Params = static_cast<int>(std::strtol(cells[3].c_str(), &end, 10));
          if (*end || cells[3].empty()) r.Number = -1;
          if (cells[4] == "да") r.Returns = true;
          else if (cells[4] != "нет") r.Number = -1;
        }
      }
      out.push_back(r);
    }
    i = j;
  }
  return out;
}

namespace {

// Splits "a, "b, c", d" at the commas outside quotes.
std::vector<std::string> SplitArgs(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!Trim(cur).empty() || !out.empty()) out.push_back(Trim(cur));
  return out;
}

// Reads one script value: "_" (accepted with a default TArg), "*" (only when allowAny), true or
// false, quoted text with no inner quote, "$NAME" variables, ">NAME" outputs (only when allowOut),
// or a number. A number without a dot is a base-10 integer and one with a dot a double, and the
// whole string must be used, so "12" and "1.5" pass but "1e3" fails.
bool ParseValue(const std::string& s, TArg& a, bool allowOut, bool allowAny) {
  a = TArg();
  if (s.empty()) return false;
  if (s == "_") return true;
  if (s == "*") {
    a.kind = TArg::Any;
    return allowAny;
  }
  if (s == "true" || s == "false") {
    a.kind = TArg::Bool;
    a.i = s == "true";
    return true;
  }
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    a.kind = TArg::Text;
    a.text = s.substr(1, s.size() - 2);
    return a.text.find('"') == std::string::npos;
  }
  if ((s[0] == '$' || s[0] == '>') && s.size() > 1) {
    a.kind = s[0] == '$' ? TArg::Var : TArg::Out;
    a.text = s.substr(1);
    return a.kind == TArg::Var || allowOut;
  }
  char* end = nullptr;
  if (s.find('.') == std::string::npos) {
    a.kind = TArg::Int;
    a.i = std::strtoll(s.c_str(), &end, 10);
  } else {
    a.kind = TArg::Double;
    a.d = std::strtod(s.c_str(), &end);
  }
  return end && !*end;
}

}  // namespace

// Each non-blank line not starting with "#" is a step: a verb, a space, then the rest. object
// holds the ProgID from the last object or using line and is attached to every step except
// connect, load, native and save. The first bad line stops parsing, with error "line N: reason"
// and the earlier steps kept.
bool ParseScript(const std::string& text, std::vector<TScriptStep>& steps, std::string& error) {
  steps.clear();
  std::string object;  // the ProgID of the last "object" step
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string line = Trim(lines[n]);
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(n + 1) + ": " + why;
      return false;
    };
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) return fail("a step needs a name: " + line);
    const std::string verb = line.substr(0, blank);
    std::string rest = Trim(line.substr(blank + 1));
    TScriptStep step;
    step.Call.Line = static_cast<int>(n + 1);

    // "NAME = VALUE" / "NAME(ARGS) = EXPECTED": the part after a "=" outside parentheses and quotes.
    std::string tail;
    {
      // Splits at the first "=" outside quotes and parentheses, so "func Sum(1, 2) = 3" gives rest
      // "Sum(1, 2)" and tail "3".
      int depth = 0;
      bool quoted = false;
      for (std::size_t k = 0; k < rest.size(); ++k) {
        const char c = rest[k];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == '=' && depth == 0) {
          tail = Trim(rest.substr(k + 1));
          rest = Trim(rest.substr(0, k));
          if (tail.empty()) return fail("nothing after \"=\"");
          step.HasExpected = true;
          break;
        }
      }
    }

    // Only switches the current object; no step is stored.
    if (verb == "using") {  // the object an earlier script made; no call
      if (step.HasExpected || !StartsWith(rest, "AddIn.")) return fail("using takes a ProgID AddIn.X");
      object = rest;
      continue;
    }
    if (verb == "object") {
      if (step.HasExpected || !StartsWith(rest, "AddIn.")) return fail("object takes a type AddIn.X");
      step.Call.Kind = TCallKind::Object;
      step.Call.Name = rest;
      object = rest;
    } else if (verb == "connect" || verb == "load" || verb == "native") {
      step.Call.Kind = verb == "connect" ? TCallKind::Connect : verb == "load" ? TCallKind::Load : TCallKind::Native;
      if (verb == "native") {
        // "native NAME as PROGID": the ProgID after " as " goes into StandIn and must start with
        // "AddIn.".
        const std::size_t as = rest.find(" as ");
        if (as == std::string::npos) return fail("native NAME as PROGID");
        step.StandIn = Trim(rest.substr(as + 4));
        rest = Trim(rest.substr(0, as));
        if (!StartsWith(step.StandIn, "AddIn.")) return fail("native NAME as PROGID");
      }
      if (rest.empty() || rest.find_first_of(" ()\"") != std::string::npos) return fail("a name: " + rest);
      if (verb == "connect" && !StartsWith(rest, "AddIn.")) return fail("connect takes a ProgID AddIn.X");
      step.Call.Name = rest;
      // An expected value may be "*" but not an output.
      if (step.HasExpected && !ParseValue(tail, step.Expected, false, true)) return fail("a value: " + tail);
    } else if (verb == "save") {
      const std::size_t to = rest.find(" to ");
      if (step.HasExpected || to == std::string::npos) return fail("save FILE to VALUE");
      step.Call.Kind = TCallKind::Save;
      step.Call.Name = Trim(rest.substr(0, to));
      TArg folder;
      if (!ParseValue(Trim(rest.substr(to + 4)), folder, false, false)) return fail("a folder: " + rest.substr(to + 4));
      step.Args.push_back(folder);
    } else if (verb == "set" || verb == "get") {
      step.Call.Kind = verb == "set" ? TCallKind::Set : TCallKind::Get;
      step.Call.Name = rest;
      if (rest.empty() || rest.find_first_of(" ()") != std::string::npos) return fail("a property name: " + rest);
      // A write's value moves into Args, so a set step never carries an expected value.
      if (verb == "set" && !step.HasExpected) return fail("set needs \"= VALUE\"");
      TArg v;
      if (step.HasExpected && !ParseValue(tail, v, false, verb == "get")) return fail("a value: " + tail);
      if (verb == "set") {
        step.Args.push_back(v);
        step.HasExpected = false;
      } else if (step.HasExpected) {
        step.Expected = v;
      }
    } else if (verb == "proc" || verb == "func" || verb == "array") {
      const std::size_t open = rest.find('(');
      // An array step keeps its elements in Args and has IsArray set, so CallsOf leaves it out.
      if (verb == "array") {
        if (!step.HasExpected || tail.size() < 2 || tail.front() != '(' || tail.back() != ')')
          return fail("array NAME = (VALUE, ...)");
        step.IsArray = true;
        step.Call.Name = rest;
        step.HasExpected = false;
        for (const std::string& a : SplitArgs(tail.substr(1, tail.size() - 2))) {
          TArg v;
          if (!ParseValue(a, v, false, false) && a != "_") return fail("an element: " + a);
          step.Args.push_back(v);
        }
      } else {
        if (open == std::string::npos || rest.back() != ')') return fail("a method call NAME(ARGS)");
        step.Call.Kind = verb == "proc" ? TCallKind::Proc : TCallKind::Func;
        step.Call.Name = Trim(rest.substr(0, open));
        for (const std::string& a : SplitArgs(rest.substr(open + 1, rest.size() - open - 2))) {
          TArg v;
          // Method arguments may be outputs ">NAME" but not "*".
          if (!ParseValue(a, v, true, false) && a != "_") return fail("an argument: " + a);
          step.Args.push_back(v);
        }
        step.Call.Args = static_cast<int>(step.Args.size());
        if (verb == "proc" && step.HasExpected) return fail("a procedure has no value to expect");
        if (step.HasExpected && !ParseValue(tail, step.Expected, false, true)) return fail("a value: " + tail);
      }
    } else {
      return fail("unknown step " + verb);
    }
    const TCallKind k = step.Call.Kind;
    if (k != TCallKind::Connect && k != TCallKind::Load && k != TCallKind::Native && k != TCallKind::Save)
      step.Call.Object = object;
    steps.push_back(step);
  }
  return true;
}

namespace {

// What a script's value is to the example's literal.
std::string ScriptLiteral(const TArg& a) {
  switch (a.kind) {
    case TArg::Int: return NumberLiteral(static_cast<double>(a.i));
    case TArg::Double: return NumberLiteral(a.d);
    case TArg::Text: return TextLiteral(a.text);
    case TArg::Bool: return BoolLiteral(a.i != 0);
    case TArg::Var: {
      bool run = !a.text.empty();
      for (char c : a.text) run = run && ((c >= 'A' && c <= 'Z') || c == '_');
      return run ? "*" : std::string();
    }
    default: return {};
  }
}

}  // namespace

// Only method calls and property writes carry literals, one per script argument; array steps give
// no call.
std::vector<TCall> CallsOf(const std::vector<TScriptStep>& steps) {
  std::vector<TCall> out;
  for (const TScriptStep& s : steps) {
    if (s.IsArray) continue;
    TCall c = s.Call;
    const bool method = c.Kind == TCallKind::Proc || c.Kind == TCallKind::Func;
    if (method || c.Kind == TCallKind::Set)
      for (const TArg& a : s.Args) c.Literals.push_back(ScriptLiteral(a));
    out.push_back(c);
  }
  return out;
}

// Maps the leading number of each row to its full line, for the table after the line that is
// exactly the errors marker with this name. The first two rows are skipped as header and
// separator, and the table ends at the first line not starting with "|" once it has begun. A
// repeated number keeps the later row.
std::map<int, std::string> ErrorTableRows(const std::string& markdown, const std::string& name) {
  std::map<int, std::string> out;
  std::istringstream in(markdown);
  bool inTable = false;
  int header = 0;
  for (std::string line; std::getline(in, line);) {
    if (line == "<!-- errors: " + name + " -->") {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.rfind("|", 0) != 0) {
      if (header > 0) break;
      continue;
    }
    if (header++ < 2) continue;
    out[std::stoi(line.substr(1))] = line;
  }
  return out;
}

}  // namespace guide
