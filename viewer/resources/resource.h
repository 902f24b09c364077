// Resource and command ids of the viewer, shared by the resource script and the code.
#pragma once

#include "framework/FrameworkIds.h"

#define IDD_ABOUTBOX 100
#define IDR_MAINFRAME 128
#define IDR_PHOVUTYPE 129

// Why a picture file could not be opened.
#define IDS_PICTURE_UNKNOWN_FORMAT 200
#define IDS_PICTURE_DAMAGED 201
#define IDS_PICTURE_TOO_LARGE 202

#define ID_ZOOM_IN 32772
#define ID_ZOOM_OUT 32773
#define ID_VIEW_ACTUAL 32774
#define ID_ROTATE_90 32776
#define ID_ROTATE_180 32778
#define ID_ROTATE_270 32779
#define ID_IMAGE_SAVE_AS 32780
#define ID_IMAGE_SEND_MAIL 32781
#define ID_IMAGE_MIRROR 32786
#define ID_IMAGE_FLIP 32787
#define ID_ROTATE_CANCEL 32788
// The view's own menu (a right click on the picture): the picture onto the clipboard.
#define ID_PICTURE_COPY 32790

#define IDC_ABOUT_TEXT 1000

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
