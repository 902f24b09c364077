// The quoting that makes a started program receive exactly its arguments, and where the
// viewer is taken from.
#include "tray/controller/LaunchRules.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Checks how command lines are quoted and split, and how program paths are chosen. JoinAsSpawnDoes
// quotes each argument with QuoteSpawnArgument and joins them with blanks; SplitCommandLine must
// turn that line back into the same list. The remaining tests cover unwrapping a stored
// QuickLaunch path and searching for the viewer, where a callback stands in for the file system so
// that no real files are needed.
std::string JoinAsSpawnDoes(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        // An empty line can only mean the first argument, since even an empty argument is quoted
        // to two quotation marks.
        if (!line.empty())
            line += ' ';
        line += QuoteSpawnArgument(argument);
    }
    return line;
}

TEST(QuoteSpawnArgumentTest, QuotesAsTheRunTimeReadsBack) {
    EXPECT_EQ(QuoteSpawnArgument(""), "\"\"");
    EXPECT_EQ(QuoteSpawnArgument("C:\\Program Files\\x.exe"), "\"C:\\Program Files\\x.exe\"");
    EXPECT_EQ(QuoteSpawnArgument("a\"b"), "\"a\\\"b\"");
    // The trailing backslash is doubled, or it would escape the closing quotation mark and the
    // argument would run on.
    EXPECT_EQ(QuoteSpawnArgument("dir\\"), "\"dir\\\\\"");
    // Two backslashes before a quotation mark become four, and a fifth escapes the mark itself.
    EXPECT_EQ(QuoteSpawnArgument("a\\\\\"b"), "\"a\\\\\\\\\\\"b\"");
}

TEST(QuoteSpawnArgumentTest, RoundTripsThroughTheRunTimeSplitting) {
    const std::vector<std::vector<std::string>> cases = {
        {"C:\\Program Files\\Quick Launch\\recorder.exe"},
        {"PHOVU.EXE"},
        {"a b", "", "\t", "\"", "\\", "\\\\\"", "x\\y", "trailing\\", "100%", "&|<>^"},
    };
    for (const auto& arguments : cases)
        EXPECT_EQ(SplitCommandLine(JoinAsSpawnDoes(arguments)), arguments);
}

TEST(SplitCommandLineTest, FollowsTheRunTimeRules) {
    // Unquoted joining, as _spawnvp does on its own, loses the empty arguments and splits paths.
    EXPECT_EQ(SplitCommandLine("C:\\Program Files\\x.exe  "),
              (std::vector<std::string>{"C:\\Program", "Files\\x.exe"}));
    // Backslashes stay as they are when no quotation mark follows, and an empty quoted part inside
    // a word vanishes.
    EXPECT_EQ(SplitCommandLine("a\\\\\\b \"c d\" e\"\"f"),
              (std::vector<std::string>{"a\\\\\\b", "c d", "ef"}));
    // A doubled quotation mark inside a quoted part stands for one literal mark.
    EXPECT_EQ(SplitCommandLine("\"a\"\"b\""), (std::vector<std::string>{"a\"b"}));
}

TEST(QuickLaunchProgramPathTest, TakesThePathOutOfQuotationMarksAndBlanks) {
    const std::string path = "C:\\Program Files\\Tools\\capture tool.exe";
    // Quotation marks come off only as a pair around the whole value, so a single mark stays as it
    // is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {path, path},
        {"\"" + path + "\"", path},
        {"  \"" + path + "\"\t", path},
        {" " + path + " ", path},
        {"\"C:\\x.exe\" /a", "\"C:\\x.exe\" /a"}, // not wrapped as a whole: left as it is
        {"\"C:\\x.exe", "\"C:\\x.exe"},
        {"\"\"", ""},
        {"\"", "\""},
        {"  ", ""},
        {"", ""},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(QuickLaunchProgramPath(stored), expected) << stored;
}

TEST(LocateViewerProgramTest, PrefersTheProgramsOwnDirectory) {
    const std::set<std::string> files = {"C:\\Camera\\PHOVU.EXE", "C:\\tools\\PHOVU.EXE"};
    const auto exists = [&](const std::string& path) { return files.count(path) != 0; };
    EXPECT_EQ(LocateViewerProgram("C:\\Camera", "C:\\tools", exists), "C:\\Camera\\PHOVU.EXE");
    // The second list entry ends in a backslash, and the result must not contain two in a row.
    EXPECT_EQ(LocateViewerProgram("C:\\Elsewhere", "C:\\none;C:\\tools\\", exists),
              "C:\\tools\\PHOVU.EXE");
    EXPECT_EQ(LocateViewerProgram("C:\\Elsewhere", "C:\\none", exists), "");
}

TEST(LocateViewerProgramTest, NeverLooksInTheCurrentDirectory) {
    std::vector<std::string> asked;
    const auto exists = [&](const std::string& path) {
        // Recording each question shows which places were never even tried, which the result alone
        // could not.
        asked.push_back(path);
        return true; // a viewer planted everywhere
    };
    // The own directory is empty and the first four entries are empty or relative, so all are
    // skipped. Only the quoted absolute entry is asked for, without its marks.
    EXPECT_EQ(LocateViewerProgram("", ".;;bin;..\\x;\"C:\\quoted dir\"", exists),
              "C:\\quoted dir\\PHOVU.EXE");
    EXPECT_EQ(asked, (std::vector<std::string>{"C:\\quoted dir\\PHOVU.EXE"}));
    // A relative own directory is passed over too, while a network path counts as absolute.
    EXPECT_EQ(LocateViewerProgram("relative", "\\\\server\\share", exists),
              "\\\\server\\share\\PHOVU.EXE");
}

} // namespace
