// Argument quoting for the C run time and the viewer's location.
#include "LaunchRules.h"

// Handles the text side of launching a program: it quotes and splits command lines by the C run
// time's rules, cleans a stored path and finds the viewer. QuoteSpawnArgument and SplitCommandLine
// are opposites, so an argument quoted by the first comes back unchanged from the second.
// LocateViewerProgram considers absolute directories only and asks the caller's test whether a
// file exists, so nothing here touches the disk itself.
std::string QuoteSpawnArgument(const std::string& argument) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            // Held back until the next character decides: a\b keeps its one backslash, while a\"b
            // becomes a\\\"b.
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Each backslash before a quotation mark is doubled, and the mark escaped.
            quoted.append(2 * backslashes + 1, '\\');
            quoted += '"';
        } else {
            quoted.append(backslashes, '\\');
            quoted += c;
        }
        backslashes = 0;
    }
    // The closing quotation mark follows: backslashes before it are doubled too.
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

std::string QuickLaunchProgramPath(const std::string& stored) {
    const size_t first = stored.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = stored.find_last_not_of(" \t");
    std::string path = stored.substr(first, last - first + 1);
    // One surrounding pair of quotation marks is removed; the size test keeps a lone mark from
    // counting as both ends.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    return path;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> arguments;
    size_t i = 0;
    const size_t n = commandLine.size();
    for (;;) {
        while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        std::string argument;
        bool inQuotes = false;
        while (i < n && (inQuotes || (commandLine[i] != ' ' && commandLine[i] != '\t'))) {
            size_t backslashes = 0;
            while (i < n && commandLine[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && commandLine[i] == '"') {
                // Three backslashes before a mark give one backslash and a literal mark; two give
                // one backslash, and the mark opens or closes quoting.
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument += '"';
                    ++i;
                } else if (inQuotes && i + 1 < n && commandLine[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    inQuotes = !inQuotes;
                    ++i;
                }
                continue;
            }
            argument.append(backslashes, '\\');
            // After backslashes the next character may be a blank outside quotes, which ends the
            // argument and must not be added to it.
            if (i < n && (inQuotes || (commandLine[i] != ' ' && commandLine[i] != '\t')))
                argument += commandLine[i++];
        }
        // An argument written as "" is kept as an empty string.
        arguments.push_back(argument);
    }
    return arguments;
}

bool IsAbsoluteWindowsDirectory(const std::string& directory) {
    // C:tools is refused, because it depends on the current directory of drive C.
    if (directory.size() >= 3 && directory[1] == ':' &&
        (directory[2] == '\\' || directory[2] == '/'))
        return (directory[0] >= 'A' && directory[0] <= 'Z') ||
               (directory[0] >= 'a' && directory[0] <= 'z');
    return directory.size() >= 3 && directory[0] == '\\' && directory[1] == '\\';
}

namespace {

std::string JoinPath(std::string directory, const char* name) {
    if (!directory.empty() && directory.back() != '\\' && directory.back() != '/')
        directory += '\\';
    return directory + name;
}

} // namespace

std::string LocateViewerProgram(const std::string& programDirectory, const std::string& searchPath,
                                const FileExistsTest& exists) {
    if (IsAbsoluteWindowsDirectory(programDirectory)) {
        const std::string beside = JoinPath(programDirectory, VIEWER_PROGRAM_NAME);
        if (exists(beside))
            return beside;
    }
    size_t start = 0;
    // The bound includes the size so that the last entry is reached: for a;b the entries start at
    // 0 and 2, and start becomes 4, which ends the loop. Empty entries fail the directory test.
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(';', start);
        if (end == std::string::npos)
            end = searchPath.size();
        std::string directory = searchPath.substr(start, end - start);
        if (directory.size() >= 2 && directory.front() == '"' && directory.back() == '"')
            directory = directory.substr(1, directory.size() - 2);
        if (IsAbsoluteWindowsDirectory(directory)) {
            const std::string candidate = JoinPath(directory, VIEWER_PROGRAM_NAME);
            if (exists(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return std::string();
}
