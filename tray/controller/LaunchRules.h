// How the tray program starts its programs: the command-line quoting the C run time undoes,
// and where the viewer is taken from.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The viewer's file name; the tray program starts it on every snapshot.
constexpr char VIEWER_PROGRAM_NAME[] = "PHOVU.EXE";

// The C run time's _spawn functions join their arguments with spaces and quote nothing, so
// each argument goes in already quoted: the started program's run time then splits its
// command line back into exactly these arguments, spaces and empty texts included.
std::string QuoteSpawnArgument(const std::string& argument);

// The program a stored quick-launch path names: blanks around the text, and one pair of
// quotation marks around the whole of it (what Explorer's "Copy as path" gives and what users
// paste), are not part of the path. Empty when nothing is left.
std::string QuickLaunchProgramPath(const std::string& stored);

// The C run time's splitting of a command line into arguments (backslashes count only before
// a quotation mark; "" inside quotes is a literal quotation mark).
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

using FileExistsTest = std::function<bool(const std::string& path)>;

// The viewer beside the tray program's own file when it is there; otherwise the first
// absolute directory of the search path that holds it. Never the current directory, nor a
// relative search-path entry (those are resolved against the current directory): a file of
// that name planted in whatever folder the tray program was started from must not run.
// Empty when there is none.
std::string LocateViewerProgram(const std::string& programDirectory, const std::string& searchPath,
                                const FileExistsTest& exists);

// "C:\dir" or "\\server\share\dir": a directory that does not depend on the current one.
bool IsAbsoluteWindowsDirectory(const std::string& directory);
