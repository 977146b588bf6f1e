#pragma once
// Window classes and control identifiers of lineaddr.exe. The tool bar buttons send WM_COMMAND
// with their identifier to the main window, as a click does.
#define LINEADDR_MAIN_CLASS L"TMainForm"
#define LINEADDR_PORT_CLASS L"TInit_Com"

// Main window
#define IDC_TOOLBAR 100
#define IDC_TBCONNECT 101
#define IDC_TBREAD 102
#define IDC_TBWRITE 103
#define IDC_TBEXIT 104
#define IDC_NETNUM_LABEL 110
#define IDC_NETNUM_EDIT 111
#define IDC_NETNUM_SPIN 112
#define IDC_STATUS 113
#define IDC_PORTBAND 114

// Port dialog
#define IDC_COM_LABEL 201
#define IDC_COM_EDIT 202
#define IDC_COM_SPIN 203
#define IDC_BUTTON3 204
