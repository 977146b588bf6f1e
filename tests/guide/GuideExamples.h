#pragma once
// What the Russian guide (docs/*.md) shows a 1C integrator, read back so that the tests can hold
// the guide to the library: the calls every 1C example makes on an add-in object (its connection
// and the creation of its objects included), the name tables of the objects, and the
// host-simulator scripts that make the same calls.
//
// An example is a fenced block "```1c" preceded by a marker line "<!-- hostsim: NAME -->" that
// names its twin script NAME.txt. In the 1C code, the add-in objects are the variables ККМ (the
// receipt-online object) and ФР (the fiscal-register object), or any variable given the result of
// Новый("AddIn.X") or СоздатьОбъект("AddIn.X").
//
// 1C names an add-in's types as it loads the add-in, never by a ProgID: the reader records the
// loading calls (ПодключитьВнешнююКомпоненту, НачатьПодключениеВнешнейКомпоненты,
// ЗагрузитьВнешнююКомпоненту) as calls of their own, and the host simulator registers the types
// they give (RegisterTypes below says which).
//
// Code that runs on the server (a procedure or function after &НаСервере or
// &НаСервереБезКонтекста) is skipped: the add-in lives on the client, so such code must not touch
// it, and the reader refuses a block whose server code does. A ДвоичныеДанные written into a
// receipt table on the client (X.Записать(Папка + "Check.dbf")) is recorded as a "save" call: the
// host simulator writes the table there, as 1C would.
//
// A name table follows a marker "<!-- names: PROGID properties -->" or "<!-- names: PROGID
// methods -->": a Markdown table whose first three cells are the number, the English and the
// Russian name; a methods table carries the parameter count in its fourth cell and "да"/"нет"
// (returns a value) in its fifth.
#include <map>
#include <string>
#include <vector>

namespace guide {

// Connect: 8.x ПодключитьВнешнююКомпоненту("PROGID") or НачатьПодключениеВнешнейКомпоненты(
//   Оповещение, "PROGID") (Name is the ProgID);
// Native: the same with a location, a name and ТипВнешнейКомпоненты.Native (Name is that name);
// Load: 7.7 ЗагрузитьВнешнююКомпоненту(... "FILE") (Name is the file's name, the last text in
//   the parameter);
// Object: Новый("AddIn.X") / СоздатьОбъект("AddIn.X") (Name is the type AddIn.X);
// Set: a property written by a statement; Get: a property read;
// Proc: a method called as a statement; Func: a method whose value is used;
// Save: binary data written into a receipt table on the client (Name is the table's file).
enum class TCallKind { Connect, Native, Load, Object, Set, Get, Proc, Func, Save };

struct TCall {
  TCallKind Kind = TCallKind::Get;
  std::string Name;    // UTF-8
  std::string Object;  // the type of the object called (AddIn.PelarcomExtension, ...)
  int Args = 0;        // parameters given to a method
  int Line = 0;        // in the block or the script, from 1
  // Per parameter of a method (Set: the value written): the literal as Literal() gives it, "" for
  // anything else (a variable, an expression), "*" (scripts only) for a value of the run that
  // stands in for the example's literal, such as the folder of the tables.
  std::vector<std::string> Literals;
};

bool operator==(const TCall& a, const TCall& b);  // kind, object, name and parameter count
std::string Describe(const TCall& call);          // "func ПечатьЧека/1", "set Скидка", ...

// Whether a script's call is the example's: the same call (==), and every literal the example
// passes the script passes too (or stands in for it with a value of the run). False with the
// difference in `why`.
bool SameCall(const TCall& example, const TCall& script, std::string& why);
// Where a script's calls first part from its example's (SameCall, in order): "call N: why", or
// empty when they make the same calls.
std::string FirstDifference(const std::vector<TCall>& example, const std::vector<TCall>& script);

// The canonical form of a literal: "n:1000", "n:45.9", "s:text", "b:1".
std::string NumberLiteral(double value);
std::string TextLiteral(const std::string& utf8);
std::string BoolLiteral(bool value);

// The add-in types 1C registers for a loading call, as the library's identities say: a ProgID
// gives AddIn.<the extension its object registers>; a 7.7 file gives that for every object the
// library serves; a Native API name N gives AddIn.N.<extension> of the receipt-online object, the
// one object libpelarcom.so serves. Nothing for calls that load nothing, or an unknown ProgID.
std::vector<std::string> RegisterTypes(const TCall& loading);

struct TExample {
  std::string File;
  int Line = 0;        // the line of the opening fence in File
  std::string Twin;    // the script's name, empty when the block has no marker
  std::string Code;
};

// The whole of a file, as bytes; empty when it cannot be read.
std::string ReadText(const std::string& path);

// The ```1c blocks of a Markdown text, in order.
std::vector<TExample> ExtractExamples(const std::string& markdown, const std::string& fileName);
// The plain ``` blocks of a Markdown text that load a Native API component
// (ТипВнешнейКомпоненты.Native): 1C code shown beside shell commands, as the README shows it. No
// twin script.
std::vector<TExample> ExtractNativeBlocks(const std::string& markdown, const std::string& fileName);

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

// The rows "| code | text | ..." of the error table after "<!-- errors: NAME -->", whole, by code.
std::map<int, std::string> ErrorTableRows(const std::string& markdown, const std::string& name);

// ---- Host-simulator scripts ----
// One step a line:
//   connect AddIn.Pelarcom [= EXPECTED]  8.x: load by ProgID, create, Init, RegisterExtensionAs,
//                                      register the type AddIn.<extension>
//   native NAME as PROGID [= EXPECTED] Native API name NAME: the type AddIn.NAME.<extension>;
//                                      under COM the class PROGID stands in for the library
//   load FILE [= EXPECTED]             7.7: load the file (registering it when needed) and
//                                      register a type for every object it serves
//   object AddIn.X                     create a registered type and Init
//   using AddIn.X                      go on with the object an earlier script created (no call)
//   save FILE to VALUE                 the server's copy of the table FILE written into VALUE
//   set NAME = VALUE                   a property write
//   get NAME [= EXPECTED]              a property read
//   proc NAME(ARGS)                    a method called as a statement
//   func NAME(ARGS) [= EXPECTED]       a method whose value is used
//   array NAME = (VALUE, ...)          a host parameter array (Count, Get, Set) for later steps
// VALUE: 12, -3, 1000.5, "text", true, false, $VAR (a variable of the run or an array);
// an argument may be >VAR (an output kept in VAR) or _ (an empty value). EXPECTED is a VALUE or
// *, anything. "#" starts a comment line. A $VAR in upper-case Latin letters ($TABLES) is given
// by the run (a folder of the test machine) and may stand in for a literal of the example; any
// other value in place of the example's literal is a difference.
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
  std::string StandIn;   // "native": the COM class standing in for the Native API library
};

// False with "line N: why" for a line that is not a step.
bool ParseScript(const std::string& text, std::vector<TScriptStep>& steps, std::string& error);

// The calls of a script, as ParseCalls gives them for its example.
std::vector<TCall> CallsOf(const std::vector<TScriptStep>& steps);

}  // namespace guide
