// The shipped language files carry every key the tray menu reads, each short enough for it.
#include "tray/ui/TrayTables.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::map<std::string, std::string> LanguageSection(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::map<std::string, std::string> values;
    std::string section, line;
    auto take = [&] {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
            section = line.substr(1, line.find(']') - 1);
        else if (section == TRAY_LANGUAGE_SECTION && line.find('=') != std::string::npos)
            values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        line.clear();
    };
    for (uint8_t b : bytes) {
        if (b == '\n')
            take();
        else
            line.push_back(static_cast<char>(b));
    }
    take();
    return values;
}

TEST(LanguageFileTest, EveryMenuKeyIsThereAndFits) {
    std::vector<std::string> keys = {KEY_QUICKLAUNCH, KEY_MENU_EXIT, KEY_VIDEO_CAPTURE_FILTER,
                                     KEY_EFFECT_PAGE_TITLE, KEY_SNAPONE_DELAY, KEY_SNAPONE};
    for (const EFFECT_ENTRY& entry : g_effectTable)
        if (entry.nCode != 0)
            keys.push_back(entry.szKey);
    for (const char* language : {"english", "chinese-traditional"}) {
        const std::string path =
            std::string(COMPANION_SOURCE_DIR) + "/tray/resources/" + language + "/KVID96.ini";
        const std::map<std::string, std::string> values = LanguageSection(path);
        ASSERT_FALSE(values.empty()) << path;
        for (const std::string& key : keys) {
            auto found = values.find(key);
            ASSERT_NE(found, values.end()) << language << ": " << key;
            EXPECT_FALSE(found->second.empty()) << language << ": " << key;
            EXPECT_LT(found->second.size(), static_cast<size_t>(TRAY_LANGUAGE_TEXT_SIZE))
                << language << ": " << key;
        }
    }
}

} // namespace
