// The language file's path and its 260-byte buffer.
#include "tray/ui/LanguagePath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(LanguagePathTest, JoinsTheSystemDirectoryAndTheFileName) {
    char path[LANGUAGE_PATH_BUFFER];
    ASSERT_TRUE(FormatLanguagePath("C:\\windows\\system32", path, sizeof path));
    EXPECT_STREQ(path, "C:\\windows\\system32\\KVID96.ini");
}

TEST(LanguagePathTest, APathThatDoesNotFitIsEmpty) {
    const std::string name = "\\KVID96.ini";
    // The longest directory that still fits with the terminator, and one more character.
    const std::string fits(LANGUAGE_PATH_BUFFER - 1 - name.size(), 'd');
    char path[LANGUAGE_PATH_BUFFER + 16];
    std::memset(path, 'x', sizeof path);
    ASSERT_TRUE(FormatLanguagePath(fits.c_str(), path, LANGUAGE_PATH_BUFFER));
    EXPECT_EQ(std::string(path), fits + name);

    const std::string tooLong = fits + "d";
    std::memset(path, 'x', sizeof path);
    EXPECT_FALSE(FormatLanguagePath(tooLong.c_str(), path, LANGUAGE_PATH_BUFFER));
    EXPECT_STREQ(path, "");
    // Nothing written beyond the buffer.
    for (size_t i = LANGUAGE_PATH_BUFFER; i < sizeof path; ++i)
        EXPECT_EQ(path[i], 'x');
}

TEST(LanguagePathTest, NoDirectoryNoPath) {
    char path[LANGUAGE_PATH_BUFFER] = "something";
    EXPECT_FALSE(FormatLanguagePath("", path, sizeof path));
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(FormatLanguagePath(nullptr, path, sizeof path));
}

} // namespace
