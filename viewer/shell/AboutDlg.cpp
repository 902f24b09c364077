// The About box exchanges no data; OK and the close box end it.
#include "AboutDlg.h"

#include "viewer/resources/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
