/*
 * Holds the logic of the receipt-online settings page, apart from its window. Fill reads the
 * enabled flag, port and table folder from the shared settings file into public fields. The view
 * edits those fields, and Write stores them back, both through the file object that Settings takes
 * from, or prepares in, the shared driver context. After Fill and after Write, ApplyEnablingRule
 * derives which controls are editable. ConnectButtonClick opens the selected port with its own
 * driver object and reports the result through the view and the label fields.
 */
#include "PropPageModel.h"

#include "context/DataFolder.h"
#include "context/Trace.h"
#include "driver/DeviceErrors.h"
#include "driver/DriverContext.h"
#include "driver/Identification.h"
#include "driver/ZTV100KClass.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <exception>

namespace {

// The explicit length of 3 keeps the NUL in the set; a plain literal would end the search set at
// the NUL. CR, LF and NUL all count.
bool HasLineBreak(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// Upper-cases ASCII a–z only, so 'c' (99) becomes 'C' (67); every other byte, Cyrillic included,
// is left as it is.
char FoldLatin(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Closes the library's port when the connection test ends, however it ends.
struct TCloseOnExit {
  TZTV100K& driver;
  ~TCloseOnExit() { driver.CloseDevice(); }
};

}  // namespace

// Built once, on first use, and shared by every page; the entries fill the fields in declaration
// order, so the last, unconverted one is ErrorCaption.
const TPropPageTexts& PageTexts() {
  static const TPropPageTexts texts{
      A("Чековый online для ККМ ЗТВ-100(М)К"),
      A("Страница свойств компоненты"),
      A("ЗТВ-100"),
      A("COM-порт:"),
      A("Проверить связь"),
      A("Путь к базам данных для чека:"),
      A("Компонента включена"),
      A("Версия компоненты "),
      A("Связь установлена"),
      A("Связь не установлена"),
      A("Информация"),
      "pelarcom.dll",
  };
  return texts;
}

// Has no range check: 0 gives "COM1" and 98 gives "COM99".
std::string TPropPageModel::PortName(int index) { return "COM" + std::to_string(index + 1); }

// A linear search that compares lengths first and then case-folded bytes. "com12" gives 11;
// "COM01" and "COM1 " differ in length from every item and give -1.
int TPropPageModel::PortIndexOf(const std::string& name) {
  for (int i = 0; i < kPortCount; ++i) {
    const std::string item = PortName(i);
    if (item.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < item.size() && same; ++k) same = FoldLatin(item[k]) == FoldLatin(name[k]);
    if (same) return i;
  }
  return -1;
}

std::string TPropPageModel::AppPathText() const { return PageTexts().VersionPrefix + ctx_.VersionText; }

// Returns the context's file object if one exists; otherwise runs the same preparation that Init
// runs, which leaves the object in ctx_.Settings.
TIniFile* TPropPageModel::Settings(std::string& why) {
  if (ctx_.Settings) return ctx_.Settings.get();
  // A page shown before any add-in object was initialised works on the same file the object
  // would use: the preparation is the one Init runs.
  try {
    std::string dataFolder;
    PrepareDataFolder(ctx_, nullptr, dataFolder);
  } catch (const std::exception& e) {
    // The exception text becomes the reason that Write shows the user; Fill ignores it and falls
    // back to the defaults.
    why = e.what();
    return nullptr;
  }
  return ctx_.Settings.get();
}

void TPropPageModel::Fill() {
  std::string why;
  const TIniFile* ini = Settings(why);
  const std::string& s = settings::Section();
  // Any non-zero value enables. "5" enables, while a missing key or text such as "abc" reads as
  // the default 0.
  Enabled = ini && ini->ReadInteger(s, settings::IsEnabled, 0) != 0;
  // A missing key falls back to "COM1", index 0. A key that is present but empty or unknown gives
  // -1, no selection.
  PortIndex = PortIndexOf(ini ? ini->ReadString(s, settings::PortNumber, "COM1") : "COM1");
  // A key that is present but empty stays empty; only a missing key or file gives the data folder.
  Folder = ini ? ini->ReadString(s, settings::PathToDBF, ctx_.DataFolder) : ctx_.DataFolder;
  Modified = false;
  ApplyEnablingRule();
}

bool TPropPageModel::Write() {
  const TPropPageTexts& t = PageTexts();
  // Checked before the file is touched, so a refused folder leaves the file unchanged and Modified
  // set.
  if (HasLineBreak(Folder)) {
    view_.ShowMessage(A("Путь к базам данных для чека не может содержать перевод строки.\r\nНастройки не сохранены."),
                      t.ErrorCaption, TMessageIcon::Error);
    return false;
  }
  std::string why;
  TIniFile* ini = Settings(why);
  if (!ini) {
    view_.ShowMessage(A("Не найдена папка настроек компоненты: ") + why + A("\r\nНастройки не сохранены."),
                      t.ErrorCaption, TMessageIcon::Error);
    return false;
  }
  const std::string& s = settings::Section();
  // The && chain stops at the first failed write, so the keys before it may already be stored.
  const bool written = ini->WriteInteger(s, settings::IsEnabled, Enabled ? 1 : 0) &&
                       ini->WriteString(s, settings::PortNumber, PortIndex < 0 ? std::string() : PortName(PortIndex)) &&
                       ini->WriteString(s, settings::PathToDBF, Folder);
  // Applied even when a write fails, so SettingsEditable always follows Enabled after a save
  // attempt.
  ApplyEnablingRule();
  if (!written) {
    WriteTrace(ctx_, A("Не удалось записать настройки в файл ") + ini->FileName());
    view_.ShowMessage(A("Не удалось записать настройки в файл ") + ini->FileName(), t.ErrorCaption,
                      TMessageIcon::Error);
    return false;
  }
  Modified = false;
  return true;
}

bool TPropPageModel::FolderButtonClick() {
  std::string start = Folder;
  // Drops one final separator, so the dialog starts at the folder itself: "/srv/tables/" becomes
  // "/srv/tables".
  if (!start.empty() && fs::IsPathDelim(start.back())) start.pop_back();
  std::string chosen;
  // A cancelled dialog or an empty answer leaves Folder and Modified unchanged.
  if (!view_.BrowseForFolder(start, chosen) || chosen.empty()) return false;
  if (!fs::IsPathDelim(chosen.back())) chosen += fs::PathDelim;
  Folder = chosen;
  Modified = true;
  return true;
}

void TPropPageModel::SetConnectLabel(const std::string& text, TLabelColour colour) {
  ConnectText = text;
  ConnectColour = colour;
}

void TPropPageModel::ConnectButtonClick() {
  const TPropPageTexts& t = PageTexts();
  TZTV100K driver(ctx_);
  // The label is blanked and painted at once, because the test below blocks until the register
  // answers or the open fails.
  SetConnectLabel(std::string(), TLabelColour::Background);
  view_.RepaintConnectLabel();
  // The port is one for the whole library: a port an add-in object holds is closed here too.
  TCloseOnExit closeOnExit{driver};
  // The port is shared across the library, so a port opened by an add-in object is released before
  // it is reopened here.
  driver.CloseDevice();
  // ComNumber counts from 1; PortIndex -1 gives 0.
  driver.ComNumber = PortIndex + 1;
  if (driver.OpenDevice()) {
    if (IsReceiptOnlineModel(driver.ModelCode))
      SetConnectLabel(t.Connected, TLabelColour::Green);
    else
      SetConnectLabel(ErrorMessage(err::UnsupportedFirmware), TLabelColour::Red);
    return;
  }
  // The box comes before the label is set, so the label is still blank while the box is open.
  view_.ShowMessage(ErrorText(ctx_), t.InfoCaption, TMessageIcon::Information);
  SetConnectLabel(t.NotConnected, TLabelColour::Red);
}
