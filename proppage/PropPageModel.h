#pragma once
// The settings page of the receipt-online object without its window: what the page shows, what
// it reads from and writes to the settings file, when its controls may be used, and the test of
// the connection to the register. The window (com/PropPage*.cpp on Windows) shows this state and
// hands the user's actions to it; native tests drive it through a fake view.
//
//   TPropPageModel page(ctx, view);
//   page.Fill();                // from Pelarcom.ini
//   page.Enabled = false; page.PortIndex = 2; page.Folder = ...;
//   page.Write();               // all three keys, or none and the user told why
#include "platform/MessageBox.h"

#include <string>

struct TDriverContext;
class TIniFile;

// What the page's logic needs from its window.
class IPropPageView {
 public:
  // The connection label changed while the page is busy (the test blocks): paint it now.
  virtual void RepaintConnectLabel() = 0;
  // A modal message box (texts in Windows-1251); returns when the user has closed it.
  virtual void ShowMessage(const std::string& text, const std::string& caption, TMessageIcon icon) = 0;
  // The platform's folder selection, starting at `start`; false when the user cancels.
  virtual bool BrowseForFolder(const std::string& start, std::string& chosen) = 0;

 protected:
  ~IPropPageView() = default;
};

// How the connection label is painted: invisible (background colour), green or red.
enum class TLabelColour { Background, Green, Red };

// The page's fixed texts, in Windows-1251.
struct TPropPageTexts {
  std::string Caption;         // the page's caption in the host's dialog
  std::string Title;           // StaticText1
  std::string Badge;           // Panel2, under the picture
  std::string PortLabel;       // Label1
  std::string ConnectButton;   // ConnectButton
  std::string FolderLabel;     // Label2
  std::string EnabledBox;      // EnabledCheckBox
  std::string VersionPrefix;   // AppPath, before the version text
  std::string Connected;       // the test found a register it serves
  std::string NotConnected;    // the test found none
  std::string InfoCaption;     // the box that tells why the test found none
  std::string ErrorCaption;    // the box that tells why the settings were not saved
};
const TPropPageTexts& PageTexts();

class TPropPageModel {
 public:
  // The ports of the list, "COM1" to "COM99".
  static constexpr int kPortCount = 99;
  static std::string PortName(int index);
  // The index of the item equal to `name` (as the list compares, without regard to case), or -1.
  static int PortIndexOf(const std::string& name);

  TPropPageModel(TDriverContext& ctx, IPropPageView& view) : ctx_(ctx), view_(view) {}

  // ---- What the controls hold (texts in Windows-1251) ----
  bool Enabled = false;         // EnabledCheckBox: the component is switched on
  int PortIndex = 0;            // PortCombo: 0 is COM1; -1 no item selected
  std::string Folder;           // DirEdit: the folder of the receipt tables, as typed
  // The enabling rule's outcome for PortCombo, DirEdit, FolderButton and ConnectButton.
  bool SettingsEditable = true;
  std::string ConnectText;      // ConnectLabel
  TLabelColour ConnectColour = TLabelColour::Background;
  // The user changed something since the page was filled or written.
  bool Modified = false;

  // AppPath: "Версия компоненты " and the component's version text.
  std::string AppPathText() const;

  // Fills the controls from the settings file and applies the enabling rule. Absent or unreadable
  // keys give the defaults: switched off, COM1, the data folder.
  void Fill();
  // Writes IsEnabled, PortNumber and PathToDBF and applies the enabling rule. A folder holding a
  // line break (it would become other keys of the file) or a file that cannot be written: the
  // user is told why, nothing is written or what was written is reported, and the result is false.
  bool Write();
  // FolderButton: the folder dialog starts at DirEdit's folder; a chosen folder goes into DirEdit
  // with a final separator and marks the page changed (true). Cancelled: nothing changes (false).
  bool FolderButtonClick();
  // ConnectButton: opens the selected port with a driver object of the page's own, identifies the
  // register and shows the outcome in ConnectLabel (and in a message box when the open fails).
  // The library's port is closed afterwards, also when it was held by an add-in object before.
  void ConnectButtonClick();

 private:
  // The settings file object; made here when no add-in object has prepared it yet. Null when the
  // data folder cannot be found (the reason in `why`).
  TIniFile* Settings(std::string& why);
  void ApplyEnablingRule() { SettingsEditable = !Enabled; }
  void SetConnectLabel(const std::string& text, TLabelColour colour);

  TDriverContext& ctx_;
  IPropPageView& view_;
};
