// Command, window and string ids that the framework gives a meaning to, and its style bits.
// Plain macros, since resource scripts include this file too.
#pragma once

// Strings.
#define AFX_IDS_APP_TITLE 57344   // 0xE000, the application's name
#define AFX_IDS_IDLEMESSAGE 57345 // 0xE001
#define AFX_IDS_UNTITLED 57346    // default document name
#define AFX_IDP_FAILED_TO_OPEN_DOC 57347
#define AFX_IDP_FAILED_MAPI_LOAD 57348 // no mail system to send with
#define AFX_IDP_FAILED_MAPI_SEND 57349 // the mail could not be sent

// Commands.
#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_FILE_CLOSE 57602
#define ID_FILE_SAVE 57603
#define ID_FILE_SAVE_AS 57604
#define ID_FILE_PAGE_SETUP 57605
#define ID_FILE_PRINT_SETUP 57606
#define ID_FILE_PRINT 57607
#define ID_FILE_PRINT_DIRECT 57608
#define ID_FILE_PRINT_PREVIEW 57609
#define ID_FILE_SEND_MAIL 57612
#define ID_EDIT_CLEAR 57632
#define ID_EDIT_CLEAR_ALL 57633
#define ID_EDIT_COPY 57634
#define ID_EDIT_CUT 57635
#define ID_EDIT_FIND 57636
#define ID_EDIT_PASTE 57637
#define ID_EDIT_REPEAT 57640
#define ID_EDIT_REPLACE 57641
#define ID_EDIT_SELECT_ALL 57642
#define ID_EDIT_UNDO 57643
#define ID_EDIT_REDO 57644
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665
#define ID_NEXT_PANE 57680
#define ID_PREV_PANE 57681
#define ID_VIEW_TOOLBAR 59392
#define ID_VIEW_STATUS_BAR 59393

// Indicator and window-sizing prompts (shown only by a status bar).
#define ID_INDICATOR_EXT 59136
#define ID_INDICATOR_CAPS 59137
#define ID_INDICATOR_NUM 59138
#define ID_INDICATOR_SCRL 59139
#define ID_INDICATOR_OVR 59140
#define ID_INDICATOR_REC 59141
#define AFX_IDS_SCSIZE 61184
#define AFX_IDS_SCMOVE 61185
#define AFX_IDS_SCMINIMIZE 61186
#define AFX_IDS_SCMAXIMIZE 61187
#define AFX_IDS_SCNEXTWINDOW 61188
#define AFX_IDS_SCPREVWINDOW 61189
#define AFX_IDS_SCCLOSE 61190
#define AFX_IDS_SCRESTORE 61202
#define AFX_IDS_SCTASKLIST 61203
#define AFX_IDS_PREVIEW_CLOSE 61445

// Child window ids of a frame.
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_PANE_FIRST 0xE900

// The toolbar resource type.
#define RT_TOOLBAR_RESOURCE 241

#ifndef RC_INVOKED

// Frame styles beyond the window's own: the document's title goes into the caption.
constexpr unsigned long FWS_ADDTOTITLE = 0x00008000ul;

// Control-bar styles: where a bar sits, which sides it may dock on and how it looks.
constexpr unsigned long CBRS_ALIGN_LEFT = 0x1000ul;
constexpr unsigned long CBRS_ALIGN_TOP = 0x2000ul;
constexpr unsigned long CBRS_ALIGN_RIGHT = 0x4000ul;
constexpr unsigned long CBRS_ALIGN_BOTTOM = 0x8000ul;
constexpr unsigned long CBRS_ALIGN_ANY = 0xF000ul;
constexpr unsigned long CBRS_TOP = CBRS_ALIGN_TOP;
constexpr unsigned long CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
constexpr unsigned long CBRS_LEFT = CBRS_ALIGN_LEFT;
constexpr unsigned long CBRS_RIGHT = CBRS_ALIGN_RIGHT;
constexpr unsigned long CBRS_TOOLTIPS = 0x0010ul;
constexpr unsigned long CBRS_FLYBY = 0x0020ul;
constexpr unsigned long CBRS_GRIPPER = 0x0040ul;
constexpr unsigned long CBRS_SIZE_DYNAMIC = 0x0080ul;
constexpr unsigned long CBRS_FLOATING = 0x0100ul;

#endif
