#pragma once
// What the Russian guide (docs/*.md) shows a 1C integrator, read back so that the tests can hold
// the guide to the library: the calls every 1C example makes on an add-in object, the name
// tables of the objects, and the host-simulator scripts that make the same calls.
//
// An example is a fenced block "```1c" preceded by a marker line "<!-- hostsim: NAME -->" that
// names its twin script NAME.txt. In the 1C code, the add-in objects are the variables ККМ (the
// receipt-online object) and ФР (the fiscal-register object), or any variable given the result of
// Новый("AddIn.X") or СоздатьОбъект("AddIn.X").
//
// A name table follows a marker "<!-- names: PROGID properties -->" or "<!-- names: PROGID
// methods -->": a Markdown table whose first three cells are the number, the English and the
// Russian name; a methods table carries the parameter count in its fourth cell and "да"/"нет"
// (returns a value) in its fifth.
#include <string>
#include <vector>

namespace guide {

// Object: Новый("AddIn.X") / СоздатьОбъект("AddIn.X") (Name is the ProgID);
// Set: a property written by a statement; Get: a property read;
// Proc: a method called as a statement; Func: a method whose value is used.
enum class TCallKind { Object, Set, Get, Proc, Func };

struct TCall {
  TCallKind Kind = TCallKind::Get;
  std::string Name;    // UTF-8
  std::string Object;  // the ProgID of the object called
  int Args = 0;        // parameters given to a method
  int Line = 0;      // in the block or the script, from 1
};

bool operator==(const TCall& a, const TCall& b);  // kind, object, name and parameter count
std::string Describe(const TCall& call);          // "func ПечатьЧека/1", "set Скидка", ...

struct TExample {
  std::string File;
  int Line = 0;        // the line of the opening fence in File
  std::string Twin;    // the script's name, empty when the block has no marker
  std::string Code;
};

// The ```1c blocks of a Markdown text, in order.
std::vector<TExample> ExtractExamples(const std::string& markdown, const std::string& fileName);

// The add-in calls of a block of 1C code, in the order they run on a path without branches.
// False with a message for code the reader cannot follow (an unclosed parenthesis).
bool ParseCalls(const std::string& code, std::vector<TCall>& calls, std::string& error);

struct TNameRow {
  std::string ProgId;
  bool Method = false;
  int Number = 0;
  std::string English, Russian;
  int Params = 0;        // methods only
  bool Returns = false;  // methods only
  std::string File;
  int Line = 0;
};

// The rows of every name table of a Markdown text. A row that cannot be read is returned with
// Number -1, so that the test reports it.
std::vector<TNameRow> ExtractNameTables(const std::string& markdown, const std::string& fileName);

// ---- Host-simulator scripts ----
// One step a line:
//   object AddIn.Pelarcom              create by ProgID and Init
//   using AddIn.Pelarcom               go on with the object an earlier script created (no call)
//   set NAME = VALUE                   a property write
//   get NAME [= EXPECTED]              a property read
//   proc NAME(ARGS)                    a method called as a statement
//   func NAME(ARGS) [= EXPECTED]       a method whose value is used
//   array NAME = (VALUE, ...)          a host parameter array (Count, Get, Set) for later steps
// VALUE: 12, -3, 1000.5, "text", true, false, $VAR (a variable of the run or an array);
// an argument may be >VAR (an output kept in VAR) or _ (an empty value). EXPECTED is a VALUE or
// *, anything. "#" starts a comment line.
struct TArg {
  enum Kind { Empty, Int, Double, Text, Bool, Var, Out, Any } kind = Empty;
  long long i = 0;
  double d = 0;
  std::string text;  // Text, Var and Out (the variable's name)
};

struct TScriptStep {
  TCall Call;
  std::vector<TArg> Args;  // a method's parameters; Set: the value; Array: the elements
  bool HasExpected = false;
  TArg Expected;
  bool IsArray = false;  // "array": no call of the object
};

// False with "line N: why" for a line that is not a step.
bool ParseScript(const std::string& text, std::vector<TScriptStep>& steps, std::string& error);

// The calls of a script, as ParseCalls gives them for its example.
std::vector<TCall> CallsOf(const std::vector<TScriptStep>& steps);

}  // namespace guide
