// The host simulator's fiscal scenario: plays 1C:Enterprise's generic fiscal-register driver
// against AddIn.DIDIZ1I1Z through COM. The device parameters travel in a list object of the host
// (THostList), reached by the object only through Count, Get and Set.
#include "FiscalScenario.h"

#include "HostConnection.h"
#include "HostList.h"
#include "HostSimSupport.h"
#include "tests/hosts/FiscalAnswers.h"

#include <cstdio>
#include <string>

namespace {

using namespace hostsim;

VARIANT Short(short n) {
  VARIANT v = Of(VT_I2);
  V_I2(&v) = n;
  return v;
}
VARIANT Currency(LONGLONG tenThousandths) {
  VARIANT v = Of(VT_CY);
  V_CY(&v).int64 = tenThousandths;
  return v;
}
VARIANT Date(double days) {
  VARIANT v = Of(VT_DATE);
  V_DATE(&v) = days;
  return v;
}
VARIANT Array() {
  SAFEARRAYBOUND bound{2, 0};
  VARIANT v = Of(VT_ARRAY | VT_VARIANT);
  V_ARRAY(&v) = SafeArrayCreate(VT_VARIANT, 1, &bound);
  return v;
}

// A parameter array of the host whose elements it owns and frees.
struct TCall : TParams {
  explicit TCall(long count) : TParams(count) {}
  TCall& Set(long i, VARIANT v) {
    Put(i, v);
    VariantClear(&v);
    return *this;
  }
  TCall& Text(long i, const std::wstring& text) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return Set(i, v);
  }
  TCall& Object(long i, IDispatch* object) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = object;
    object->AddRef();
    return Set(i, v);
  }
  std::wstring TextAt(long i) {
    VARIANT v = Get(i);
    std::wstring text = V_VT(&v) == VT_BSTR && V_BSTR(&v) ? std::wstring(V_BSTR(&v), SysStringLen(V_BSTR(&v))) : L"?";
    VariantClear(&v);
    return text;
  }
  long IntAt(long i) {
    VARIANT v = Get(i);
    const long n = V_VT(&v) == VT_I4 ? V_I4(&v) : -999;
    VariantClear(&v);
    return n;
  }
};

VARIANT ListObject() {
  VARIANT v = Of(VT_DISPATCH);
  V_DISPATCH(&v) = new THostList(1);
  return v;
}

// The valid list of device parameters for COM1: port, speed, model 3, time-out, the passwords,
// room for the two outputs, and the КПП.
THostList* ValidList(long size = 14) {
  auto* list = new THostList(size);
  list->PutInt(0, 1);
  list->PutInt(1, 9600);
  list->PutInt(2, 3);
  list->PutInt(4, 1000);
  list->PutText(5, L"0");
  list->PutText(6, L"30");
  if (size > 13) list->PutText(13, L"770101001");
  return list;
}

class TFiscalHost {
 public:
  explicit TFiscalHost(ILanguageExtender* ext) : ext_(ext) {}

  // Calls a method by its Russian name, as a configuration does; the value as a VARIANT.
  VARIANT Call(const wchar_t* name, TCall& params) {
    VARIANT r;
    VariantInit(&r);
    TBstr b(name);
    long number = -1;
    if (ext_->FindMethod(b.b, &number) != S_OK || ext_->CallAsFunc(number, &r, &params.sa) != S_OK) V_VT(&r) = VT_ERROR;
    return r;
  }
  // A Boolean method: true, false, or false with a note when it did not answer a Boolean.
  bool Yes(const wchar_t* name, TCall& params) {
    VARIANT r = Call(name, params);
    const bool yes = V_VT(&r) == VT_BOOL && V_BOOL(&r) == VARIANT_TRUE;
    if (V_VT(&r) != VT_BOOL) std::printf("     %s answered no Boolean (type %d)\n", Utf8(name, std::wcslen(name)).c_str(), V_VT(&r));
    VariantClear(&r);
    return yes;
  }
  // GetLastError: the code and its description.
  std::string LastError() {
    TCall p(1);
    VARIANT r = Call(L"ПолучитьОшибку", p);
    const long code = V_VT(&r) == VT_I4 ? V_I4(&r) : -1;
    VariantClear(&r);
    return std::to_string(code) + " " + Utf8(p.TextAt(0));
  }
  // Checks a Boolean method's value and the error that GetLastError then gives.
  void Expect(const wchar_t* name, TCall& params, bool value, const std::string& error, const std::string& what) {
    const bool yes = Yes(name, params);
    const std::string got = LastError();
    Check(yes == value && got == error, what + " -> " + (yes ? "true" : "false") + ", " + got);
  }

  ILanguageExtender* ext_;
};

// A host-neutral value as a VARIANT of the kind 1C sends; the caller clears it.
VARIANT ToHost(const TValue& value) {
  switch (value.kind) {
    case TValue::Kind::Int: return Int(value.i);
    case TValue::Kind::Double: return Real(value.d);
    case TValue::Kind::Bool: return Flag(value.b);
    case TValue::Kind::Text: {
      VARIANT v = Of(VT_BSTR);
      V_BSTR(&v) = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value.text.data()),
                                     static_cast<UINT>(value.text.size()));
      return v;
    }
    default: return Empty();
  }
}

// A VARIANT the object handed back, in host-neutral terms; kinds it never sends are refused.
TValue FromHost(const VARIANT& v) {
  switch (V_VT(&v)) {
    case VT_EMPTY: return TValue();
    case VT_I4: return TValue::Int(V_I4(&v));
    case VT_R8: return TValue::Double(V_R8(&v));
    case VT_BOOL: return TValue::Bool(V_BOOL(&v) != VARIANT_FALSE);
    case VT_BSTR: {
      const std::wstring w = V_BSTR(&v) ? std::wstring(V_BSTR(&v), SysStringLen(V_BSTR(&v))) : std::wstring();
      return TValue::Text(std::u16string(w.begin(), w.end()));
    }
    default: return TValue::Other();
  }
}

// The object as the shared table of answers sees it, through ILanguageExtender. S_FALSE is the
// refusal the Native API answers with false, -1 or no name.
class THostedCom : public IHostedObject {
 public:
  explicit THostedCom(ILanguageExtender* ext) : ext_(ext) {}
  std::u16string Extension() override {
    BSTR name = nullptr;
    const std::u16string text = ext_->RegisterExtensionAs(&name) == S_OK ? Text16(name) : u"";
    SysFreeString(name);
    return text;
  }
  long NProps() override {
    long n = -1;
    return ext_->GetNProps(&n) == S_OK ? n : -1;
  }
  long NMethods() override {
    long n = -1;
    return ext_->GetNMethods(&n) == S_OK ? n : -1;
  }
  long FindMethod(const std::u16string& name) override {
    const std::wstring w(name.begin(), name.end());
    TBstr b(w.c_str());
    long n = -2;
    return ext_->FindMethod(b.b, &n) == S_OK ? n : -1;
  }
  std::u16string MethodName(long number, long alias) override {
    BSTR name = nullptr;
    const std::u16string text = ext_->GetMethodName(number, alias, &name) == S_OK ? Text16(name) : u"";
    SysFreeString(name);
    return text;
  }
  long NParams(long number) override {
    long n = 0;
    return ext_->GetNParams(number, &n) == S_OK ? n : 0;
  }
  bool HasRetVal(long number) override {
    BOOL flag = FALSE;
    return ext_->HasRetVal(number, &flag) == S_OK && flag;
  }
  bool CallAsProc(long number, std::vector<TValue>& params) override {
    TCall call = Pack(params);
    const bool ok = ext_->CallAsProc(number, &call.sa) == S_OK;
    Unpack(call, params);
    return ok;
  }
  bool CallAsFunc(long number, std::vector<TValue>& params, TValue& result) override {
    TCall call = Pack(params);
    VARIANT r;
    VariantInit(&r);
    const bool ok = ext_->CallAsFunc(number, &r, &call.sa) == S_OK;
    result = FromHost(r);
    VariantClear(&r);
    Unpack(call, params);
    return ok;
  }

 private:
  static std::u16string Text16(BSTR b) {
    return b ? std::u16string(reinterpret_cast<const char16_t*>(b), SysStringLen(b)) : std::u16string();
  }
  static TCall Pack(const std::vector<TValue>& params) {
    TCall call(static_cast<long>(params.size()));
    for (std::size_t i = 0; i < params.size(); ++i) call.Set(static_cast<long>(i), ToHost(params[i]));
    return call;
  }
  static void Unpack(TCall& call, std::vector<TValue>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
      VARIANT v = call.Get(static_cast<long>(i));
      params[i] = FromHost(v);
      VariantClear(&v);
    }
  }

  ILanguageExtender* ext_;
};

// The table every host runs, then what only COM has: flags that go back as the host passed them,
// and no property page.
void Answers(IInitDone* obj, ILanguageExtender* ext) {
  THostedCom hosted(ext);
  CheckFiscalAnswers(hosted, [](bool ok, const std::string& what) {
    Check(ok, what);
    return ok;
  });
  // COM's refusal is S_FALSE exactly.
  TParams none(0);
  Check(ext->CallAsProc(9, &none.sa) == S_FALSE, "CallAsProc gives S_FALSE");
  VARIANT r;
  VariantInit(&r);
  Check(ext->CallAsFunc(14, &r, &none.sa) == S_FALSE, "CallAsFunc 14 gives S_FALSE");
  // A flag the object does not set comes back exactly as the host passed it, not as 1.
  BOOL flag = FALSE;
  for (const BOOL passed : {BOOL{0}, BOOL{1}, BOOL{7}, BOOL{-1}}) {
    const std::string as = " leaves the flag " + std::to_string(passed);
    flag = passed;
    Check(ext->IsPropWritable(0, &flag) == S_OK && flag == passed, "IsPropWritable" + as);
    flag = passed;
    Check(ext->IsPropReadable(0, &flag) == S_FALSE && flag == passed, "IsPropReadable" + as);
    flag = passed;
    Check(ext->HasRetVal(14, &flag) == S_FALSE && flag == passed, "HasRetVal 14" + as);
  }
  flag = 7;
  Check(ext->HasRetVal(13, &flag) == S_OK && flag == TRUE, "HasRetVal 13 -> 1 over 7");
  ISpecifyPropertyPages* pages = nullptr;
  Check(FAILED(obj->QueryInterface(IID_ISpecifyPropertyPagesStd, reinterpret_cast<void**>(&pages))),
        "no property page");
  if (pages) pages->Release();
}

// Elements of every kind a host may put into the list, and what the checks make of them.
void ListElements(TFiscalHost& host) {
  struct Case {
    const char* what;
    long element;
    VARIANT value;
    std::string error;
  };
  // Model 2 makes a valid list end with code 0 without touching the port.
  const std::string none = "0 (0) Нет ошибок";
  const std::string port = "305 (305) Параметр \"Порт\" не числовой";
  Case cases[] = {
      {"port VT_I2", 0, Short(1), none},
      {"port VT_R8", 0, Real(1.0), none},
      {"port VT_CY", 0, Currency(10000), none},
      {"port VT_EMPTY", 0, Empty(), port},
      {"port VT_NULL", 0, Of(VT_NULL), port},
      {"port VT_BSTR", 0, Text(L"1"), port},
      {"port VT_BOOL", 0, Flag(true), port},
      {"port VT_DATE", 0, Date(40000), port},
      {"port VT_ARRAY", 0, Array(), port},
      {"port VT_DISPATCH", 0, ListObject(), port},
      {"speed 4800", 1, Int(4800), "306 (306) Параметр \"Скорость\" не числовой или вне диапазона"},
      {"model VT_BSTR", 2, Text(L"3"), "328 (328) Параметр \"Модель\" не строковый"},
      {"time-out VT_BSTR", 4, Text(L"1000"), "309 (309) Параметр \"Таймаут\" не числовой"},
      {"user password VT_I4", 5, Int(1234), "310 (310) Параметр \"Пароль пользователя\" не строка из цифр"},
      {"administrator password 12a", 6, Text(L"12a"), "311 (311) Параметр \"Пароль администратора\" не строка из цифр"},
  };
  for (Case& c : cases) {
    THostList* list = ValidList();
    list->PutInt(2, 2);
    list->Put(c.element, c.value);
    TCall open(2);
    open.Object(0, list);
    host.Expect(L"Подключить", open, false, c.error, std::string("Open, ") + c.what);
    TCall test(2);
    test.Object(0, list);
    host.Expect(L"ТестУстройства", test, false, c.error, std::string("DeviceTest, ") + c.what);
    list->Release();
  }
  for (Case& c : cases) VariantClear(&c.value);
}

void FailingLists(TFiscalHost& host) {
  // The host's list raises from Get: a clear code, and the next call works.
  THostList* list = ValidList();
  list->failingGet = 5;
  TCall open(2);
  open.Object(0, list);
  host.Expect(L"Подключить", open, false, "313 (313) Ошибка подключения устройства", "Open, Get raises");
  TCall test(2);
  test.Object(0, list);
  host.Expect(L"ТестУстройства", test, false, "312 (312) Ошибка при тесте устройства", "DeviceTest, Get raises");
  Check(Utf8(test.TextAt(1)) == "(312) Ошибка при тесте устройства", "DeviceTest describes its failure");
  list->failingGet = -1;
  list->failingCount = true;
  TCall again(2);
  again.Object(0, list);
  host.Expect(L"Подключить", again, false, "313 (313) Ошибка подключения устройства", "Open, Count raises");
  list->Release();
  // No list at all.
  TCall text(2);
  text.Text(0, L"1;9600;3");
  host.Expect(L"Подключить", text, false, "313 (313) Ошибка подключения устройства", "Open with a text for the list");
  // A list of 6 elements.
  THostList* six = ValidList(6);
  TCall short6(2);
  short6.Object(0, six);
  host.Expect(L"Подключить", short6, false, "304 (304) Недостаточное количество параметров", "Open with 6 elements");
  six->Release();
}

// Checks a call's result, then names the error GetLastError gives after it.
void CheckCall(bool ok, TFiscalHost& host, const std::string& what) { Check(ok, what + " -> " + host.LastError()); }

struct TDevice {
  TFiscalHost& host;
  std::wstring id;

  TCall WithId(long count) {
    TCall c(count);
    c.Text(0, id);
    return c;
  }
  bool OpenCheck(bool fiscal, bool isReturn, long* number = nullptr, long* shift = nullptr) {
    TCall c = WithId(6);
    c.Set(1, Flag(fiscal)).Set(2, Flag(isReturn)).Set(3, Flag(false));
    const bool ok = host.Yes(L"ОткрытьЧек", c);
    if (number) *number = c.IntAt(4);
    if (shift) *shift = c.IntAt(5);
    return ok;
  }
  bool Line(const std::wstring& name, double quantity, double price, double amount, long section) {
    TCall c = WithId(7);
    c.Text(1, name).Set(2, Real(quantity)).Set(3, Real(price)).Set(4, Real(amount)).Set(5, Int(section)).Set(6, Real(0));
    return host.Yes(L"НапечататьФискСтроку", c);
  }
  bool Close(double cash, double card1 = 0, double card2 = 0) {
    TCall c = WithId(4);
    c.Set(1, Real(cash)).Set(2, Real(card1)).Set(3, Real(card2));
    return host.Yes(L"ЗакрытьЧек", c);
  }
  bool NonFiscal(const std::wstring& text) {
    TCall c = WithId(2);
    c.Text(1, text);
    return host.Yes(L"НапечататьНефискСтроку", c);
  }
  bool Simple(const wchar_t* name) {
    TCall c = WithId(2);
    return host.Yes(name, c);
  }
  void Egais(const std::wstring& link) {
    Check(NonFiscal(L"ШТРИХКОД:" + link), "ЕГАИС link line");
    Check(NonFiscal(L"КПП: 123456789"), "КПП line");
    Check(NonFiscal(L"00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF"), "first signature line");
    Check(NonFiscal(L"FFEEDDCCBBAA99887766554433221100FFEEDDCCBBAA99887766554433221100"), "second signature line");
  }
};

void Sequence(TFiscalHost& host, const std::vector<std::wstring>& links) {
  THostList* list = ValidList();
  TCall open(2);
  open.Object(0, list);
  CheckCall(host.Yes(L"Подключить", open), host, "Open");
  TDevice d{host, open.TextAt(1)};
  Check(d.id.size() == 38 && d.id.front() == L'{', "device identifier " + Utf8(d.id));
  VARIANT status = list->At(7), serial = list->At(8);
  Check(V_VT(&status) == VT_BSTR && BstrIs(V_BSTR(&status), L"НЕ УКАЗАН") && V_VT(&serial) == VT_BSTR &&
            BstrIs(V_BSTR(&serial), L"12345678"),
        "the list receives \"НЕ УКАЗАН\" and the serial number");
  VariantClear(&status);
  VariantClear(&serial);

  TCall test(2);
  test.Object(0, list);
  Check(host.Yes(L"ТестУстройства", test), "DeviceTest");
  Check(Utf8(test.TextAt(1)) == "ККМ ЗТВ-100К (НМ 12345678). Номер смены 1.", "DeviceTest: " + Utf8(test.TextAt(1)));
  list->Release();

  // A sale of three lines, one with a discount of the host's, in cash.
  long number = 0, shift = 0;
  const bool opened = d.OpenCheck(true, false, &number, &shift);
  Check(opened && number == 2 && shift == 1, "OpenCheck: receipt " + std::to_string(number) + ", shift " + std::to_string(shift));
  Check(d.Line(L"Молоко", 2, 45.90, 91.80, 1), "line Молоко 2 x 45.90");
  Check(d.Line(L"Хлеб", 1, 19.99, 19.99, 2), "line Хлеб 1 x 19.99");
  Check(d.Line(L"Сыр", 0.5, 400, 180, 3), "line Сыр 0.5 x 400.00 for 180.00");
  CheckCall(d.Close(300), host, "CloseCheck in cash");
  // By card, then both.
  Check(d.OpenCheck(true, false) && d.Line(L"Кефир", 1, 50, 50, 1) && d.Close(0, 50), "receipt by card");
  CheckCall(d.OpenCheck(true, false) && d.Line(L"Масло", 1, 150, 150, 2) && d.Close(100, 80), host,
            "receipt paid 100 in cash and 80 by card");
  // A return: never to a card, in cash it prints.
  Check(d.OpenCheck(true, true) && d.Line(L"Молоко", 1, 45.90, 45.90, 1), "return receipt opened");
  TCall refund = d.WithId(4);
  refund.Set(1, Real(0)).Set(2, Real(45.90)).Set(3, Real(0));
  host.Expect(L"ЗакрытьЧек", refund, false, "319 (319) Для данной кассы не возможен безналичный возврат",
              "return to a card");
  CheckCall(d.Close(45.90), host, "return in cash");
  // A non-fiscal receipt only ends the print-out; a cancelled one prints nothing.
  Check(d.OpenCheck(false, false) && d.Close(0), "non-fiscal receipt");
  Check(d.OpenCheck(true, false) && d.Line(L"Соль", 1, 12, 12, 1) && d.Simple(L"ОтменитьЧек"), "cancelled receipt");

  // The ЕГАИС print-out, its lines after the close and before it.
  if (links.size() > 0) {
    Check(d.OpenCheck(true, false) && d.Line(L"Водка", 1, 450, 450, 1) && d.Close(500), "receipt before its ЕГАИС lines");
    d.Egais(links[0]);
    Check(host.LastError() == "0 (0) Нет ошибок", "ЕГАИС print-out after the close");
  }
  if (links.size() > 1) {
    Check(d.OpenCheck(true, false) && d.Line(L"Вино", 1, 700, 700, 1), "receipt after its ЕГАИС lines, opened");
    d.Egais(links[1]);
    CheckCall(d.Close(1000), host, "ЕГАИС print-out right after the receipt");
  }
  // A link too long for any QR code: the receipt prints, the print-out fails whole; a good link
  // and a second close print only the print-out.
  if (links.size() > 2) {
    Check(d.OpenCheck(true, false) && d.Line(L"Коньяк", 1, 900, 900, 1), "receipt with a long link, opened");
    d.Egais(std::wstring(10000, L'x'));
    TCall close = d.WithId(4);
    close.Set(1, Real(900)).Set(2, Real(0)).Set(3, Real(0));
    const bool closed = host.Yes(L"ЗакрытьЧек", close);
    const std::string error = host.LastError();
    Check(!closed && error.rfind("99 (99) ", 0) == 0, "a 10000-character link -> " + error);
    d.Egais(links[2]);
    CheckCall(d.Close(900), host, "the second close prints the print-out only");
  }

  Check(d.Simple(L"НапечататьОтчетБезГашения") && d.Simple(L"НапечататьОтчетСГашением"), "reports answer true");
  TCall box = d.WithId(1);
  host.Expect(L"ОткрытьДенежныйЯщик", box, false, "327 (327) Операция не поддерживается устройством", "OpenMoneyBox");
  Check(d.Simple(L"Отключить"), "Close");
  TCall gone = d.WithId(6);
  gone.Set(1, Flag(true)).Set(2, Flag(false)).Set(3, Flag(false));
  host.Expect(L"ОткрытьЧек", gone, false, "314 (314) Неверный идентификатор устройства", "OpenCheck after Close");
}

}  // namespace

int RunFiscal(const std::vector<std::string>& links) {
  THostConnection connection;
  IInitDone* obj = Create(identity::Fiscal);
  if (!obj) {
    std::printf("%s cannot be created: is pelarcom.dll registered?\n", identity::Fiscal.ProgId);
    return 2;
  }
  Check(obj->Init(static_cast<IDispatch*>(&connection)) == S_OK, "Init");
  ILanguageExtender* ext = nullptr;
  obj->QueryInterface(IID_ILanguageExtender, reinterpret_cast<void**>(&ext));
  Check(ext != nullptr, "ILanguageExtender");
  if (ext) {
    TFiscalHost host(ext);
    Answers(obj, ext);
    ListElements(host);
    FailingLists(host);
    std::vector<std::wstring> wide;
    for (const std::string& l : links) {
      const std::u16string u = cp::Utf8ToUtf16(l);
      wide.emplace_back(u.begin(), u.end());
    }
    Sequence(host, wide);
    ext->Release();
  }
  Check(obj->Done() == S_OK, "Done");
  // Done lets go of the error log and the event sink; the window support goes with the object.
  Check(connection.References() == 2, "Done released two host references");
  obj->Release();
  Check(connection.References() == 1, "every host reference released with the object");
  return Summary();
}
