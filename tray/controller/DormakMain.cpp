// The tray program's one application object.
#include "DormakApp.h"

CDormakApp theApp;
