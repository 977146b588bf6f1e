// The guide's service chapter held to the service: every example marked
// "<!-- service-example: NAME [target=off|busy] [vary=FIELD,...] -->" is a group of fenced blocks
// that follow the marker — an optional ```bsl block of 1C code, then a ```http request, then a
// ```http answer. The request must be the one the 1C code builds (method, path, headers, and the
// JSON its ЗаписатьJSON writes), it is sent as written to a running ztv-service, and the answer
// must be the one shown: the status, every header shown, and the JSON body field by field (the
// fields named by vary= only by their type).
//
//   ztv-service-guide-check CHAPTER.md HOST:PORT HOST:PORT-WITHOUT-REGISTER TOKEN-FILE
//
// target=off sends to the service whose register port does not open; target=busy first fills the
// queue of the (one-place) main service with a long receipt and a register query. A ```bsl block
// that builds an HTTPЗапрос outside a marked example is an error: it would go unchecked.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::json;

// Every Fail adds one. main compares the count before and after each example to print ok or FAIL,
// and exits with 1 when the count is not zero.
int failures = 0;
void Fail(const std::string& where, const std::string& what) {
  std::printf("FAIL %s: %s\n", where.c_str(), what.c_str());
  ++failures;
}

// Lang is the text after the opening backticks, Line is the 1-based line of that fence, and Text
// holds the lines between the fences, each ending in a line feed.
struct TBlock {
  std::string Lang;
  int Line = 0;
  std::string Text;
};

struct TExample {
  std::string Name;
  int Line = 0;
  std::map<std::string, std::string> Options;
  bool HasCode = false;
  TBlock Code, Request, Answer;
};

struct THttp {
  std::string First;  // request line or status line
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
};

std::string Trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// Takes the first line, then headers up to a blank line, then the rest as the trimmed body.
// "Authorization: Bearer <токен>" gives the name "Authorization" and the value "Bearer <токен>".
THttp ParseHttp(const std::string& text) {
  THttp h;
  std::istringstream in(text);
  std::getline(in, h.First);
  for (std::string line; std::getline(in, line);) {
    if (Trim(line).empty()) break;
    const auto colon = line.find(':');
    // A line with no colon becomes a header whose name is the whole trimmed line and whose value
    // is empty.
    h.Headers.emplace_back(Trim(line.substr(0, colon)), colon == std::string::npos ? "" : Trim(line.substr(colon + 1)));
  }
  std::stringstream rest;
  rest << in.rdbuf();
  h.Body = Trim(rest.str());
  return h;
}

// The marked examples, and the ```bsl blocks outside them.
std::vector<TExample> ReadExamples(const std::string& markdown, std::vector<TBlock>& unmarkedCode) {
  std::vector<std::string> lines;
  std::istringstream in(markdown);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::vector<TBlock> blocks;
  std::vector<int> markerBefore;  // per block: the index of the marker that opens its group, or -1
  std::vector<TExample> examples;
  // The name is the first run of non-spaces, followed by any number of " key=value" words. A
  // marker spaced any other way does not match, so its blocks count as outside any example.
  const std::regex marker(R"(<!-- service-example: (\S+)((?: \S+=\S+)*) -->)");
  // Index of the example still gathering blocks, or -1 when no group is open.
  int open = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (std::regex_match(lines[i], m, marker)) {
      TExample e;
      e.Name = m[1];
      e.Line = static_cast<int>(i + 1);
      std::istringstream opts(m[2].str());
      // The key is the text before the first '=': "vary=id,time" gives the key vary and the value
      // "id,time".
      for (std::string o; opts >> o;) e.Options[o.substr(0, o.find('='))] = o.substr(o.find('=') + 1);
      examples.push_back(e);
      open = static_cast<int>(examples.size() - 1);
      continue;
    }
    // Only a fence at the very start of a line opens a block; an indented fence is ignored.
    if (lines[i].rfind("```", 0) != 0) continue;
    TBlock b;
    b.Lang = Trim(lines[i].substr(3));
    b.Line = static_cast<int>(i + 1);
    // The block ends at a line that trims to three backticks, or at the end of the text. i is left
    // on the closing fence, which the outer ++i steps over.
    for (++i; i < lines.size() && Trim(lines[i]) != "```"; ++i) b.Text += lines[i] + "\n";
    // Outside a group only bsl blocks are kept, so main can flag 1C code that would go unchecked.
    if (open < 0) {
      if (b.Lang == "bsl") unmarkedCode.push_back(b);
      continue;
    }
    TExample& e = examples[open];
    // A bsl block is taken only as the group's first block. A second one, or one after the
    // request, falls to the failing branch.
    if (b.Lang == "bsl" && !e.HasCode && e.Request.Line == 0) {
      e.HasCode = true;
      e.Code = b;
    } else if (b.Lang == "http" && e.Request.Line == 0) {
      e.Request = b;
    } else if (b.Lang == "http") {
      e.Answer = b;
      open = -1;
    } else {
      Fail("line " + std::to_string(b.Line), "a ```" + b.Lang + " block inside example " + e.Name);
      open = -1;
    }
  }
  return examples;
}

// ---- What a block of 1C code builds ----

struct TToken {
  enum Kind { Name, Text, Number, Punct } kind;
  std::string text;
};

// Splits 1C code into names, quoted texts, numbers and one-character punctuation, and skips //
// comments and whitespace.
std::vector<TToken> Tokenize(const std::string& code) {
  std::vector<TToken> out;
  for (std::size_t i = 0; i < code.size();) {
    const unsigned char c = static_cast<unsigned char>(code[i]);
    if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
      while (i < code.size() && code[i] != '\n') ++i;
    } else if (std::isspace(c)) {
      ++i;
    } else if (c == '"') {
      std::string s;
      for (++i; i < code.size(); ++i) {
        // A doubled quote inside a text stands for one quote: "say ""hi""" gives say "hi".
        if (code[i] == '"' && i + 1 < code.size() && code[i + 1] == '"') s += code[++i];
        else if (code[i] == '"') break;
        else s += code[i];
      }
      // Steps over the closing quote; in an unterminated text this moves past the end and ends the
      // loop.
      ++i;
      out.push_back({TToken::Text, s});
    } else if (std::isdigit(c)) {
      std::size_t j = i;
      while (j < code.size() && (std::isdigit(static_cast<unsigned char>(code[j])) || code[j] == '.')) ++j;
      out.push_back({TToken::Number, code.substr(i, j - i)});
      i = j;
    } else if (c >= 0x80 || std::isalpha(c) || c == '_' || c == '&') {
      std::size_t j = i;
      while (j < code.size() && (static_cast<unsigned char>(code[j]) >= 0x80 || std::isalnum(static_cast<unsigned char>(code[j])) ||
                                 code[j] == '_' || code[j] == '&'))
        ++j;
      out.push_back({TToken::Name, code.substr(i, j - i)});
      i = j;
    } else {
      // Every other character is its own token, so "<>" becomes two Punct tokens.
      out.push_back({TToken::Punct, std::string(1, code[i])});
      ++i;
    }
  }
  return out;
}

// A value of the code: a JSON value when known, otherwise a pattern (literal text and runs of
// anything, for the variables the code reads from elsewhere).
struct TValue {
  bool Known = false;
  json Value;
  std::string Pattern;  // a regular expression
};

// Puts a backslash before each regular-expression metacharacter ("$&" is the whole match):
// "/v1/a?b" becomes "/v1/a\?b".
std::string Escape(const std::string& s) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(s, special, R"(\$&)");
}

// PathPattern is the regular expression the request's path must match, and HeadersVar is the
// variable passed as the second argument to Новый HTTPЗапрос. Header maps keep TValue so that a
// value read from a variable can still match as a pattern.
struct TBuilt {
  std::string Method, PathPattern, HeadersVar, BodyVar, RequestVar;
  bool HasBody = false;
  std::map<std::string, json> Containers;               // Структура, Соответствие, Массив by name
  std::map<std::string, std::map<std::string, TValue>> Inserted;  // for header maps: name -> value
};

// The expression starting at t[i] up to the closing ')' or ',' at depth 0: terms joined by '+'.
TValue Expression(const std::vector<TToken>& t, std::size_t& i, const TBuilt& b) {
  // Leaves i on the ')' or ',' that ends the expression; Build reads the token there to find what
  // follows.
  TValue v;
  std::vector<TValue> terms;
  int depth = 0;
  std::size_t start = i;
  bool simple = true;
  for (; i < t.size(); ++i) {
    if (t[i].kind == TToken::Punct && (t[i].text == "(")) ++depth;
    if (t[i].kind == TToken::Punct && t[i].text == ")") {
      if (depth == 0) break;
      --depth;
    }
    if (depth == 0 && t[i].kind == TToken::Punct && t[i].text == ",") break;
  }
  // Terms: split [start, i) on '+' at depth 0.
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  // A second pass over the same span splits it into terms at every '+' outside parentheses.
  depth = 0;
  std::size_t from = start;
  for (std::size_t k = start; k < i; ++k) {
    if (t[k].text == "(" && t[k].kind == TToken::Punct) ++depth;
    if (t[k].text == ")" && t[k].kind == TToken::Punct) --depth;
    if (depth == 0 && t[k].kind == TToken::Punct && t[k].text == "+") {
      spans.emplace_back(from, k);
      from = k + 1;
    }
  }
  spans.emplace_back(from, i);
  for (const auto& [a, z] : spans) {
    TValue term;
    if (z == a + 1 && t[a].kind == TToken::Text) {
      term.Known = true;
      term.Value = t[a].text;
      term.Pattern = Escape(t[a].text);
    } else if (z == a + 1 && t[a].kind == TToken::Number) {
      term.Known = true;
      // Without a dot the number is an integer, otherwise a double: "2" gives 2, "2.5" gives 2.5.
      term.Value = t[a].text.find('.') == std::string::npos ? json(std::stoll(t[a].text)) : json(std::stod(t[a].text));
    } else if (z == a + 1 && t[a].kind == TToken::Name && (t[a].text == "Истина" || t[a].text == "Ложь")) {
      term.Known = true;
      term.Value = t[a].text == "Истина";
    } else if (z == a + 1 && t[a].kind == TToken::Name && b.Containers.count(t[a].text)) {
      term.Known = true;
      term.Value = b.Containers.at(t[a].text);
    } else {
      // Any other term, such as a variable or a call, matches any non-empty text.
      term.Pattern = ".+";
      simple = false;
    }
    terms.push_back(term);
  }
  // A lone known term is returned as it is. Otherwise the result is unknown and its pattern joins
  // the terms: "Bearer " + Токен gives "Bearer .+".
  if (terms.size() == 1 && simple) return terms[0];
  for (const TValue& term : terms) v.Pattern += term.Pattern;
  return v;
}

// Bounds-checked; an empty text accepts any token of that kind.
bool Is(const std::vector<TToken>& t, std::size_t i, TToken::Kind kind, const std::string& text = {}) {
  return i < t.size() && t[i].kind == kind && (text.empty() || t[i].text == text);
}

// Reads the block in order of its text (the examples build the request on a path without branches).
TBuilt Build(const std::string& code) {
  // One pass in text order, matching a few statement shapes by the tokens at fixed offsets from i.
  const std::vector<TToken> t = Tokenize(code);
  TBuilt b;
  std::set<std::string> maps;  // Соответствие: headers
  for (std::size_t i = 0; i < t.size(); ++i) {
    // X = Новый Структура / Массив / Соответствие
    if (Is(t, i, TToken::Name) && Is(t, i + 1, TToken::Punct, "=") && Is(t, i + 2, TToken::Name, "Новый") &&
        Is(t, i + 3, TToken::Name) && !Is(t, i + 4, TToken::Punct, "(")) {
      const std::string& type = t[i + 3].text;
      if (type == "Структура" || type == "Соответствие") b.Containers[t[i].text] = json::object();
      if (type == "Массив") b.Containers[t[i].text] = json::array();
      // A Соответствие is also listed in maps, so Вставить into it goes to Inserted as a header.
      if (type == "Соответствие") maps.insert(t[i].text);
      continue;
    }
    // X.Вставить("k", EXPR) / X.Добавить(EXPR)
    if (Is(t, i, TToken::Name) && Is(t, i + 1, TToken::Punct, ".") && Is(t, i + 3, TToken::Punct, "(") &&
        b.Containers.count(t[i].text)) {
      const std::string var = t[i].text;
      if (Is(t, i + 2, TToken::Name, "Вставить") && Is(t, i + 4, TToken::Text) && Is(t, i + 5, TToken::Punct, ",")) {
        std::size_t k = i + 6;
        const TValue v = Expression(t, k, b);
        // Values that are not from the code go into the JSON as the text "<не из кода>" in place
        // of a real value.
        if (maps.count(var)) b.Inserted[var][t[i + 4].text] = v;
        else if (v.Known) b.Containers[var][t[i + 4].text] = v.Value;
        else b.Containers[var][t[i + 4].text] = "<не из кода>";
      } else if (Is(t, i + 2, TToken::Name, "Добавить")) {
        std::size_t k = i + 4;
        const TValue v = Expression(t, k, b);
        b.Containers[var].push_back(v.Known ? v.Value : json("<не из кода>"));
      }
      continue;
    }
    // Новый HTTPЗапрос(PATH, HEADERS)
    if (Is(t, i, TToken::Name, "Новый") && Is(t, i + 1, TToken::Name, "HTTPЗапрос") && Is(t, i + 2, TToken::Punct, "(")) {
      // The variable assigned the request is needed later, to recognise the call that sends it.
      if (i >= 2 && Is(t, i - 1, TToken::Punct, "=")) b.RequestVar = t[i - 2].text;
      std::size_t k = i + 3;
      const TValue path = Expression(t, k, b);
      b.PathPattern = path.Known ? Escape(path.Value.get<std::string>()) : path.Pattern;
      // k sits on the ',' after the path, so the name after it is the headers variable.
      if (Is(t, k, TToken::Punct, ",") && Is(t, k + 1, TToken::Name)) b.HeadersVar = t[k + 1].text;
      continue;
    }
    // ЗаписатьJSON(Запись, Тело) gives the tokens ЗаписатьJSON ( Запись , Тело, so t[i + 4] is the
    // body variable.
    if (Is(t, i, TToken::Name, "ЗаписатьJSON") && Is(t, i + 1, TToken::Punct, "(") && Is(t, i + 4, TToken::Name))
      b.BodyVar = t[i + 4].text;
    if (Is(t, i, TToken::Punct, ".") && Is(t, i + 1, TToken::Name, "УстановитьТелоИзСтроки")) b.HasBody = true;
    // Соединение.ВызватьHTTPМетод("POST", Запрос) / .ОтправитьДляОбработки(Запрос) / .Получить(Запрос)
    if (Is(t, i, TToken::Punct, ".") && Is(t, i + 2, TToken::Punct, "(") && !b.RequestVar.empty()) {
      const std::string& m = t[i + 1].text;
      // In ВызватьHTTPМетод("POST", Запрос) the method text is at i + 3 and the request variable
      // at i + 5.
      if (m == "ВызватьHTTPМетод" && Is(t, i + 3, TToken::Text) && Is(t, i + 5, TToken::Name, b.RequestVar)) b.Method = t[i + 3].text;
      if (m == "ОтправитьДляОбработки" && Is(t, i + 3, TToken::Name, b.RequestVar)) b.Method = "POST";
      if (m == "Получить" && Is(t, i + 3, TToken::Name, b.RequestVar)) b.Method = "GET";
    }
  }
  return b;
}

void CheckCodeBuildsRequest(const TExample& e, const THttp& request) {
  const std::string where = e.Name + " (line " + std::to_string(e.Code.Line) + ")";
  const TBuilt b = Build(e.Code.Text);
  std::istringstream first(request.First);
  std::string method, path;
  first >> method >> path;
  // Without a request variable no method could have been found, so nothing more is compared.
  if (b.RequestVar.empty()) return Fail(where, "the 1C code makes no Новый HTTPЗапрос");
  if (b.Method != method) Fail(where, "the 1C code sends " + (b.Method.empty() ? "nothing" : b.Method) + ", the request shown is " + method);
  // The whole path must match, not only a part of it.
  if (!std::regex_match(path, std::regex(b.PathPattern)))
    Fail(where, "the 1C code's path /" + b.PathPattern + "/ is not the request's " + path);
  std::map<std::string, TValue> headers;
  if (b.Inserted.count(b.HeadersVar)) headers = b.Inserted.at(b.HeadersVar);
  // Each header shown must be set by the code, and the loop below checks that each header the code
  // sets is shown; names compare exactly, case included.
  for (const auto& [name, value] : request.Headers)
    if (!headers.count(name)) Fail(where, "the request shows the header " + name + ", the 1C code does not set it");
  for (const auto& [name, value] : headers) {
    const std::string pattern = value.Known ? Escape(value.Value.get<std::string>()) : value.Pattern;
    bool found = false;
    for (const auto& [n, v] : request.Headers)
      if (n == name) {
        found = true;
        if (!std::regex_match(v, std::regex(pattern)))
          Fail(where, "header " + name + ": the 1C code gives /" + pattern + "/, the request shows " + v);
      }
    if (!found) Fail(where, "the 1C code sets the header " + name + ", the request does not show it");
  }
  // The code and the request must agree on whether a body exists before the bodies are compared.
  if (b.HasBody != !request.Body.empty()) Fail(where, "the 1C code and the request disagree on having a body");
  if (b.HasBody) {
    if (!b.Containers.count(b.BodyVar)) return Fail(where, "the body is not a structure the code builds");
    // Both sides are compared as JSON values, so key order and spacing in the guide do not matter.
    const json shown = json::parse(request.Body, nullptr, false);
    if (shown != b.Containers.at(b.BodyVar))
      Fail(where, "the 1C code writes " + b.Containers.at(b.BodyVar).dump() + ", the request shows " + request.Body);
  }
}

// ---- Sending ----

struct TTarget {
  std::string Host;
  int Port = 0;
};

// Splits at the last colon, so only the text after it is read as the port.
TTarget ParseTarget(const std::string& s) {
  const auto colon = s.rfind(':');
  return TTarget{s.substr(0, colon), std::stoi(s.substr(colon + 1))};
}

httplib::Result Send(const TTarget& target, const THttp& request, const std::string& token) {
  std::istringstream first(request.First);
  std::string method, path;
  first >> method >> path;
  httplib::Client client(target.Host, target.Port);
  // Waits up to 120 s for an answer, since a request may queue behind receipts at the register.
  client.set_read_timeout(120, 0);
  httplib::Headers headers;
  std::string contentType;
  for (auto [name, value] : request.Headers) {
    // The guide writes "<токен>" where the token goes; its first occurrence is replaced with the
    // real token, which the guide never shows.
    const auto at = value.find("<токен>");
    if (at != std::string::npos) value.replace(at, std::string("<токен>").size(), token);
    // httplib's Post takes the content type as an argument of its own, so it is kept out of the
    // header list; application/json is the default.
    if (name == "Content-Type") contentType = value;
    else headers.emplace(name, value);
  }
  if (method == "GET") return client.Get(path, headers);
  return client.Post(path, headers, request.Body, contentType.empty() ? "application/json" : contentType);
}

// Fills the one place of the main service's queue: a long receipt at the register, a register
// query waiting behind it.
void FillQueue(const TTarget& main, const std::string& token, std::vector<std::thread>& running) {
  // Forty lines make the receipt long enough to still be at the register when the example's
  // request arrives.
  json lines = json::array();
  for (int n = 1; n <= 40; ++n) lines.push_back({{"name", "Товар " + std::to_string(n)}, {"price", 1}, {"quantity", 1}, {"department", 1}});
  const THttp longReceipt{"POST /v1/receipts HTTP/1.1",
                          {{"Authorization", "Bearer <токен>"}, {"Idempotency-Key", "guide-check-fills-the-queue"}},
                          json{{"kind", "sale"}, {"lines", lines}}.dump()};
  const THttp query{"GET /v1/register HTTP/1.1", {{"Authorization", "Bearer <токен>"}}, ""};
  // The threads are captured by value and kept in running, which main joins only after the last
  // example.
  running.emplace_back([=] { Send(main, longReceipt, token); });
  // The pause lets the receipt reach the register first, so the query is the request left waiting
  // in the queue.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  running.emplace_back([=] { Send(main, query, token); });
  httplib::Client client(main.Host, main.Port);
  // Polls /metrics up to 200 times at 25 ms intervals, about 5 s, until the queue holds one
  // request.
  for (int tries = 0; tries < 200; ++tries) {
    const auto r = client.Get("/metrics", {{"Authorization", "Bearer " + token}});
    // The surrounding line feeds stop "ztv_queue_length 10" from counting as a match.
    if (r && r->body.find("\nztv_queue_length 1\n") != std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  Fail("busy", "the queue did not fill");
}

void CheckAnswer(const TExample& e, const httplib::Result& got) {
  const std::string where = e.Name + " (line " + std::to_string(e.Answer.Line) + ")";
  // No response at all, such as a refused connection or a timeout, is reported with httplib's
  // error text.
  if (!got) return Fail(where, "no answer: " + httplib::to_string(got.error()));
  const THttp shown = ParseHttp(e.Answer.Text);
  std::istringstream first(shown.First);
  std::string version;
  int status = 0;
  // "HTTP/1.1 409 Conflict" gives the status 409.
  first >> version >> status;
  if (got->status != status) Fail(where, "status " + std::to_string(got->status) + ", the guide says " + std::to_string(status));
  // Only the headers the guide shows are checked; any others the service sends are ignored.
  for (const auto& [name, value] : shown.Headers)
    if (got->get_header_value(name) != value)
      Fail(where, "header " + name + ": " + got->get_header_value(name) + ", the guide says " + value);
  const json want = json::parse(shown.Body, nullptr, false), have = json::parse(got->body, nullptr, false);
  if (want.is_discarded() || have.is_discarded()) return Fail(where, "a body that is not JSON: " + got->body);
  std::set<std::string> vary;
  if (e.Options.count("vary")) {
    std::istringstream in(e.Options.at("vary"));
    for (std::string f; std::getline(in, f, ',');) vary.insert(f);
  }
  // Each shown field must be present and equal. A field named in vary= needs only the same JSON
  // type, so any string passes where the guide shows a string.
  for (const auto& [k, v] : want.items()) {
    if (!have.contains(k)) Fail(where, "the answer lacks " + k + ": " + got->body);
    else if (vary.count(k) ? have[k].type() != v.type() : have[k] != v)
      Fail(where, k + " is " + have[k].dump() + ", the guide says " + v.dump());
  }
  // Extra fields fail as well, so the answer and the guide must carry the same set of fields.
  for (const auto& [k, v] : have.items())
    if (!want.contains(k)) Fail(where, "the answer has " + k + ", which the guide does not show");
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: ztv-service-guide-check CHAPTER.md HOST:PORT HOST:PORT-NO-REGISTER TOKEN-FILE\n");
    return 2;
  }
  const std::string markdown = ReadFile(argv[1]);
  const TTarget main = ParseTarget(argv[2]), off = ParseTarget(argv[3]);
  // Trimmed so that the file's final line break does not end up in the Authorization header.
  const std::string token = Trim(ReadFile(argv[4]));  // never printed
  std::vector<TBlock> unmarked;
  const std::vector<TExample> examples = ReadExamples(markdown, unmarked);
  // Any unmarked bsl block that mentions HTTPЗапрос is a failure, because its request would never
  // be checked.
  for (const TBlock& b : unmarked)
    if (b.Text.find("HTTPЗапрос") != std::string::npos)
      Fail("line " + std::to_string(b.Line), "1C code that builds an HTTPЗапрос outside a marked example");
  int coded = 0;
  std::vector<std::thread> running;
  for (const TExample& e : examples) {
    if (e.Request.Line == 0 || e.Answer.Line == 0) {
      Fail(e.Name + " (line " + std::to_string(e.Line) + ")", "no ```http request and answer after the marker");
      continue;
    }
    // Failures counted so far; this example is shown as FAIL if any were added while checking it.
    const int before = failures;
    const THttp request = ParseHttp(e.Request.Text);
    if (e.HasCode) {
      ++coded;
      CheckCodeBuildsRequest(e, request);
    }
    const std::string target = e.Options.count("target") ? e.Options.at("target") : "main";
    // The queue is filled just before the send, so the example's request finds it full.
    if (target == "busy") FillQueue(main, token, running);
    CheckAnswer(e, Send(target == "off" ? off : main, request, token));
    std::printf("%s %s\n", failures > before ? "FAIL" : "ok  ", e.Name.c_str());
  }
  // Waits for the background requests from target=busy examples before the summary is printed.
  for (std::thread& t : running) t.join();
  // Fewer than two examples, or none with 1C code, counts as a failure, so a chapter whose markers
  // were lost cannot pass empty.
  if (examples.size() < 2 || coded == 0) Fail(argv[1], "no examples with 1C code found");
  std::printf("%zu examples (%d with 1C code), %d failures\n", examples.size(), coded, failures);
  return failures ? 1 : 0;
}
