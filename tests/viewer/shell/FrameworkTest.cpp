// The framework as the viewer uses it: template and dynamic creation, document strings and
// titles, the framework's own open and new commands, resources, About box, version block.
#include "ViewerFixture.h"

#include "framework/DocTemplate.h"
#include "framework/System.h"
#include "support/TestFiles.h"
#include "viewer/resources/resource.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

using FrameworkTest = ViewerTest;

// Checks the whole object graph after start-up: runtime classes, the view as the frame's child
// under the first pane id, and the links from document to view and from template to document.
TEST_F(FrameworkTest, TheTemplateMakesDocumentFrameAndViewFromTheirRecords) {
    StartWith(ExactSnapshot(8, 8, PatternPixel));
    EXPECT_STREQ(Doc()->GetRuntimeClass()->m_lpszClassName, "CPHOVUDoc");
    EXPECT_STREQ(Frame()->GetRuntimeClass()->m_lpszClassName, "CMainFrame");
    EXPECT_STREQ(View()->GetRuntimeClass()->m_lpszClassName, "CPHOVUView");
    EXPECT_EQ(::GetParent(View()->m_hWnd), Frame()->m_hWnd);
    EXPECT_EQ(::GetDlgCtrlID(View()->m_hWnd), AFX_IDW_PANE_FIRST);
    // GetNextView advances the position as it returns a view, so a null position afterwards shows
    // that the document has exactly one view.
    POSITION position = Doc()->GetFirstViewPosition();
    EXPECT_EQ(Doc()->GetNextView(position), View());
    EXPECT_EQ(position, nullptr);
    ASSERT_EQ(m_app->m_templates.size(), 1u);
    EXPECT_EQ(m_app->m_templates[0]->GetOnlyDocument(), Doc());
    // One more open reuses the document, the frame and the view.
    CPHOVUDoc* document = Doc();
    CMainFrame* frame = Frame();
    // The new picture has another size, so a width of 20 proves that the file was loaded again
    // although the three objects stayed the same.
    PutSnapshot(ExactSnapshot(20, 10, PatternPixel));
    EXPECT_EQ(m_app->OpenDocumentFile(SnapshotPath().c_str()), document);
    EXPECT_EQ(Frame(), frame);
    EXPECT_EQ(Doc()->GetImageWidth(), 20);
}

// The template's string is split at its newlines: "PHOVU\n\nPHOVU\n\n\nPHOVU.Document\nPHOVU
// Document" gives PHOVU, empty, PHOVU, empty, empty, then the two registry names. An empty field
// must still keep its place, or the later ones would shift.
TEST_F(FrameworkTest, TheDocumentStringHasSevenFields) {
    StartWith(ExactSnapshot(8, 8, PatternPixel));
    CSingleDocTemplate* docTemplate = m_app->m_templates[0];
    const std::pair<DocStringIndex, const char*> fields[] = {
        {DocStringIndex::windowTitle, "PHOVU"},
        {DocStringIndex::docName, ""},
        {DocStringIndex::fileNewName, "PHOVU"},
        {DocStringIndex::filterName, ""},
        {DocStringIndex::filterExt, ""},
        {DocStringIndex::regFileTypeId, "PHOVU.Document"},
        {DocStringIndex::regFileTypeName, "PHOVU Document"}};
    for (const auto& field : fields) {
        CString text;
        docTemplate->GetDocString(text, field.first);
        EXPECT_STREQ(text, field.second);
    }
}

// The caption is the file name without its directory, then " - PHOVU". The second file's
// upper-case name must come through unchanged.
TEST_F(FrameworkTest, CaptionsFollowTheTitleRule) {
    PutSnapshot(ExactSnapshot(8, 8, PatternPixel));
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
    const std::string other = WindowsDirectory() + "\\SNAP2.DAT";
    // Nine pixels wide, not eight, so that the width check below tells this picture from the
    // first.
    ASSERT_TRUE(WriteBytes(other, ExactSnapshot(9, 9, PatternPixel)));
    m_app->OpenDocumentFile(other.c_str());
    EXPECT_EQ(Frame()->GetWindowText(), "SNAP2.DAT - PHOVU");
    EXPECT_EQ(Doc()->GetImageWidth(), 9);
    ::DeleteFileA(other.c_str());
}

// A failed open must return null, show exactly one message box and leave the loaded picture and
// the caption as they were.
TEST_F(FrameworkTest, AFileTheFrameworkCannotOpenIsReportedAndNotLoaded) {
    StartWith(ExactSnapshot(12, 10, PatternPixel));
    const std::string missing = WindowsDirectory() + "\\gone.dat";
    ModalWatcher watcher;
    EXPECT_EQ(m_app->OpenDocumentFile(missing.c_str()), nullptr);
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].caption, L"Glimster");
    // Stops here when the box held no text, because back() on an empty vector is undefined.
    ASSERT_FALSE(watcher.Seen()[0].texts.empty());
    const std::wstring text = watcher.Seen()[0].texts.back();
    // The framework's own words, in the user's language (Chinese for a Chinese user, English
    // for any other), with the path and, on the next line, the system's reason.
    const bool chinese = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE;
    // Position 0 means that the text begins with this wording; finding it further on would not do.
    EXPECT_EQ(text.find(chinese ? L"無法開啟檔案" : L"Cannot open the file"), 0u)
        << AnsiFromWide(text.c_str());
    EXPECT_NE(text.find(WideFromAnsi(missing.c_str())), std::wstring::npos);
    const size_t lineEnd = text.find(L'\n');
    // Must stop the test on failure: npos + 1 wraps to 0, and substr would then return the whole
    // text instead of the second line.
    ASSERT_NE(lineEnd, std::wstring::npos);
    EXPECT_EQ(text.substr(lineEnd + 1),
              WideFromAnsi(SystemErrorText(ERROR_FILE_NOT_FOUND).c_str()));
    // Still the width of the picture loaded at the start, so the failed open did not replace the
    // document's contents.
    EXPECT_EQ(Doc()->GetImageWidth(), 12);
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
}

TEST_F(FrameworkTest, ControlOOpensAFileChosenInTheOpenDialog) {
    StartWith(ExactSnapshot(12, 10, PatternPixel));
    const std::string chosen = WindowsDirectory() + "\\chosen.dat";
    ASSERT_TRUE(WriteBytes(chosen, ExactSnapshot(33, 22, PatternPixel)));
    // Starts as false, so the check below also fails if the callback never ran. It is declared
    // before the watcher because the callback holds a reference to it.
    bool noFilter = false;
    ModalWatcher watcher([&](HWND dialog) {
        // The file-type list is empty: no filter was given.
        HWND types = ::GetDlgItem(dialog, 0x470);
        // A missing list, an empty one and CB_ERR, which is -1, all count as no filter.
        noFilter = !types || ::SendMessageA(types, CB_GETCOUNT, 0, 0) <= 0;
        // The path is written under both ids; for an id the dialog does not have, the call fails
        // and changes nothing.
        for (int id : {0x47C, 0x480})
            ::SetDlgItemTextA(dialog, id, chosen.c_str());
    });
    PressKeys({VK_CONTROL}, 'O');
    Pump(300);
    ASSERT_GE(watcher.Seen().size(), 1u);
    EXPECT_TRUE(noFilter);
    EXPECT_EQ(Doc()->GetImageWidth(), 33);
    EXPECT_EQ(Frame()->GetWindowText(), "chosen.dat - PHOVU");
    // At 33 pixels the picture is far narrower than the 160 below which FrameGeometryTest shows
    // the frame's width no longer shrinking.
    EXPECT_EQ(FrameSize().cx, SmallestFrameWidth());
    ::DeleteFileA(chosen.c_str());
}

TEST_F(FrameworkTest, TheStringTableHoldsTheTextsAsWritten) {
    // The table of Traditional Chinese, whatever the language of the user running the test.
    const auto Chinese = [](UINT id) {
        // Passing the language explicitly keeps the user's own settings out of the lookup.
        return LoadWideString(id, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL));
    };
    EXPECT_EQ(Chinese(AFX_IDS_APP_TITLE), L"Glimster");
    EXPECT_EQ(Chinese(AFX_IDS_IDLEMESSAGE), L"\u5c31\u7dd2");
    // The raw form of the string that TheDocumentStringHasSevenFields checks field by field.
    EXPECT_EQ(Chinese(IDR_MAINFRAME), L"PHOVU\n\nPHOVU\n\n\nPHOVU.Document\nPHOVU Document");
    const std::pair<UINT, const wchar_t*> indicators[] = {
        {ID_INDICATOR_EXT, L"EXT"},   {ID_INDICATOR_CAPS, L"CAP"}, {ID_INDICATOR_NUM, L"NUM"},
        {ID_INDICATOR_SCRL, L"SCRL"}, {ID_INDICATOR_OVR, L"OVR"},  {ID_INDICATOR_REC, L"REC"}};
    for (const auto& indicator : indicators)
        EXPECT_EQ(Chinese(indicator.first), indicator.second);
    // The framework's prompts are in Traditional Chinese, each with its tooltip line.
    for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT, ID_EDIT_UNDO,
                    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_NEXT_PANE, ID_PREV_PANE,
                    ID_VIEW_TOOLBAR, ID_APP_EXIT, ID_APP_ABOUT}) {
        const std::wstring text = Chinese(id);
        ASSERT_NE(text.find(L'\n'), std::wstring::npos) << id;
        // 0x4E00 to 0x9FFF is the Unicode block of unified Chinese characters. A prompt left in
        // English would fail, since its first letter, such as "O" at 0x4F, lies far below.
        EXPECT_GE(text[0], 0x4E00) << id;
        EXPECT_LE(text[0], 0x9FFF) << id;
    }
    // For these only the presence of a text is checked, not its language or wording.
    for (UINT id : {AFX_IDS_SCSIZE, AFX_IDS_SCMOVE, AFX_IDS_SCCLOSE, AFX_IDS_PREVIEW_CLOSE})
        EXPECT_FALSE(Chinese(id).empty()) << id;
    // The viewer's own commands; Cancel rotation has none.
    EXPECT_EQ(Chinese(ID_ZOOM_IN), L"Zoom In\nZoom In");
    EXPECT_EQ(Chinese(ID_IMAGE_SEND_MAIL), L"Send by mail\nSend by mail");
    EXPECT_TRUE(Chinese(ID_ROTATE_CANCEL).empty());
}

// The dialog template as stored: style, size, caption and font.
struct DialogTemplateInfo {
    // The zero defaults are what a caller gets when the resource is not found, so the comparisons
    // with the expected values then fail without a crash.
    DWORD style = 0;
    // In dialog units, which scale with the dialog's font, not in pixels.
    short cx = 0, cy = 0;
    std::wstring caption;
    // This and the face are filled only when the style has DS_SETFONT.
    WORD pointSize = 0;
    std::wstring face;
    WORD items = 0;
};

// Reads a DLGTEMPLATE straight from the module's resources, without creating a window. After the
// fixed header come menu, class, caption and font, each of variable length, so they must be walked
// in that order. The layout is that of the plain template, not of DLGTEMPLATEEX.
DialogTemplateInfo ReadDialogTemplate(UINT id) {
    DialogTemplateInfo info;
    HRSRC resource = ::FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));
    if (!resource)
        return info;
    const auto* dialog =
        static_cast<const DLGTEMPLATE*>(::LockResource(::LoadResource(nullptr, resource)));
    info.style = dialog->style;
    info.cx = dialog->cx;
    info.cy = dialog->cy;
    info.items = dialog->cdit;
    const WORD* words = reinterpret_cast<const WORD*>(dialog + 1);
    // Steps over one menu or class field. 0xFFFF announces an ordinal in the next word, two words
    // in all; anything else is a string ending in zero. So a lone 0 takes one word, and "AB" takes
    // three.
    auto skip = [&words]() {
        if (*words == 0xFFFF)
            words += 2;
        else
            while (*words++) {
            }
    };
    skip(); // menu
    skip(); // class
    info.caption = reinterpret_cast<const wchar_t*>(words);
    // The extra one steps over the caption's terminating zero.
    words += info.caption.size() + 1;
    // Without this style the template stores no font, and the words here would belong to the first
    // control.
    if (info.style & DS_SETFONT) {
        info.pointSize = *words++;
        info.face = reinterpret_cast<const wchar_t*>(words);
    }
    return info;
}

// Looks at the box twice: first the stored template, for size and font, then the running dialog,
// for what its controls really hold.
TEST_F(FrameworkTest, TheAboutBoxAsTheUserSeesIt) {
    StartWith(ExactSnapshot(8, 8, PatternPixel));
    const DialogTemplateInfo dialog = ReadDialogTemplate(IDD_ABOUTBOX);
    EXPECT_EQ(dialog.cx, 235);
    EXPECT_EQ(dialog.cy, 55);
    EXPECT_EQ(dialog.pointSize, 9);
    EXPECT_EQ(dialog.face, L"\u65b0\u7d30\u660e\u9ad4");
    EXPECT_EQ(dialog.items, 3);
    EXPECT_TRUE(dialog.style & DS_MODALFRAME);
    EXPECT_TRUE(dialog.style & WS_SYSMENU);

    // Both flags are filled while the box is open, since its child windows no longer exist once
    // the command returns.
    bool iconShown = false;
    bool noPrefix = false;
    ModalWatcher watcher([&](HWND box) {
        for (HWND child = ::GetWindow(box, GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            const LONG style = ::GetWindowLongA(child, GWL_STYLE);
            // SS_ICON is a value in the type field, not a flag of its own. It is 3, so a bare test
            // of its bits would also match SS_RIGHT, which is 2; the mask isolates the field
            // first.
            if ((style & SS_TYPEMASK) == SS_ICON)
                iconShown = ::SendMessageA(child, STM_GETICON, 0, 0) != 0;
            // SS_NOPREFIX is a separate bit outside the type mask, so it is tested directly.
            if (style & SS_NOPREFIX)
                noPrefix = true;
        }
    });
    ::SendMessageA(Frame()->m_hWnd, WM_COMMAND, ID_APP_ABOUT, 0);
    // SendMessageA returns only after the command has been handled, so the modal box is already
    // closed and recorded here.
    ASSERT_EQ(watcher.Seen().size(), 1u);
    const ModalSeen& seen = watcher.Seen()[0];
    EXPECT_EQ(seen.caption, L"About Glimster");
    ASSERT_EQ(seen.texts.size(), 1u);
    EXPECT_EQ(seen.texts[0], L"Glimster Version 1.0a");
    ASSERT_EQ(seen.buttons.size(), 1u);
    EXPECT_EQ(seen.buttons[0], L"OK");
    EXPECT_TRUE(iconShown);
    EXPECT_TRUE(noPrefix);
}

std::string VersionString(const std::vector<char>& block, const char* name) {
    // The key joins language 0404 and code page 04b0, which is 1200 in decimal: the pair that the
    // Translation entry must hold.
    const std::string key = std::string("\\StringFileInfo\\040404b0\\") + name;
    char* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
        return "<none>";
    return length ? std::string(value) : std::string();
}

TEST(VersionBlockTest, NamesTheProductInChineseTraditional) {
    char module[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, module, MAX_PATH);
    const DWORD size = ::GetFileVersionInfoSizeA(module, nullptr);
    // Zero means that the module has no version block, and nothing after this could be read.
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoA(module, 0, size, block.data()));
    const std::pair<const char*, const char*> strings[] = {
        {"CompanyName", "Velmora"},
        {"FileDescription", "Velmora PC Camera Image Viewer"},
        {"FileVersion", "1, 0, 0, 1"},
        {"InternalName", "PHOVU"},
        {"OriginalFilename", "PHOVU.EXE"},
        {"ProductName", "PHOVU"},
        {"ProductVersion", "1, 0, 0, 1"},
        {"Comments", ""},
        {"LegalTrademarks", ""},
        {"PrivateBuild", ""},
        {"SpecialBuild", ""}};
    for (const auto& entry : strings)
        EXPECT_EQ(VersionString(block, entry.first), entry.second) << entry.first;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    WORD* translation = nullptr;
    ASSERT_TRUE(::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                                 reinterpret_cast<void**>(&translation), &length));
    EXPECT_EQ(translation[0], 0x0404);
    EXPECT_EQ(translation[1], 1200);
}

// The program's manifest asks for common controls 6, so the loader takes comctl32 from that
// side-by-side assembly, not the system directory's version 5 (the test program carries the
// viewer's resources, manifest included). Wine's DllGetVersion says 5.81 for both, so the
// assembly is told by the file the module was loaded from.
TEST(ManifestTest, CommonControlsSixAreActive) {
    const HMODULE controls = ::LoadLibraryA("comctl32.dll");
    ASSERT_NE(controls, nullptr);
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(controls, path, MAX_PATH);
    std::string lower = path;
    // The path's letter case can vary, so it is lowered before the search. The cast to unsigned
    // char is needed because tolower is undefined for negative values other than EOF.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The directory name carries architecture and version, so this matches only the x86 assembly
    // of major version 6.
    EXPECT_NE(lower.find("\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6."),
              std::string::npos)
        << path;
    ::FreeLibrary(controls);
}

TEST(ResourceLanguageTest, EveryResourceIsChineseTraditional) {
    struct Named {
        LPCSTR type;
        UINT id;
    };
    // Several resources share the id IDR_MAINFRAME, so each entry needs its type as well as its
    // id.
    const Named resources[] = {{MAKEINTRESOURCEA(4), IDR_MAINFRAME},  // menu
                               {MAKEINTRESOURCEA(9), IDR_MAINFRAME},  // accelerators
                               {MAKEINTRESOURCEA(2), IDR_MAINFRAME},  // bitmap
                               {MAKEINTRESOURCEA(14), IDR_MAINFRAME}, // icon group
                               {MAKEINTRESOURCEA(14), IDR_PHOVUTYPE},
                               {MAKEINTRESOURCEA(5), IDD_ABOUTBOX},     // dialog
                               {MAKEINTRESOURCEA(241), IDR_MAINFRAME}}; // toolbar
    for (const Named& named : resources)
        EXPECT_NE(::FindResourceExA(nullptr, named.type, MAKEINTRESOURCEA(named.id),
                                    MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL)),
                  nullptr)
            << named.id;
    // The toolbar's strip: 209 x 19 at 4 bits.
    HRSRC bitmap = ::FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_MAINFRAME), MAKEINTRESOURCEA(2));
    ASSERT_NE(bitmap, nullptr);
    // A bitmap resource is stored without the BITMAPFILEHEADER of a .bmp file, so its data begins
    // with the info header.
    const auto* header =
        static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(nullptr, bitmap)));
    EXPECT_EQ(header->biWidth, 209);
    EXPECT_EQ(header->biHeight, 19);
    EXPECT_EQ(header->biBitCount, 4);
    // Fourteen accelerators.
    HACCEL accelerators = ::LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_NE(accelerators, nullptr);
    ACCEL entries[32] = {};
    // The array has room for more than fourteen entries, so a table that has grown gives a larger
    // count instead of being cut to the expected one.
    const int count = ::CopyAcceleratorTableA(accelerators, entries, 32);
    EXPECT_EQ(count, 14);
    int controlO = 0;
    for (int i = 0; i < count; ++i)
        if (entries[i].key == 'O' && (entries[i].fVirt & FCONTROL) &&
            entries[i].cmd == ID_FILE_OPEN)
            ++controlO;
    // Counted instead of merely found, so a second Ctrl+O entry for File Open also fails. This is
    // the key that the Open dialog test presses.
    EXPECT_EQ(controlO, 1);
    ::DestroyAcceleratorTable(accelerators);
}

} // namespace
