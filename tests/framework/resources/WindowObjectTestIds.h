// The window object tests' own dialog.
#pragma once

#define IDD_OBJECT_TEST_DIALOG 100
#define IDC_OBJECT_TEST_EDIT 1001
