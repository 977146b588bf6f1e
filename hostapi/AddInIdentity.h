#pragma once
// Who the library's classes are to the host: class identifiers, ProgIDs, extension names and
// descriptions, written once. The add-in objects, the COM server, its version resource and the
// host simulator all take them from here, so registration and creation cannot disagree.
#include <cstdint>
#include <string>

// A class identifier in the layout COM uses (Data1-Data2-Data3-Data4[8]).
struct TClassId {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case, as the registry keys are named.
std::string ClassIdText(const TClassId& id);

struct TClassIdentity {
  TClassId ClassId;
  const char* ProgId;         // "" for a class created only by its identifier
  const char* Description;    // default value of the class and ProgID keys
  const char16_t* Extension;  // what RegisterExtensionAs answers; u"" when not an add-in
};

namespace identity {

// The server name every ProgID begins with.
constexpr const char* ServerName = "AddIn";

// The receipt-online object.
constexpr TClassIdentity Pelarcom{
    {0x4E1E6FCB, 0x96A5, 0x4CBB, {0xAD, 0xE2, 0x9B, 0x88, 0xEA, 0xD8, 0x30, 0x01}},
    "AddIn.Pelarcom", "Pelarcom", u"PelarcomExtension"};

// The fiscal-register object.
constexpr TClassIdentity Fiscal{
    {0x0975617A, 0x74E7, 0x456C, {0x9A, 0x56, 0x7D, 0xCA, 0xCD, 0x86, 0x15, 0x0A}},
    "AddIn.DIDIZ1I1Z", "ZTV", u"DIDIZ1I1Z"};

// The property page of the receipt-online object's settings.
constexpr TClassIdentity PropPage{
    {0xBD484133, 0xB2F2, 0x443E, {0x86, 0xFB, 0x54, 0xC3, 0xAF, 0x0B, 0xA4, 0x16}},
    "", "Pelarcom settings page", u""};

// The two add-in objects, in the order the library offers them to a host.
constexpr const TClassIdentity* AddIns[] = {&Pelarcom, &Fiscal};

// The name of the Native API component in its bundle (MANIFEST.XML); 1C's scripts attach it under
// this name and create the objects as "AddIn." + component name + "." + extension name.
constexpr const char* NativeComponent = "Pelarcom";

}  // namespace identity

// The class's name as a host creates it: the ProgID without the server name and its point
// ("Pelarcom", "DIDIZ1I1Z"); "" for a class without a ProgID.
std::u16string ClassName(const TClassIdentity& id);
// The class names of the add-in objects, separated by "|", as 1C's Native API lists them.
std::u16string AddInClassNames();
