// A request to close the viewer (a WM_CLOSE from another program, or End) that arrives while
// one of its boxes or dialogs is up waits for the box: the code that showed it finishes, then
// the window closes and the program ends.
#include "DialogScript.h"
#include "ViewerFixture.h"

#include "framework/FrameworkIds.h"
#include "support/TestFiles.h"
#include "tools/snaptool/BmpFile.h"
#include "viewer/resources/resource.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct CloseRequest {
    const char* name;
    UINT message;
    WPARAM wParam;
};

void PrintTo(const CloseRequest& request, std::ostream* out) {
    *out << request.name;
}

class ModalCloseTest : public ViewerTest, public testing::WithParamInterface<CloseRequest> {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        m_folder = TempPath("modal");
        ::CreateDirectoryA(m_folder.c_str(), nullptr);
    }
    void TearDown() override {
        ViewerTest::TearDown();
        for (const std::string& name : m_written)
            ::DeleteFileA((m_folder + "\\" + name).c_str());
        ::RemoveDirectoryA(m_folder.c_str());
    }

    // A path in the test's folder, deleted after the test.
    std::string InFolder(const std::string& name) {
        if (std::find(m_written.begin(), m_written.end(), name) == m_written.end())
            m_written.push_back(name);
        return m_folder + "\\" + name;
    }

    // While the box is up, the main window is asked to close the way the test's parameter
    // says, inside the box's own message loop; neither the window nor the box may go then.
    // Then the box is answered with `answer`.
    DialogScript::Step AskToClose(DialogScript::Step answer) {
        return [this, answer](HWND dialog) {
            CWnd* main = AfxGetMainWnd();
            m_hFrame = main ? main->m_hWnd : nullptr;
            const CloseRequest& request = GetParam();
            ::SendMessageA(m_hFrame, request.message, request.wParam, 0);
            m_bStayed = m_hFrame && ::IsWindow(m_hFrame) && ::IsWindowVisible(dialog) &&
                        AfxGetMainWnd() == main;
            answer(dialog);
        };
    }

    void ExpectScriptDone(const DialogScript& script) {
        EXPECT_FALSE(script.TimedOut());
        EXPECT_FALSE(script.SawUnexpected());
        EXPECT_EQ(script.StepsLeft(), 0u);
    }

    // Once the box has gone, the request is carried out: the frame closes and the program
    // would end (its quit message is waiting).
    void ExpectClosedAfterTheBox() {
        EXPECT_TRUE(m_bStayed);
        Pump();
        EXPECT_EQ(m_app->m_pMainWnd, nullptr);
        EXPECT_FALSE(::IsWindow(m_hFrame));
        MSG quit;
        EXPECT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    }

    std::string m_folder;
    std::vector<std::string> m_written;
    HWND m_hFrame = nullptr;
    bool m_bStayed = false;
};

// The picture of a snapshot larger than any picture that can be allocated.
std::vector<uint8_t> UnallocatableSnapshot() {
    return SnapshotBytes(SNAP_FORMAT_BGR24, 1, 1, 0xFFFF, 0xFFFF, {1, 2, 3});
}

TEST_P(ModalCloseTest, DuringTheStartUpMessagesTheSnapshotIsStillDeleted) {
    const std::pair<std::vector<uint8_t>, const wchar_t*> snapshots[] = {
        {std::vector<uint8_t>(47, 0), L"Invalidate Image file!"},
        {UnallocatableSnapshot(), L"fail to allocate resource!"}};
    for (const auto& snapshot : snapshots) {
        SCOPED_TRACE(AnsiFromWide(snapshot.second));
        if (!m_app) {
            m_app = std::make_unique<CPHOVUApp>();
            m_app->m_nCmdShow = SW_SHOWNORMAL;
        }
        PutSnapshot(snapshot.first);
        m_bStayed = false;
        {
            DialogScript script({AskToClose(Press(IDOK))});
            EXPECT_TRUE(m_app->InitInstance());
            ExpectScriptDone(script);
            ASSERT_EQ(script.Seen().size(), 1u);
            ASSERT_FALSE(script.Seen()[0].texts.empty());
            EXPECT_EQ(script.Seen()[0].texts.back(), snapshot.second);
        }
        EXPECT_FALSE(FileExists(SnapshotPath()));
        ExpectClosedAfterTheBox();
        // The next start-up gets an application of its own, as a new process would.
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        m_app.reset();
    }
}

TEST_P(ModalCloseTest, DuringTheOpenDialogTheChosenFileIsStillOpened) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    // A file that stops its load with a message shows that the open went on after the dialog.
    const std::string bad = InFolder("bad.dat");
    ASSERT_TRUE(WriteBytes(bad, std::vector<uint8_t>(47, 0)));
    DialogScript script({AskToClose(ChooseFile(0, bad)), Press(IDOK)});
    Command(ID_FILE_OPEN);
    ExpectScriptDone(script);
    ASSERT_EQ(script.Seen().size(), 2u);
    ASSERT_FALSE(script.Seen()[1].texts.empty());
    EXPECT_EQ(script.Seen()[1].texts.back(), L"Invalidate Image file!");
    ExpectClosedAfterTheBox();
}

TEST_P(ModalCloseTest, DuringTheMessageOfAFileOpenedLater) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::string bad = InFolder("bad.dat");
    ASSERT_TRUE(WriteBytes(bad, std::vector<uint8_t>(47, 0)));
    DialogScript script({ChooseFile(0, bad), AskToClose(Press(IDOK))});
    Command(ID_FILE_OPEN);
    ExpectScriptDone(script);
    ExpectClosedAfterTheBox();
}

TEST_P(ModalCloseTest, DuringTheSaveAsDialogThePictureIsStillSaved) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::string typed = InFolder("saved");
    const std::string written = InFolder("saved.bmp");
    DialogScript script({AskToClose(ChooseFile(1, typed))});
    Command(ID_IMAGE_SAVE_AS);
    ExpectScriptDone(script);
    ExpectClosedAfterTheBox();
    PixelBuffer saved;
    std::string error;
    ASSERT_TRUE(ReadBmp(written.c_str(), saved, error)) << error;
    EXPECT_EQ(saved.Width(), 30);
    EXPECT_EQ(saved.Height(), 20);
}

TEST_P(ModalCloseTest, DuringTheReplaceQuestionYesStillReplacesTheFile) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::string target = InFolder("replaced.bmp");
    ASSERT_TRUE(WriteBytes(target, {'o', 'l', 'd'}));
    DialogScript script({ChooseFile(1, InFolder("replaced")), AskToClose(Press(IDYES))});
    Command(ID_IMAGE_SAVE_AS);
    ExpectScriptDone(script);
    ASSERT_EQ(script.Seen().size(), 2u);
    EXPECT_EQ(script.Seen()[1].buttons.size(), 2u);
    ExpectClosedAfterTheBox();
    PixelBuffer saved;
    std::string error;
    ASSERT_TRUE(ReadBmp(target.c_str(), saved, error)) << error;
    EXPECT_EQ(saved.Width(), 30);
}

// Only an explicit No goes back to the dialog; with a close pending the command ends instead,
// the file untouched, and then the program.
TEST_P(ModalCloseTest, DuringTheReplaceQuestionNoEndsTheCommand) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::string target = InFolder("kept.bmp");
    ASSERT_TRUE(WriteBytes(target, {'o', 'l', 'd'}));
    DialogScript script({ChooseFile(1, InFolder("kept")), AskToClose(Press(IDNO))});
    Command(ID_IMAGE_SAVE_AS);
    ExpectScriptDone(script);
    EXPECT_EQ(script.Seen().size(), 2u) << "the dialog came back";
    ExpectClosedAfterTheBox();
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_P(ModalCloseTest, DuringTheDeviceNameMessageTheCommandEnds) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    DialogScript script({ChooseFile(1, InFolder("NUL")), AskToClose(Press(IDOK))});
    Command(ID_IMAGE_SAVE_AS);
    ExpectScriptDone(script);
    EXPECT_EQ(script.Seen().size(), 2u) << "the dialog came back";
    ExpectClosedAfterTheBox();
}

TEST_P(ModalCloseTest, DuringTheAboutBox) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    DialogScript script({AskToClose(Press(IDOK))});
    Command(ID_APP_ABOUT);
    ExpectScriptDone(script);
    ASSERT_EQ(script.Seen().size(), 1u);
    EXPECT_EQ(script.Seen()[0].caption, L"About Glimster");
    ExpectClosedAfterTheBox();
}

TEST_P(ModalCloseTest, DuringThePrintDialog) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    // The print dialog, or on a machine without a printer the system's box that says so.
    DialogScript script({AskToClose(Press(IDCANCEL))});
    Command(ID_FILE_PRINT);
    ExpectScriptDone(script);
    ASSERT_EQ(script.Seen().size(), 1u);
    ExpectClosedAfterTheBox();
}

TEST_P(ModalCloseTest, DuringTheMessageThatTheMailCannotBeSent) {
    // Start-up deleted the snapshot, which is still the document's file: nothing to mail.
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    DialogScript script({Press(IDCANCEL), AskToClose(Press(IDOK))});
    Command(ID_IMAGE_SEND_MAIL);
    ExpectScriptDone(script);
    ASSERT_EQ(script.Seen().size(), 2u);
    ASSERT_FALSE(script.Seen()[1].texts.empty());
    EXPECT_EQ(script.Seen()[1].texts.back(), LoadWideString(AFX_IDP_FAILED_MAPI_SEND));
    ExpectClosedAfterTheBox();
}

// The prefix's mail client is one whose library is not there, for the life of the object.
class MissingMailClient {
public:
    MissingMailClient() {
        if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, MAIL_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              m_mail.Receive(), nullptr) != ERROR_SUCCESS)
            return;
        char saved[512] = {};
        DWORD size = sizeof saved - 1;
        DWORD type = 0;
        m_bHadDefault =
            ::RegQueryValueExA(m_mail.Get(), nullptr, nullptr, &type,
                               reinterpret_cast<BYTE*>(saved), &size) == ERROR_SUCCESS &&
            type == REG_SZ;
        m_strSavedDefault = saved;
        UniqueRegKey client;
        if (::RegCreateKeyExA(m_mail.Get(), CLIENT_NAME, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              client.Receive(), nullptr) != ERROR_SUCCESS)
            return;
        const char library[] = "C:\\nowhere\\nomail32.dll";
        m_bReady = ::RegSetValueExA(client.Get(), "DLLPath", 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(library),
                                    sizeof library) == ERROR_SUCCESS &&
                   ::RegSetValueExA(m_mail.Get(), nullptr, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(CLIENT_NAME),
                                    sizeof CLIENT_NAME) == ERROR_SUCCESS;
    }
    ~MissingMailClient() {
        if (!m_mail.IsValid())
            return;
        if (m_bHadDefault)
            ::RegSetValueExA(m_mail.Get(), nullptr, 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(m_strSavedDefault.c_str()),
                             static_cast<DWORD>(m_strSavedDefault.size() + 1));
        else
            ::RegDeleteValueA(m_mail.Get(), nullptr);
        ::RegDeleteKeyA(m_mail.Get(), CLIENT_NAME);
    }
    MissingMailClient(const MissingMailClient&) = delete;
    MissingMailClient& operator=(const MissingMailClient&) = delete;
    bool Ready() const { return m_bReady; }

private:
    static constexpr const char* MAIL_KEY = "Software\\Clients\\Mail";
    static constexpr const char CLIENT_NAME[] = "Companion Missing Mail";
    UniqueRegKey m_mail;
    bool m_bReady = false;
    bool m_bHadDefault = false;
    std::string m_strSavedDefault;
};

TEST_P(ModalCloseTest, DuringTheBoxOfAMailClientThatFails) {
    MissingMailClient client;
    ASSERT_TRUE(client.Ready());
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    DialogScript script({ChooseFile(1, InFolder("mailed")), AskToClose(Press(IDOK)), Press(IDOK)});
    Command(ID_IMAGE_SEND_MAIL);
    ExpectScriptDone(script);
    // The save dialog, the system's own box about the mail client, then ours.
    ASSERT_EQ(script.Seen().size(), 3u);
    EXPECT_NE(script.Seen()[1].caption, L"Glimster");
    ASSERT_FALSE(script.Seen()[2].texts.empty());
    EXPECT_EQ(script.Seen()[2].texts.back(), LoadWideString(AFX_IDP_FAILED_MAPI_SEND));
    ExpectClosedAfterTheBox();
    EXPECT_TRUE(FileExists(InFolder("mailed.bmp")));
}

// A quit message while the replace question is up ends the question's loop and the command;
// the frame is usable again and the quit goes on to the program's own loop.
TEST_F(ViewerTest, AQuitDuringTheReplaceQuestionEndsTheCommand) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::string folder = TempPath("quit");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const std::string target = folder + "\\kept.bmp";
    ASSERT_TRUE(WriteBytes(target, {'o', 'l', 'd'}));
    DialogScript script({ChooseFile(1, folder + "\\kept"), [](HWND) { ::PostQuitMessage(0); }});
    Command(ID_IMAGE_SAVE_AS);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(script.Seen().size(), 2u) << "the dialog came back";
    MSG quit;
    EXPECT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    ASSERT_NE(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(AfxGetMainWnd()->m_hWnd));
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    ::DeleteFileA(target.c_str());
    ::RemoveDirectoryA(folder.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ModalCloseTest,
    testing::Values(CloseRequest{"WmClose", WM_CLOSE, 0},
                    CloseRequest{"AppExit", WM_COMMAND, MAKEWPARAM(ID_APP_EXIT, 0)}),
    [](const testing::TestParamInfo<CloseRequest>& info) { return std::string(info.param.name); });

} // namespace
