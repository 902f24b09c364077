// The status register on Wine's registry, and its requests as the simulated driver gets them.
#include "support/ChildProcess.h"
#include "support/ImportHook.h"
#include "support/WineTestSupport.h"
#include "tray/SimulatedCameraFixture.h"

#include "tools/simcam/SimCamStore.h"
#include "tray/controller/StatusRegister.h"
#include "tray/controller/StatusRegisterRules.h"
#include "tray/device/CameraContract.h"

#include "framework/System.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

class StatusKeyTest : public testing::Test {
protected:
    void SetUp() override { DeleteStatusKey(); }
    void TearDown() override { DeleteStatusKey(); }
};

TEST_F(StatusKeyTest, MissingKeyReadsAsZeroAndNoPath) {
    EXPECT_EQ(ReadCameraStatus(), 0u);
    EXPECT_EQ(ReadTrayIconSwitch(), 0u);
    EXPECT_EQ(ReadDebugLevel(), 0);
    std::string path = "left over";
    EXPECT_FALSE(ReadQuickLaunch(path));
    EXPECT_TRUE(path.empty());
}

TEST_F(StatusKeyTest, ReadsTheDwordValues) {
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x1B);
    WriteStatusDword(STATUS_VALUE_TRAY_ICON, 1);
    WriteStatusDword(STATUS_VALUE_DEBUG_LEVEL, 103);
    EXPECT_EQ(ReadCameraStatus(), 0x1Bu);
    EXPECT_EQ(ReadTrayIconSwitch(), 1u);
    EXPECT_EQ(ReadDebugLevel(), 103);
    WriteStatusDword(STATUS_VALUE_DEBUG_LEVEL, 0xFFFFFFFF);
    EXPECT_EQ(ReadDebugLevel(), -1); // signed
}

TEST_F(StatusKeyTest, ValueThatIsNotFourBytesOfDwordReadsAsZero) {
    const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    WriteStatusBytes(STATUS_VALUE_CAMERA_STATUS, REG_BINARY, eight, sizeof eight);
    WriteStatusBytes(STATUS_VALUE_DEBUG_LEVEL, REG_SZ, "103", 4);
    EXPECT_EQ(ReadCameraStatus(), 0u);
    EXPECT_EQ(ReadDebugLevel(), 0);
}

TEST_F(StatusKeyTest, QuickLaunchReadsTheSameWithOrWithoutTerminator) {
    const std::string path = "C:\\Tools\\a.exe";
    ASSERT_EQ(path.size(), 14u);
    WriteStatusBytes(STATUS_VALUE_QUICK_LAUNCH, REG_SZ, path.data(), 14);
    std::string text;
    EXPECT_TRUE(ReadQuickLaunch(text));
    EXPECT_EQ(text, path);
    WriteStatusBytes(STATUS_VALUE_QUICK_LAUNCH, REG_SZ, path.c_str(), 15);
    EXPECT_TRUE(ReadQuickLaunch(text));
    EXPECT_EQ(text, path);
}

// The user's own value and the machine-wide one are read alike.
struct QuickLaunchStore {
    const char* name;
    void (*write)(DWORD type, const void* data, DWORD size);
};

const QuickLaunchStore QUICK_LAUNCH_STORES[] = {
    {"machine", [](DWORD type, const void* data,
                   DWORD size) { WriteStatusBytes(STATUS_VALUE_QUICK_LAUNCH, type, data, size); }},
    {"user", WriteUserQuickLaunchBytes},
};

TEST_F(StatusKeyTest, QuickLaunchAt511CharactersAndBeyond) {
    const std::string longest = "C:\\" + std::string(508, 'q');
    ASSERT_EQ(longest.size(), 511u);
    const std::string tooLong = longest + "q";
    for (const QuickLaunchStore& store : QUICK_LAUNCH_STORES) {
        DeleteStatusKey();
        std::string text;
        store.write(REG_SZ, longest.data(), 511);
        EXPECT_TRUE(ReadQuickLaunch(text)) << store.name;
        EXPECT_EQ(text, longest) << store.name;
        store.write(REG_SZ, longest.c_str(), 512);
        EXPECT_TRUE(ReadQuickLaunch(text)) << store.name;
        EXPECT_EQ(text, longest) << store.name;
        store.write(REG_SZ, tooLong.data(), 512);
        EXPECT_FALSE(ReadQuickLaunch(text)) << store.name;
        EXPECT_TRUE(text.empty()) << store.name;
        store.write(REG_SZ, tooLong.c_str(), 513);
        EXPECT_FALSE(ReadQuickLaunch(text)) << store.name;
        store.write(REG_DWORD, "\1\0\0\0", 4);
        EXPECT_FALSE(ReadQuickLaunch(text)) << store.name;
    }
    // What the user stored is read, though the machine-wide value is one the reader refuses.
    DeleteStatusKey();
    WriteStatusBytes(STATUS_VALUE_QUICK_LAUNCH, REG_SZ, tooLong.c_str(), 513);
    WriteQuickLaunch(longest);
    std::string text;
    EXPECT_TRUE(ReadQuickLaunch(text));
    EXPECT_EQ(text, longest);
}

// The user's choice comes first, an empty one included; the machine-wide value (what setup
// or an administrator stored) stands in only where the user has none.
TEST_F(StatusKeyTest, QuickLaunchIsTheUsersOwnBeforeTheMachineWide) {
    struct Case {
        const char* user;    // null: no value of the user's
        const char* machine; // null: no machine-wide value
        bool read;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, nullptr, false, ""},
        {nullptr, "C:\\machine.exe", true, "C:\\machine.exe"},
        {"C:\\user.exe", nullptr, true, "C:\\user.exe"},
        {"C:\\user.exe", "C:\\machine.exe", true, "C:\\user.exe"},
        {"", "C:\\machine.exe", true, ""},
    };
    for (const Case& c : cases) {
        DeleteStatusKey();
        if (c.machine)
            WriteStatusBytes(STATUS_VALUE_QUICK_LAUNCH, REG_SZ, c.machine,
                             static_cast<DWORD>(std::strlen(c.machine)));
        if (c.user)
            WriteUserQuickLaunchBytes(REG_SZ, c.user, static_cast<DWORD>(std::strlen(c.user)));
        std::string text = "left over";
        EXPECT_EQ(ReadQuickLaunch(text), c.read)
            << (c.user ? c.user : "-") << " / " << (c.machine ? c.machine : "-");
        EXPECT_EQ(text, c.text) << (c.user ? c.user : "-") << " / "
                                << (c.machine ? c.machine : "-");
    }
}

TEST_F(StatusKeyTest, WriteQuickLaunchStoresTheCharactersWithoutTerminator) {
    const std::string path = "C:\\Program Files\\Photo Tool\\50%.exe";
    WriteStatusBytes(STATUS_VALUE_QUICK_LAUNCH, REG_SZ, "C:\\machine.exe", 14);
    EXPECT_TRUE(WriteQuickLaunch(path));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(ReadUserQuickLaunchRaw(type, bytes));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The length handed over is the text's; the registry itself adds a terminator to string
    // data whose next byte in memory is a NUL (Windows NT does, and Wine does as NT), so a
    // path reads back the same whether it was handed over with its terminator or without.
    if (bytes.size() == path.size() + 1 && bytes.back() == '\0')
        bytes.pop_back();
    EXPECT_EQ(bytes, path);
    std::string text;
    EXPECT_TRUE(ReadQuickLaunch(text));
    EXPECT_EQ(text, path);
    // An empty text has no character for the registry to add one after: what is stored is
    // exactly what was handed over, nothing at all, and a terminator counted in would show.
    EXPECT_TRUE(WriteQuickLaunch(""));
    ASSERT_TRUE(ReadUserQuickLaunchRaw(type, bytes));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(bytes.size(), 0u) << "stored with a terminator";
    EXPECT_TRUE(ReadQuickLaunch(text));
    EXPECT_TRUE(text.empty());
    // The machine-wide value is never the one stored.
    ASSERT_TRUE(ReadStatusRaw(STATUS_VALUE_QUICK_LAUNCH, type, bytes));
    EXPECT_EQ(bytes.substr(0, bytes.find('\0')), "C:\\machine.exe");
}

// A user stores a choice where the machine-wide key is missing (nothing of it is made), and a
// store the registry refuses is reported as such, with nothing stored. Under a volatile parent
// key the registry refuses a lasting child, as Windows refuses a standard user the machine key.
TEST_F(StatusKeyTest, WriteQuickLaunchSaysWhetherTheUsersChoiceWasStored) {
    EXPECT_TRUE(WriteQuickLaunch("C:\\x.exe"));
    std::string text;
    EXPECT_TRUE(ReadQuickLaunch(text));
    EXPECT_EQ(text, "C:\\x.exe");
    EXPECT_FALSE(RegistryKeyExists(STATUS_KEY_PATH, StatusKeyView()));

    DeleteStatusKey();
    UniqueRegKey refusing;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Velmora\\KORVID96", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, refusing.Receive(),
                              nullptr),
              ERROR_SUCCESS);
    WriteStatusBytes(STATUS_VALUE_QUICK_LAUNCH, REG_SZ, "C:\\machine.exe", 14);
    EXPECT_FALSE(WriteQuickLaunch("C:\\x.exe"));
    EXPECT_TRUE(ReadQuickLaunch(text));
    EXPECT_EQ(text, "C:\\machine.exe");
    DWORD type = 0;
    std::string bytes;
    EXPECT_FALSE(ReadUserQuickLaunchRaw(type, bytes));
}

// The key for reading is held open between reads; a held key that is deleted is no longer
// the key of that path, whatever is made there next.
TEST_F(StatusKeyTest, AKeyDeletedAndMadeAgainIsReadAsItIsNow) {
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x1B);
    WriteStatusDword(STATUS_VALUE_DEBUG_LEVEL, 103);
    EXPECT_EQ(ReadCameraStatus(), 0x1Bu);
    for (uint32_t round = 1; round <= 3; ++round) {
        // Made again before any read in between, then deleted and read while missing.
        DeleteStatusKey();
        WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, round);
        EXPECT_EQ(ReadCameraStatus(), round) << round;
        EXPECT_EQ(ReadDebugLevel(), 0) << round; // the old key's value went with it
        DeleteStatusKey();
        EXPECT_EQ(ReadCameraStatus(), 0u) << round;
        std::string text = "left over";
        EXPECT_FALSE(ReadQuickLaunch(text)) << round;
        EXPECT_TRUE(text.empty()) << round;
        WriteStatusDword(STATUS_VALUE_TRAY_ICON, round);
        WriteStatusBytes(STATUS_VALUE_QUICK_LAUNCH, REG_SZ, "C:\\a.exe", 8);
        EXPECT_EQ(ReadTrayIconSwitch(), round) << round;
        EXPECT_EQ(ReadCameraStatus(), 0u) << round; // no such value in the new key
        EXPECT_TRUE(ReadQuickLaunch(text)) << round;
        EXPECT_EQ(text, "C:\\a.exe") << round;
        WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x10 | round);
        EXPECT_EQ(ReadCameraStatus(), 0x10u | round) << round;
    }
}

TEST_F(StatusKeyTest, AKeyMissingAtFirstIsFoundOnceItIsMade) {
    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(ReadCameraStatus(), 0u);
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x01);
    EXPECT_EQ(ReadCameraStatus(), 0x01u);
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x09);
    EXPECT_EQ(ReadCameraStatus(), 0x09u);
    // A value that stops being a DWORD, and one that is added, on the key already held.
    WriteStatusBytes(STATUS_VALUE_CAMERA_STATUS, REG_SZ, "9", 2);
    EXPECT_EQ(ReadCameraStatus(), 0u);
    WriteStatusDword(STATUS_VALUE_DEBUG_LEVEL, 101);
    EXPECT_EQ(ReadDebugLevel(), 101);
}

TEST(StatusRegister, Wow64AnswerFollowsTheProcess) {
    BOOL flag = FALSE;
    const bool expected = IsWow64Process(GetCurrentProcess(), &flag) && flag == 1;
    EXPECT_EQ(IsRunningOnWow64(), expected);
}

struct ChangeCase {
    uint32_t before;
    bool set;
    uint32_t mask;
    uint32_t after;
    const char* logLine;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << std::hex << "0x" << c.before << (c.set ? " set 0x" : " cleared 0x") << c.mask;
}

class StatusChangeOnCamera : public SimulatedCameraTest,
                             public testing::WithParamInterface<ChangeCase> {};

TEST_P(StatusChangeOnCamera, ReachesTheDriverAsProperty18) {
    const ChangeCase& c = GetParam();
    OpenCamera();
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, c.before);
    ClearRequestLog();
    if (c.set)
        SetCameraStatus(c.mask);
    else
        ClearCameraStatus(c.mask);
    const std::vector<std::string> lines = SimCamLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.logLine);
    EXPECT_EQ(ReadCameraStatus(), c.after); // stored by the driver
}

INSTANTIATE_TEST_SUITE_P(
    Examples, StatusChangeOnCamera,
    testing::Values(ChangeCase{0x1B, false, 0x08, 0x13, "set 18 0x5 0x13 0x0 0x0"},
                    ChangeCase{0x01, true, 0x10, 0x11, "set 18 0x5 0x11 0x0 0x0"},
                    ChangeCase{0x21, false, 0x1F, 0x20, "set 18 0x5 0x20 0x0 0x0"}));

TEST_F(SimulatedCameraTest, ClearWithTheKeyMissingSendsZero) {
    OpenCamera();
    DeleteStatusKey();
    ClearRequestLog();
    ClearCameraStatus(STATUS_BUTTON);
    const std::vector<std::string> lines = SimCamLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "set 18 0x5 0x0 0x0 0x0");
    uint32_t status = 0xFF;
    EXPECT_TRUE(ReadStatusDword(STATUS_VALUE_CAMERA_STATUS, status));
    EXPECT_EQ(status, 0u);
}

TEST_F(SimulatedCameraTest, NothingReachesTheDriverWhileNoDeviceIsOpen) {
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x01);
    ClearRequestLog();
    SetCameraStatus(STATUS_SELF_TIMER);
    ClearCameraStatus(STATUS_PRESENT);
    EXPECT_TRUE(SimCamLogLines().empty());
    EXPECT_EQ(ReadCameraStatus(), 0x01u);
}

} // namespace

// The tick's watch on the shared key, against Wine's registry: a change of any kind is told
// at the next question, nothing else is, and a key it cannot watch is read every time.
class StatusWatchTest : public testing::Test {
protected:
    void SetUp() override { DeleteStatusKey(); }
    void TearDown() override { DeleteStatusKey(); }

    // The change notice comes from the system's wait thread: a moment after the change.
    static bool ToldWithin(CRegistryChangeWatch& watch, DWORD ms) {
        return WaitUntil(ms, [&] { return watch.TakeChange(); });
    }
    static bool QuietFor(CRegistryChangeWatch& watch, DWORD ms) {
        return !WaitUntil(ms, [&] { return watch.TakeChange(); });
    }
    static CRegistryChangeWatch* NewWatch(const char* tree = STATUS_WATCH_TREE) {
        return new CRegistryChangeWatch(HKEY_LOCAL_MACHINE, tree,
                                        StatusKeyAccess(StatusKeyUse::Watch, IsRunningOnWow64()));
    }
};

TEST_F(StatusWatchTest, EachKindOfChangeIsToldOnceAndNothingElse) {
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x01);
    std::unique_ptr<CRegistryChangeWatch> watch(NewWatch());
    EXPECT_TRUE(watch->TakeChange()); // the first question: nothing read yet
    EXPECT_TRUE(watch->Watching());
    EXPECT_TRUE(QuietFor(*watch, 300));

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a bit set", [] { WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x03); }},
        {"another value", [] { WriteStatusDword(STATUS_VALUE_DEBUG_LEVEL, 103); }},
        {"a value deleted",
         [] {
             UniqueRegKey key;
             ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, STATUS_KEY_PATH, 0,
                                     KEY_SET_VALUE | StatusKeyView(), key.Receive()),
                       ERROR_SUCCESS);
             ASSERT_EQ(RegDeleteValueA(key.Get(), STATUS_VALUE_DEBUG_LEVEL), ERROR_SUCCESS);
         }},
    };
    for (const auto& change : changes) {
        change.second();
        EXPECT_TRUE(ToldWithin(*watch, 2000)) << change.first;
        EXPECT_TRUE(QuietFor(*watch, 200)) << change.first;
        EXPECT_TRUE(watch->Watching()) << change.first;
    }
}

// The driver's write as the tick's answer is being given: in the wait for the change notice to
// be armed again, once it is armed, so the change comes after the notice and before the tick
// reads. Each question that arms the notice takes one such write, when one is due.
namespace {

using NotifyFunction = LONG(WINAPI*)(HKEY, BOOL, DWORD, HANDLE, BOOL);
NotifyFunction g_pArmNotice = nullptr;
std::atomic<uint32_t> g_nStatusWrittenOnArm{0};

LONG WINAPI ArmThenWriteStatus(HKEY key, BOOL subtree, DWORD filter, HANDLE event, BOOL async) {
    const LONG result = g_pArmNotice(key, subtree, filter, event, async);
    const uint32_t value = g_nStatusWrittenOnArm.exchange(0);
    if (result == ERROR_SUCCESS && value != 0) {
        WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, value);
        // Time for the system's wait thread to take the notice before the answer is given.
        ::Sleep(200);
    }
    return result;
}

} // namespace

TEST_F(StatusWatchTest, AChangeRightAfterAnAnswerIsToldAtTheNextQuestion) {
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0);
    std::unique_ptr<CRegistryChangeWatch> watch(NewWatch());
    ScopedImportHook arming("advapi32", "RegNotifyChangeKeyValue",
                            reinterpret_cast<void*>(&ArmThenWriteStatus));
    ASSERT_TRUE(arming.Installed());
    g_pArmNotice = arming.OriginalAs<NotifyFunction>();
    ASSERT_TRUE(watch->TakeChange());
    for (uint32_t round = 1; round <= 5; ++round) {
        // A change after the tick's read; the "yes" that tells it arms the notice again, and
        // the driver writes once more just then.
        WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x100 + round);
        g_nStatusWrittenOnArm = round;
        ASSERT_TRUE(ToldWithin(*watch, 2000)) << round;
        ASSERT_EQ(g_nStatusWrittenOnArm.load(), 0u) << "the notice was not armed again";
        uint32_t status = 0;
        ASSERT_TRUE(ReadCameraStatusValue(status));
        EXPECT_EQ(status, round);
        // The read saw it, and the watch still tells it: what it does not tell is never read
        // again, and a notice that fired untold is not armed again.
        EXPECT_TRUE(ToldWithin(*watch, 2000)) << round;
        EXPECT_TRUE(watch->Watching()) << round;
    }
    // And a later change, with nothing in between, is told as any other.
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x1F);
    EXPECT_TRUE(ToldWithin(*watch, 2000));
}

TEST_F(StatusWatchTest, AKeyDeletedAndMadeAgainIsFollowed) {
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x01);
    std::unique_ptr<CRegistryChangeWatch> watch(NewWatch());
    ASSERT_TRUE(watch->TakeChange());
    DeleteStatusKey();
    EXPECT_TRUE(ToldWithin(*watch, 2000));
    EXPECT_TRUE(QuietFor(*watch, 300));
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x11);
    EXPECT_TRUE(ToldWithin(*watch, 2000));
    EXPECT_TRUE(QuietFor(*watch, 300));
    // And the new key's changes are told.
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x13);
    EXPECT_TRUE(ToldWithin(*watch, 2000));
    EXPECT_TRUE(watch->Watching());
}

TEST_F(StatusWatchTest, AKeyMissingAtFirstIsToldWhenItIsMade) {
    std::unique_ptr<CRegistryChangeWatch> watch(NewWatch());
    EXPECT_TRUE(watch->TakeChange());
    EXPECT_TRUE(QuietFor(*watch, 300));
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x01);
    EXPECT_TRUE(ToldWithin(*watch, 2000));
}

TEST_F(StatusWatchTest, ATreeThatCannotBeWatchedSaysYesEveryTime) {
    std::unique_ptr<CRegistryChangeWatch> watch(NewWatch("SOFTWARE\\Velmora\\NoSuchTree"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(watch->TakeChange());
        EXPECT_FALSE(watch->Watching());
    }
}

// Pages that held watches now gone: inaccessible, so a wait thread that still reaches one
// faults; the fault is counted here and the page opened again for it to go on.
namespace {

BYTE* g_pGoneWatchPages = nullptr;
SIZE_T g_nGoneWatchPagesSize = 0;
std::atomic<int> g_nGoneWatchVisits{0};

LONG CALLBACK CountVisitToAGoneWatch(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    BYTE* address = reinterpret_cast<BYTE*>(record->ExceptionInformation[1]);
    if (!g_pGoneWatchPages || address < g_pGoneWatchPages ||
        address >= g_pGoneWatchPages + g_nGoneWatchPagesSize)
        return EXCEPTION_CONTINUE_SEARCH;
    ++g_nGoneWatchVisits;
    MEMORY_BASIC_INFORMATION region = {};
    ::VirtualQuery(address, &region, sizeof region);
    DWORD previous = 0;
    ::VirtualProtect(region.BaseAddress, 1, PAGE_READWRITE, &previous);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The pages for the watches of one test, and the handler that counts visits to them.
class GoneWatchPages {
public:
    explicit GoneWatchPages(SIZE_T pages) {
        SYSTEM_INFO system = {};
        ::GetSystemInfo(&system);
        m_nPage = system.dwPageSize;
        g_nGoneWatchVisits = 0;
        g_nGoneWatchPagesSize = m_nPage * pages;
        g_pGoneWatchPages = static_cast<BYTE*>(::VirtualAlloc(
            nullptr, g_nGoneWatchPagesSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        m_pHandler = ::AddVectoredExceptionHandler(1, CountVisitToAGoneWatch);
    }
    ~GoneWatchPages() {
        if (m_pHandler)
            ::RemoveVectoredExceptionHandler(m_pHandler);
        BYTE* pages = g_pGoneWatchPages;
        g_pGoneWatchPages = nullptr;
        if (pages)
            ::VirtualFree(pages, 0, MEM_RELEASE);
    }
    GoneWatchPages(const GoneWatchPages&) = delete;
    GoneWatchPages& operator=(const GoneWatchPages&) = delete;

    bool Valid() const { return g_pGoneWatchPages && m_pHandler; }
    SIZE_T PageSize() const { return m_nPage; }
    BYTE* Page(SIZE_T index) const { return g_pGoneWatchPages + m_nPage * index; }
    bool Close(SIZE_T index) const {
        DWORD previous = 0;
        return ::VirtualProtect(Page(index), m_nPage, PAGE_NOACCESS, &previous) != FALSE;
    }

private:
    SIZE_T m_nPage = 0;
    void* m_pHandler = nullptr;
};

} // namespace

TEST_F(StatusWatchTest, WatchesGoneWhileTheKeyChangesLeaveNothingBehind) {
    // A watch ended with its notice armed, while the key keeps changing: the wait thread
    // must not reach the object after it is gone. Each watch lives in a page of its own that
    // is closed to every access as soon as the watch has ended. Every other one ends with a
    // change just made, its notice on its way; the others with nothing under way, so that
    // the end of the watch itself is what the wait thread may hear of.
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0);
    constexpr uint32_t ROUNDS = 30;
    GoneWatchPages pages(ROUNDS);
    ASSERT_TRUE(pages.Valid());
    ASSERT_LE(sizeof(CRegistryChangeWatch), pages.PageSize());
    for (uint32_t round = 0; round < ROUNDS; ++round) {
        CRegistryChangeWatch* watch = new (pages.Page(round))
            CRegistryChangeWatch(HKEY_LOCAL_MACHINE, STATUS_WATCH_TREE,
                                 StatusKeyAccess(StatusKeyUse::Watch, IsRunningOnWow64()));
        EXPECT_TRUE(watch->TakeChange());
        EXPECT_TRUE(watch->Watching());
        if (round % 2 == 0)
            WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x100 + round);
        watch->~CRegistryChangeWatch();
        ASSERT_TRUE(pages.Close(round));
        WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, round + 1);
    }
    ::Sleep(500);
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x1F);
    ::Sleep(500);
    EXPECT_EQ(g_nGoneWatchVisits.load(), 0) << "the wait thread reached watches that were gone";
}
