// The shipped language files carry every key the tray menu reads, each short enough for it;
// the English one is also the menu's built-in texts.
#include "tray/ui/MenuKeys.h"
#include "tray/ui/TrayTables.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Reads the language files with a small parser of its own and compares them with the menu's key
// list and the built-in English table. LanguageSection splits the bytes into lines and keeps the
// key and value pairs of the tray's section, untrimmed, so the sizes checked later are byte
// counts. If a key is repeated, the last value wins.
std::map<std::string, std::string> LanguageSection(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::map<std::string, std::string> values;
    std::string section, line;
    auto take = [&] {
        // Without this, files with CRLF line ends would leave a '\r' at the end of each value,
        // spoiling both size and comparison.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
            section = line.substr(1, line.find(']') - 1);
        else if (section == TRAY_LANGUAGE_SECTION && line.find('=') != std::string::npos)
            values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        // Needed after every kind of line, or the next one would be appended to it.
        line.clear();
    };
    for (uint8_t b : bytes) {
        if (b == '\n')
            take();
        else
            line.push_back(static_cast<char>(b));
    }
    // Takes a last line that has no newline; after a final newline the line is empty and nothing
    // happens.
    take();
    return values;
}

TEST(LanguageFileTest, EveryMenuKeyIsThereAndFits) {
    const std::vector<std::string> keys = MenuKeys();
    for (const char* language : {"english", "chinese-traditional"}) {
        const std::string path =
            std::string(COMPANION_SOURCE_DIR) + "/tray/resources/" + language + "/KVID96.ini";
        const std::map<std::string, std::string> values = LanguageSection(path);
        ASSERT_FALSE(values.empty()) << path;
        for (const std::string& key : keys) {
            auto found = values.find(key);
            ASSERT_NE(found, values.end()) << language << ": " << key;
            EXPECT_FALSE(found->second.empty()) << language << ": " << key;
            // Strictly less, which leaves one byte for the terminator.
            EXPECT_LT(found->second.size(), static_cast<size_t>(TRAY_LANGUAGE_TEXT_SIZE))
                << language << ": " << key;
        }
    }
}

// The built-in texts, which stand in for what a language file lacks, are the English file's.
TEST(LanguageFileTest, TheBuiltInTextsAreTheEnglishFile) {
    const std::map<std::string, std::string> english =
        LanguageSection(std::string(COMPANION_SOURCE_DIR) + "/tray/resources/english/KVID96.ini");
    // Filled with emplace, whose second result is false for a key already present, so a repeated
    // table entry fails instead of vanishing in the map.
    std::map<std::string, std::string> builtIn;
    for (const LANGUAGE_TEXT& text : g_englishTexts)
        EXPECT_TRUE(builtIn.emplace(text.szKey, text.szText).second) << text.szKey;
    // Comparing whole maps also catches a key that only one side has.
    EXPECT_EQ(builtIn, english);
    for (const std::string& key : MenuKeys())
        EXPECT_EQ(EnglishLanguageText(key.c_str()), english.at(key)) << key;
    // An unknown key gives an empty string and not null, which EXPECT_STREQ tells apart.
    EXPECT_STREQ(EnglishLanguageText("ID_NOT_A_MENU_KEY"), "");
    EXPECT_STREQ(EnglishLanguageText(""), "");
}

} // namespace
