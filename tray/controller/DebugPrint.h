// The tray program's diagnostic output: texts sent to the debug monitor's window.
#pragma once

#include "tray/controller/DebugPrintText.h"

// Title of the debug monitor's top-level window.
constexpr char DEBUG_MONITOR_TITLE[] = "QLTMsgBox";

// Formats and sends the text when its level is enabled; a disabled text costs one comparison.
void DebugPrint(int level, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

// 0 when the monitor took the text, -1 when there is no monitor window (or it did not answer).
int SendDebugText(int level, const char* text);
