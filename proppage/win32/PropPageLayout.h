#pragma once
// The settings page's window: its size, and every control with its identifier and its place in
// pixels of the page's client area. The page lays itself out from this table; the viewer drives
// the controls by these identifiers and checks their places against it.

// The page's client area.
constexpr int kPageWidth = 399;
constexpr int kPageHeight = 283;

// Control identifiers.
enum TPropPageControl : int {
  idStaticText1 = 1001,
  idPanel1,
  idImage3,
  idPanel2,
  idBevel1,
  idLabel1,
  idPortCombo,
  idConnectLabel,
  idConnectButton,
  idLabel2,
  idDirEdit,
  idFolderButton,
  idEnabledCheckBox,
  idAppPath,
};

// A control's place. A control that `grows` is at least `width` wide and as wide as its text
// needs (a label that sizes itself); its height stays. Every other control, the check box
// included, has exactly its place.
struct TControlPlace {
  int id;
  int left, top, width, height;
  bool grows;
};

// Image3 and Panel2 sit inside Panel1 (at 8, 8 and 8, 128 of it); here in page coordinates.
constexpr TControlPlace kPropPageLayout[] = {
    {idStaticText1, 4, 16, 389, 20, false},
    {idPanel1, 4, 48, 145, 153, false},
    {idImage3, 4 + 8, 48 + 8, 129, 113, false},
    {idPanel2, 4 + 8, 48 + 128, 129, 17, false},
    {idBevel1, 152, 48, 241, 153, false},
    {idLabel1, 168, 56, 0, 13, true},
    {idPortCombo, 168, 72, 208, 21, false},
    {idConnectLabel, 168, 103, 45, 15, true},
    {idConnectButton, 168, 120, 209, 21, false},
    {idLabel2, 168, 151, 0, 13, true},
    {idDirEdit, 168, 168, 185, 21, false},
    {idFolderButton, 353, 168, 23, 22, false},
    {idEnabledCheckBox, 6, 200, 145, 25, false},
    {idAppPath, 8, 248, 385, 13, false},
};

// The place of control `id` (of StaticText1 for an identifier not in the table).
constexpr const TControlPlace& PlaceOf(int id) {
  for (const TControlPlace& p : kPropPageLayout)
    if (p.id == id) return p;
  return kPropPageLayout[0];
}

// The dialog template of the page in the library's resources.
constexpr int kPropPageDialog = 200;
