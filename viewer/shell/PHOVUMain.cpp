// The viewer's one application object.
#include "PHOVUApp.h"

CPHOVUApp theApp;
