// Resource ids of Dormak.exe, shared by the resource script and the code.
#pragma once

#define IDR_MAINFRAME 128

#define IDD_DORMAK_DIALOG 102
#define IDD_QUICKLAUNCH 130
#define IDC_EDIT_PROGRAM 1000
#define IDC_OPEN 1001

#define IDR_TRAYMENU_PRESENT 130
#define IDR_TRAYMENU_ABSENT 131

#define IDI_CAMERA_ABSENT 132
#define IDI_CAMERA_PRESENT 133

#define IDB_POPUP_MASK 132
#define IDB_COUNT_1 133
#define IDB_COUNT_2 134
#define IDB_COUNT_3 135
#define IDB_COUNT_4 136
#define IDB_COUNT_5 137

#define ID_TRAY_TITLE 32783
#define ID_QUICKLAUNCH 32785
#define ID_VIDEO_CAPTURE_FILTER 32786
#define ID_MENU_EXIT 32798

// The picture controls of a camera without property pages: rows are added at run time.
#define IDD_PICTURE_CONTROLS 140
#define IDC_PICTURE_FIRST_ROW 1100
