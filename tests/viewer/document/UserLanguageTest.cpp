// The viewer's boxes in the user's language: Traditional Chinese for a Chinese user, English
// for every other. The program runs once in an English prefix and once in a Traditional
// Chinese one (code page 950), each run told which language its prefix speaks.
#include "viewer/shell/DialogScript.h"
#include "viewer/shell/ViewerFixture.h"

#include "framework/Handles.h"
#include "framework/System.h"
#include "support/Artifacts.h"
#include "support/TestFiles.h"
#include "support/WindowCapture.h"
#include "viewer/resources/resource.h"

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// How the box is reached.
enum class Road {
    Open,              // the file opened as Ctrl+O opens it
    MailWithoutFile,   // Send Mail, the dialog cancelled, the snapshot's file gone
    MailWithoutSystem, // Send Mail on a system that has no mail system
};

struct LanguageCase {
    const char* name;
    Road road;
    const char* file; // written in the Windows directory; without bytes, a file that is not there
    std::vector<uint8_t> bytes;
    // The box's text; "{file}" stands for the file's path and "{why}" for the system's reason
    // for not opening a file that is not there.
    const wchar_t* chinese;
    const wchar_t* english;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

bool ChineseUser() {
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE;
}

class UserLanguageTest : public ViewerTest, public testing::WithParamInterface<LanguageCase> {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        // A prefix that did not become what its run was made for fails here, instead of
        // passing as a second run of the other language.
        if (const char* language = std::getenv("COMPANION_EXPECT_UI_LANGUAGE")) {
            ASSERT_EQ(::GetUserDefaultUILanguage(), std::strtoul(language, nullptr, 0));
        }
        if (const char* codePage = std::getenv("COMPANION_EXPECT_ACP")) {
            ASSERT_EQ(::GetACP(), std::strtoul(codePage, nullptr, 10));
        }
    }
    void TearDown() override {
        for (const std::string& path : m_files)
            ::DeleteFileA(path.c_str());
        ViewerTest::TearDown();
    }

    std::string InWindowsDirectory(const char* name) {
        m_files.push_back(WindowsDirectory() + "\\" + name);
        return m_files.back();
    }

    std::vector<std::string> m_files;
};

// What a system without a mail system does: Wine is told not to load its mapi32, as if the
// library were not there, for the life of the object.
class NoMailSystem {
public:
    NoMailSystem() {
        if (::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, m_hOverrides.Receive(),
                              nullptr) == ERROR_SUCCESS)
            m_bSet = ::RegSetValueExA(m_hOverrides.Get(), "mapi32", 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(""), 1) == ERROR_SUCCESS;
    }
    ~NoMailSystem() {
        if (m_bSet)
            ::RegDeleteValueA(m_hOverrides.Get(), "mapi32");
    }
    NoMailSystem(const NoMailSystem&) = delete;
    NoMailSystem& operator=(const NoMailSystem&) = delete;
    bool Set() const { return m_bSet; }

private:
    UniqueRegKey m_hOverrides;
    bool m_bSet = false;
};

void Replace(std::wstring& text, const std::wstring& marker, const std::wstring& by) {
    const size_t at = text.find(marker);
    if (at != std::wstring::npos)
        text.replace(at, marker.size(), by);
}

TEST_P(UserLanguageTest, TheBoxSpeaksTheUsersLanguage) {
    const LanguageCase& c = GetParam();
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::string path = c.file ? InWindowsDirectory(c.file) : std::string();
    if (c.file && !c.bytes.empty()) {
        ASSERT_TRUE(WriteBytes(path, c.bytes));
    }
    ModalSeen box;
    // What the user sees, kept for a look: whether the system has the font for the text is
    // the system's matter.
    const auto keep = [&](HWND dialog) {
        WritePng(ArtifactPath(std::string("box_") + c.name + ".png"),
                 CaptureWindowOnScreen(dialog));
    };
    switch (c.road) {
    case Road::Open: {
        ModalWatcher watcher(keep);
        EXPECT_EQ(m_app->OpenDocumentFile(path.c_str()), nullptr);
        ASSERT_EQ(watcher.Seen().size(), 1u);
        box = watcher.Seen()[0];
        break;
    }
    case Road::MailWithoutFile: {
        ASSERT_FALSE(FileExists(Doc()->GetPathName().Str()));
        DialogScript script({Press(IDCANCEL), Inspect(keep, Press(IDOK))});
        Command(ID_IMAGE_SEND_MAIL);
        ASSERT_EQ(script.Seen().size(), 2u);
        EXPECT_FALSE(script.TimedOut());
        box = script.Seen()[1];
        break;
    }
    case Road::MailWithoutSystem: {
        // Nothing of this program has loaded the mail library yet, or Wine would keep it.
        ASSERT_EQ(::GetModuleHandleA("mapi32.dll"), nullptr);
        NoMailSystem noMail;
        ASSERT_TRUE(noMail.Set());
        DialogScript script({ChooseFile(1, path), Inspect(keep, Press(IDOK))});
        Command(ID_IMAGE_SEND_MAIL);
        ASSERT_EQ(script.Seen().size(), 2u);
        EXPECT_FALSE(script.TimedOut());
        box = script.Seen()[1];
        break;
    }
    }
    std::wstring expected = ChineseUser() ? c.chinese : c.english;
    Replace(expected, L"{file}", WideFromAnsi(path.c_str()));
    Replace(expected, L"{why}", WideFromAnsi(SystemErrorText(ERROR_FILE_NOT_FOUND).c_str()));
    EXPECT_EQ(box.caption, L"Glimster");
    ASSERT_FALSE(box.texts.empty());
    EXPECT_EQ(box.texts.back(), expected);
}

std::vector<uint8_t> CutSnapshot() {
    std::vector<uint8_t> bytes = ExactSnapshot(16, 16, PatternPixel);
    bytes.resize(60);
    return bytes;
}

std::vector<uint8_t> BrokenJpeg() {
    std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0};
    const std::vector<uint8_t> noise = NoiseBytes(400, 9);
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, UserLanguageTest,
    testing::Values(
        LanguageCase{"OpenFailure",
                     Road::Open,
                     "missing.bmp",
                     {},
                     L"無法開啟檔案 {file}。\n{why}",
                     L"Cannot open the file {file}.\n{why}"},
        LanguageCase{"NoPicture", Road::Open, "notes.txt", std::vector<uint8_t>(10, 'x'),
                     L"無法開啟檔案 {file}。\n檔案中沒有 Windows 能讀取的圖片。",
                     L"Cannot open the file {file}.\nThe file holds no picture that Windows can "
                     L"read."},
        LanguageCase{"DamagedPicture", Road::Open, "broken.jpeg", BrokenJpeg(),
                     L"無法開啟檔案 {file}。\n檔案中的圖片已損毀、不完整，或以 Windows "
                     L"無法讀取的方式儲存。",
                     L"Cannot open the file {file}.\nThe picture in the file is damaged, "
                     L"incomplete, or stored in a way that Windows cannot read."},
        // The snapshot's own text is the same in every language.
        LanguageCase{"Snapshot", Road::Open, "cut.dat", CutSnapshot(), L"Invalidate Image file!",
                     L"Invalidate Image file!"},
        LanguageCase{"MailFailure",
                     Road::MailWithoutFile,
                     nullptr,
                     {},
                     L"無法傳送郵件。",
                     L"Cannot send the mail."},
        LanguageCase{"NoMailSystem",
                     Road::MailWithoutSystem,
                     "mailed.bmp",
                     {},
                     L"無法載入郵件系統。",
                     L"Cannot load the mail system."}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

} // namespace
