// Resource ids of the tray window tests' own pictures.
#pragma once

#define IDB_TEST_LEFT_HALF_BLACK 900
