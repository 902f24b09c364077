// What the Windows tests of the tray side share: paths of the built programs, COM, the
// shared registry key, the simulated camera installed for one test, its windows. (The
// general paths, files and programs run are in support/WindowsFiles.h, included here.)
#pragma once

#include "framework/Handles.h"
#include "support/WindowsFiles.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

std::string SimCamDllPath();
std::string SimCamExePath();
std::string QltmonExePath();
// A file in the test program's temporary directory.
std::string WindowsTempPath(const std::string& name);

// The shared key of the tray program and the driver, in the view where the driver keeps it:
// the 64-bit one on 64-bit Windows, as the tray program reads it.
REGSAM StatusKeyView();
void DeleteStatusKey();
void WriteStatusDword(const char* name, uint32_t value);
void WriteStatusBytes(const char* name, DWORD type, const void* data, DWORD size);
bool ReadStatusDword(const char* name, uint32_t& value);
// Type and raw bytes of a value; false when it is missing.
bool ReadStatusRaw(const char* name, DWORD& type, std::string& bytes);
// The user's own QuickLaunch, kept at the same path under HKEY_CURRENT_USER. DeleteStatusKey
// removes it too, so that every test starts from a user without a choice.
void DeleteUserSettings();
void WriteUserQuickLaunchBytes(DWORD type, const void* data, DWORD size);
bool ReadUserQuickLaunchRaw(DWORD& type, std::string& bytes);
// The same for HKLM\path\name, in the view given (0: this process's own).
bool ReadRegistryValue(const char* path, const char* name, DWORD& type, std::string& bytes,
                       REGSAM view = 0);
// Whether HKLM\path is there in the view given.
bool RegistryKeyExists(const char* path, REGSAM view = 0);

// Runs simcam's commands in this process.
int SimCam(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr);
std::vector<std::string> SimCamLogLines();
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                           const std::string& start);
size_t CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& start);

// Where the tray program reads its menu's texts, and the English file copied there.
std::string LanguageFilePath();
bool InstallEnglishLanguageFile();

// The display name under which the enumerator lists a class registered by the filter mapper.
std::string VideoInputDisplayName(REFCLSID clsid);

// The snapshot file the driver writes.
std::string SnapshotPath();

// The simulated camera's filter DLL in this process: S_OK when none of its objects is alive,
// S_FALSE while one is, E_FAIL when the DLL is not loaded.
HRESULT SimCamFilterCanUnloadNow();

// Runs showModal, which opens the simulated camera's property frame modally on this thread,
// while another thread waits for the camera's page, reads the text it shows and closes the
// frame. False when no page appeared within 20 s.
bool ReadCameraPageWhileShown(const std::function<void()>& showModal, std::string& pageText,
                              std::string* frameCaption = nullptr);

// Waits for a top-level window with this title; null after the timeout.
HWND WaitForWindowTitled(const char* title, DWORD timeoutMs);
