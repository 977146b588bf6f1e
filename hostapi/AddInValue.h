#pragma once
// The host-neutral values the add-in objects take and return. The COM layer translates VARIANT,
// BSTR and SAFEARRAY to and from these, so the objects themselves are plain C++ and testable
// without COM.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class IParams;

struct TValue {
  enum class Kind { Empty, Int, Double, Bool, Text, Object, Other };
  Kind kind = Kind::Empty;
  std::int32_t i = 0;
  double d = 0;
  bool b = false;
  std::u16string text;
  // The host's numbered-list object (Kind::Object): used only through Count, Get and Set.
  std::shared_ptr<IParams> object;

  static TValue Int(std::int32_t v) { TValue x; x.kind = Kind::Int; x.i = v; return x; }
  static TValue Double(double v) { TValue x; x.kind = Kind::Double; x.d = v; return x; }
  static TValue Bool(bool v) { TValue x; x.kind = Kind::Bool; x.b = v; return x; }
  static TValue Text(std::u16string v) { TValue x; x.kind = Kind::Text; x.text = std::move(v); return x; }
  static TValue Object(std::shared_ptr<IParams> v) { TValue x; x.kind = Kind::Object; x.object = std::move(v); return x; }
  // A value of a type the add-ins do not take (an array, a date, an object without Count ...).
  static TValue Other() { TValue x; x.kind = Kind::Other; return x; }

  bool operator==(const TValue& o) const {
    return kind == o.kind && i == o.i && d == o.d && b == o.b && text == o.text && object == o.object;
  }
};

// Conversions of the host's values where a method or property takes a number or a text. As COM
// converts them, an empty value (an omitted parameter) is 0 for a number and an empty text for a
// text. False when the value cannot stand for that type: a text that is not wholly an integer, a
// number outside 32 bits, NaN or infinity, a value of another kind.
bool ValueToInt(const TValue& v, std::int32_t& out);
bool ValueToText(const TValue& v, std::u16string& out);
// A number for a method parameter: integers, doubles (NaN and infinities too, for the callee to
// refuse), Booleans as 1 or 0, texts that are wholly a decimal number with '.' or ',', and 0 for
// an empty value.
bool ValueToDouble(const TValue& v, double& out);

// A parameter element that does not exist.
class EParamError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// The host's array of method parameters: elements 0..Count()-1, output parameters written back.
// The host's device-parameter list object has the same three members, reached late-bound; any of
// them may then fail, which it reports by throwing EParamError too.
class IParams {
 public:
  virtual ~IParams() = default;
  virtual int Count() const = 0;
  // Throws EParamError for an index outside the array.
  virtual TValue Get(int index) const = 0;
  virtual void Set(int index, const TValue& value) = 0;
};

// Parameters held in memory (tests and the native tools).
class TValueParams : public IParams {
 public:
  explicit TValueParams(std::vector<TValue> values = {}) : values_(std::move(values)) {}
  int Count() const override { return static_cast<int>(values_.size()); }
  TValue Get(int index) const override;
  void Set(int index, const TValue& value) override;
  const std::vector<TValue>& Values() const { return values_; }

 private:
  std::vector<TValue> values_;
};

// What an add-in object asks of the host's connection in Init.
class IHostConnection {
 public:
  virtual ~IHostConnection() = default;
  // The host's main window; false when the connection offers no window support.
  virtual bool GetAppMainFrame(void*& window) = 0;
};

// Where an add-in object tells its host about a fault the user must see: an Init that failed, a
// method that could not run. A host without one (COM) gets Init's failure as a message box and
// finds a method's fault in the trace log; the Native API host passes both on to 1C's AddError.
class IFaultReport {
 public:
  virtual ~IFaultReport() = default;
  // `text` is Windows-1251.
  virtual void ReportFault(const std::string& text) = 0;
};
