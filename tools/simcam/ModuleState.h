// What the filter DLL knows about itself: its instance, and how many of its objects and
// locks are alive (whether it may be unloaded).
#pragma once

#include <windows.h>

HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

void ModuleObjectCreated();
void ModuleObjectDestroyed();
void ModuleLock(bool lock);
// Objects plus locks.
LONG ModuleUseCount();
