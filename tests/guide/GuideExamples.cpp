#include "GuideExamples.h"

#include "hostapi/AddInIdentity.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace guide {

bool operator==(const TCall& a, const TCall& b) {
  const bool method = a.Kind == TCallKind::Proc || a.Kind == TCallKind::Func;
  return a.Kind == b.Kind && a.Object == b.Object && a.Name == b.Name && (!method || a.Args == b.Args);
}

std::string Describe(const TCall& call) {
  switch (call.Kind) {
    case TCallKind::Object: return "object " + call.Name;
    case TCallKind::Set: return "set " + call.Name;
    case TCallKind::Get: return "get " + call.Name;
    case TCallKind::Proc: return "proc " + call.Name + "/" + std::to_string(call.Args);
    case TCallKind::Func: return "func " + call.Name + "/" + std::to_string(call.Args);
  }
  return "?";
}

namespace {

std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// "<!-- KEY: VALUE -->" on a line of its own: VALUE, or empty when the line is not such a marker.
std::string Marker(const std::string& line, const std::string& key) {
  const std::string t = Trim(line);
  const std::string open = "<!-- " + key + ":";
  if (!StartsWith(t, open) || t.size() < open.size() + 4 || t.compare(t.size() - 3, 3, "-->") != 0) return {};
  return Trim(t.substr(open.size(), t.size() - open.size() - 3));
}

// ---- 1C code as tokens ----
struct TToken {
  enum Kind { Ident, String, Punct, Newline } kind;
  std::string text;
  int line;
};

bool IdentByte(unsigned char c) { return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::vector<TToken> Tokens(const std::string& code) {
  std::vector<TToken> out;
  int line = 1;
  for (std::size_t i = 0; i < code.size();) {
    const unsigned char c = static_cast<unsigned char>(code[i]);
    if (c == '\n') {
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
          if (code[i] == '\n') ++line;
          text += code[i++];
        }
      }
      out.push_back({TToken::String, text, at});
    } else if (IdentByte(c)) {
      std::size_t j = i;
      while (j < code.size() && IdentByte(static_cast<unsigned char>(code[j]))) ++j;
      out.push_back({TToken::Ident, code.substr(i, j - i), line});
      i = j;
    } else {
      out.push_back({TToken::Punct, std::string(1, static_cast<char>(c)), line});
      ++i;
    }
  }
  return out;
}

// Words after which a new statement begins.
bool OpensStatement(const TToken& t) {
  static const std::set<std::string> words = {"Тогда", "Иначе", "Цикл", "Попытка", "Исключение", "КонецЕсли",
                                              "КонецЦикла", "КонецПопытки"};
  return (t.kind == TToken::Punct && t.text == ";") || t.kind == TToken::Newline ||
         (t.kind == TToken::Ident && words.count(t.text));
}

bool IsPunct(const std::vector<TToken>& t, std::size_t i, const char* p) {
  return i < t.size() && t[i].kind == TToken::Punct && t[i].text == p;
}

}  // namespace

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
      for (++i; i < lines.size() && Trim(lines[i]) != "```"; ++i) ex.Code += lines[i] + "\n";
      out.push_back(ex);
      pending.clear();
      continue;
    }
    if (t.empty()) continue;
    pending = Marker(t, "hostsim");
  }
  return out;
}

bool ParseCalls(const std::string& code, std::vector<TCall>& calls, std::string& error) {
  const std::vector<TToken> t = Tokens(code);
  std::map<std::string, std::string> objects = {{"ККМ", identity::Pelarcom.ProgId}, {"ФР", identity::Fiscal.ProgId}};
  calls.clear();

  // An open parenthesis: a method call waits for its closing one, since its arguments run first.
  struct TFrame {
    bool call = false;
    TCall pending;
    int args = 0;
    bool any = false;  // a token seen since the last comma or the opening
    bool statement = false;
  };
  std::vector<TFrame> frames;
  std::vector<TCall> pendingSets;  // a property write happens after its right-hand side
  bool atStart = true;

  auto endStatement = [&]() {
    for (const TCall& c : pendingSets) calls.push_back(c);
    pendingSets.clear();
  };

  for (std::size_t i = 0; i < t.size(); ++i) {
    const TToken& tok = t[i];
    const bool start = atStart;
    atStart = false;
    if (frames.empty() && OpensStatement(tok)) {
      endStatement();
      atStart = true;
      continue;
    }
    if (tok.kind == TToken::Newline) continue;  // inside parentheses a call goes on over lines
    if (!frames.empty() && tok.kind != TToken::Punct) frames.back().any = true;

    // Новый("AddIn.X") and СоздатьОбъект("AddIn.X"); "Имя = Новый(...)" makes Имя an object.
    if (tok.kind == TToken::Ident && (tok.text == "Новый" || tok.text == "СоздатьОбъект") && IsPunct(t, i + 1, "(") &&
        i + 3 < t.size() && t[i + 2].kind == TToken::String && StartsWith(t[i + 2].text, "AddIn.") &&
        IsPunct(t, i + 3, ")")) {
      calls.push_back({TCallKind::Object, t[i + 2].text, t[i + 2].text, 0, tok.line});
      if (i >= 2 && IsPunct(t, i - 1, "=") && t[i - 2].kind == TToken::Ident) objects[t[i - 2].text] = t[i + 2].text;
      if (!frames.empty()) frames.back().any = true;
      i += 3;
      continue;
    }

    if (tok.kind == TToken::Ident && objects.count(tok.text) && IsPunct(t, i + 1, ".") && i + 2 < t.size() &&
        t[i + 2].kind == TToken::Ident) {
      TCall call;
      call.Name = t[i + 2].text;
      call.Object = objects[tok.text];
      call.Line = tok.line;
      if (IsPunct(t, i + 3, "(")) {
        TFrame f;
        f.call = true;
        f.pending = call;
        f.statement = start;
        frames.push_back(f);
        i += 3;
      } else if (start && frames.empty() && IsPunct(t, i + 3, "=")) {
        call.Kind = TCallKind::Set;
        pendingSets.push_back(call);
        i += 3;
      } else {
        call.Kind = TCallKind::Get;
        calls.push_back(call);
        i += 2;
      }
      continue;
    }

    if (tok.kind == TToken::Punct && tok.text == "(") {
      frames.push_back(TFrame());
    } else if (tok.kind == TToken::Punct && tok.text == ",") {
      if (!frames.empty()) {
        frames.back().args++;
        frames.back().any = false;
      }
    } else if (tok.kind == TToken::Punct && tok.text == ")") {
      if (frames.empty()) {
        error = "line " + std::to_string(tok.line) + ": a closing parenthesis without an opening one";
        return false;
      }
      TFrame f = frames.back();
      frames.pop_back();
      if (!frames.empty()) frames.back().any = true;
      if (f.call) {
        f.pending.Args = f.args + (f.any || f.args > 0 ? 1 : 0);
        // A call standing alone as a statement is a procedure call; anything else uses its value.
        const bool alone = f.statement && frames.empty() &&
                           (i + 1 >= t.size() || IsPunct(t, i + 1, ";") || t[i + 1].kind == TToken::Newline);
        f.pending.Kind = alone ? TCallKind::Proc : TCallKind::Func;
        calls.push_back(f.pending);
      }
    }
  }
  if (!frames.empty()) {
    error = "line " + std::to_string(frames.back().pending.Line) + ": a parenthesis is not closed";
    return false;
  }
  endStatement();
  return true;
}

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

    if (verb == "using") {  // the object an earlier script made; no call
      if (step.HasExpected || !StartsWith(rest, "AddIn.")) return fail("using takes a ProgID AddIn.X");
      object = rest;
      continue;
    }
    if (verb == "object") {
      if (step.HasExpected || !StartsWith(rest, "AddIn.")) return fail("object takes a ProgID AddIn.X");
      step.Call.Kind = TCallKind::Object;
      step.Call.Name = rest;
      object = rest;
    } else if (verb == "set" || verb == "get") {
      step.Call.Kind = verb == "set" ? TCallKind::Set : TCallKind::Get;
      step.Call.Name = rest;
      if (rest.empty() || rest.find_first_of(" ()") != std::string::npos) return fail("a property name: " + rest);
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
    step.Call.Object = object;
    steps.push_back(step);
  }
  return true;
}

std::vector<TCall> CallsOf(const std::vector<TScriptStep>& steps) {
  std::vector<TCall> out;
  for (const TScriptStep& s : steps)
    if (!s.IsArray) out.push_back(s.Call);
  return out;
}

}  // namespace guide
