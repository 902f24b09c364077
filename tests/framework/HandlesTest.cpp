// The one owner of platform objects, ScopedHandle, on real objects of every kind it is used
// for: each object is given back exactly once, by the owner that holds it last, whichever way
// ownership went (reset, release, move, close, an out-parameter).
#include "framework/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Every kind below gives distinct live objects (index 0, 1, 2) and tells from the system
// alone whether one is still alive.
struct EventKind {
    using Traits = KernelHandleTraits;
    static HANDLE Create(int) { return ::CreateEventA(nullptr, TRUE, FALSE, nullptr); }
    static bool IsAlive(HANDLE handle) {
        DWORD flags = 0;
        return ::GetHandleInformation(handle, &flags) != FALSE;
    }
};

struct FindKind {
    using Traits = FindHandleTraits;
    static HANDLE Create(int) {
        char directory[MAX_PATH] = {};
        ::GetSystemDirectoryA(directory, MAX_PATH);
        WIN32_FIND_DATAA found;
        return ::FindFirstFileA((std::string(directory) + "\\*").c_str(), &found);
    }
    static bool IsAlive(HANDLE search) {
        WIN32_FIND_DATAA found;
        return ::FindNextFileA(search, &found) || ::GetLastError() != ERROR_INVALID_HANDLE;
    }
};

struct RegKeyKind {
    using Traits = RegKeyTraits;
    static HKEY Create(int index) {
        const std::string path = "Software\\CompanionHandlesTest\\" + std::to_string(index);
        HKEY key = nullptr;
        return ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ, nullptr,
                                 &key, nullptr) == ERROR_SUCCESS
                   ? key
                   : nullptr;
    }
    static bool IsAlive(HKEY key) {
        DWORD subkeys = 0;
        return ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
};

struct MenuKind {
    using Traits = MenuTraits;
    static HMENU Create(int) { return ::CreatePopupMenu(); }
    static bool IsAlive(HMENU menu) { return ::IsMenu(menu) != FALSE; }
};

struct AcceleratorKind {
    using Traits = AcceleratorTableTraits;
    static HACCEL Create(int index) {
        ACCEL entry = {FVIRTKEY | FCONTROL, static_cast<WORD>('A' + index),
                       static_cast<WORD>(100 + index)};
        return ::CreateAcceleratorTableA(&entry, 1);
    }
    static bool IsAlive(HACCEL table) { return ::CopyAcceleratorTableA(table, nullptr, 0) > 0; }
};

struct BrushKind {
    using Traits = GdiObjectTraits<HBRUSH>;
    static HBRUSH Create(int index) { return ::CreateSolidBrush(RGB(index * 40, 10, 20)); }
    static bool IsAlive(HBRUSH brush) { return ::GetObjectType(brush) == OBJ_BRUSH; }
};

struct BitmapKind {
    using Traits = GdiObjectTraits<HBITMAP>;
    static HBITMAP Create(int index) { return ::CreateBitmap(4 + index, 4, 1, 32, nullptr); }
    static bool IsAlive(HBITMAP bitmap) { return ::GetObjectType(bitmap) == OBJ_BITMAP; }
};

struct MemoryDCKind {
    using Traits = MemoryDCTraits;
    static HDC Create(int) { return ::CreateCompatibleDC(nullptr); }
    static bool IsAlive(HDC dc) { return ::GetObjectType(dc) == OBJ_MEMDC; }
};

// Libraries no part of the test program loads: each is in the process while an owner holds it.
const char* const LIBRARIES[] = {"msimg32.dll", "dciman32.dll", "avrt.dll"};
struct LibraryKind {
    using Traits = LoadedLibraryTraits;
    static HMODULE Create(int index) { return ::LoadLibraryA(LIBRARIES[index]); }
    static bool IsAlive(HMODULE module) {
        for (const char* name : LIBRARIES)
            if (::GetModuleHandleA(name) == module)
                return true;
        return false;
    }
};

struct GlobalMemoryKind {
    using Traits = GlobalMemoryTraits;
    static HGLOBAL Create(int index) { return ::GlobalAlloc(GMEM_MOVEABLE, 16 + index); }
    static bool IsAlive(HGLOBAL memory) { return ::GlobalSize(memory) != 0; }
};

// The kind's own traits, counting the closes the owner asks for.
template <class Kind> struct CountingTraits : Kind::Traits {
    using Handle = typename Kind::Traits::Handle;
    static inline int closes = 0;
    static bool Close(Handle handle) {
        ++closes;
        return Kind::Traits::Close(handle);
    }
};

template <class Kind> class ScopedHandleTest : public ::testing::Test {
protected:
    using Traits = CountingTraits<Kind>;
    using Owner = ScopedHandle<Traits>;
    using Handle = typename Traits::Handle;

    void SetUp() override {
        Traits::closes = 0;
        for (int index = 0; index < 3; ++index) {
            m_objects[index] = Kind::Create(index);
            ASSERT_TRUE(Traits::IsValid(m_objects[index])) << "object " << index;
            ASSERT_TRUE(Kind::IsAlive(m_objects[index])) << "object " << index;
        }
    }
    void TearDown() override {
        // Whatever a case handed over and did not give back.
        for (Handle object : m_objects)
            if (Kind::IsAlive(object))
                Kind::Traits::Close(object);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\CompanionHandlesTest");
    }

    Handle m_objects[3] = {};
};

using Kinds = ::testing::Types<EventKind, FindKind, RegKeyKind, MenuKind, AcceleratorKind,
                               BrushKind, BitmapKind, MemoryDCKind, LibraryKind, GlobalMemoryKind>;
class KindNames {
public:
    template <class Kind> static std::string GetName(int index) {
        const char* const names[] = {"KernelEvent",  "FileSearch",  "RegistryKey", "Menu",
                                     "Accelerators", "Brush",       "Bitmap",      "MemoryDC",
                                     "Library",      "GlobalMemory"};
        return names[index];
    }
};
TYPED_TEST_SUITE(ScopedHandleTest, Kinds, KindNames);

TYPED_TEST(ScopedHandleTest, GivesItsObjectBackOnceWhenItGoes) {
    const auto object = this->m_objects[0];
    {
        typename TestFixture::Owner owner(object);
        EXPECT_TRUE(owner.IsValid());
        EXPECT_EQ(owner.Get(), object);
    }
    EXPECT_EQ(TestFixture::Traits::closes, 1);
    EXPECT_FALSE(TypeParam::IsAlive(object));
    {
        typename TestFixture::Owner empty;
        EXPECT_FALSE(empty.IsValid());
    }
    EXPECT_EQ(TestFixture::Traits::closes, 1);
}

TYPED_TEST(ScopedHandleTest, ResetGivesTheOldObjectBackAndKeepsTheNew) {
    const auto first = this->m_objects[0];
    const auto second = this->m_objects[1];
    {
        typename TestFixture::Owner owner(first);
        owner.Reset(second);
        EXPECT_EQ(TestFixture::Traits::closes, 1);
        EXPECT_FALSE(TypeParam::IsAlive(first));
        EXPECT_TRUE(TypeParam::IsAlive(second));
        EXPECT_EQ(owner.Get(), second);
        owner.Reset();
        EXPECT_EQ(TestFixture::Traits::closes, 2);
        EXPECT_FALSE(TypeParam::IsAlive(second));
        EXPECT_FALSE(owner.IsValid());
    }
    EXPECT_EQ(TestFixture::Traits::closes, 2);
}

TYPED_TEST(ScopedHandleTest, DetachHandsTheObjectOverWithoutGivingItBack) {
    const auto object = this->m_objects[0];
    {
        typename TestFixture::Owner owner(object);
        EXPECT_EQ(owner.Detach(), object);
        EXPECT_FALSE(owner.IsValid());
    }
    EXPECT_EQ(TestFixture::Traits::closes, 0);
    EXPECT_TRUE(TypeParam::IsAlive(object));
    // The caller that took it gives it back, to an owner once more.
    { typename TestFixture::Owner taker(object); }
    EXPECT_FALSE(TypeParam::IsAlive(object));
    EXPECT_EQ(TestFixture::Traits::closes, 1);
}

TYPED_TEST(ScopedHandleTest, MovesCarryTheObjectAndTheTargetGivesItsOwnBack) {
    const auto first = this->m_objects[0];
    const auto second = this->m_objects[1];
    {
        typename TestFixture::Owner source(first);
        typename TestFixture::Owner moved(std::move(source));
        EXPECT_FALSE(source.IsValid());
        EXPECT_EQ(moved.Get(), first);
        EXPECT_EQ(TestFixture::Traits::closes, 0);

        typename TestFixture::Owner target(second);
        target = std::move(moved);
        EXPECT_EQ(TestFixture::Traits::closes, 1);
        EXPECT_FALSE(TypeParam::IsAlive(second));
        EXPECT_TRUE(TypeParam::IsAlive(first));
        EXPECT_FALSE(moved.IsValid());
        EXPECT_EQ(target.Get(), first);
    }
    EXPECT_EQ(TestFixture::Traits::closes, 2);
    EXPECT_FALSE(TypeParam::IsAlive(first));
}

TYPED_TEST(ScopedHandleTest, CloseGivesTheObjectBackNowWithTheSystemsAnswer) {
    const auto object = this->m_objects[0];
    typename TestFixture::Owner owner(object);
    EXPECT_TRUE(owner.Close());
    EXPECT_FALSE(owner.IsValid());
    EXPECT_FALSE(TypeParam::IsAlive(object));
    EXPECT_FALSE(owner.Close());
    EXPECT_EQ(TestFixture::Traits::closes, 1);
}

TYPED_TEST(ScopedHandleTest, ReceiveGivesTheHeldObjectBackBeforeACallFillsIt) {
    const auto first = this->m_objects[0];
    const auto second = this->m_objects[1];
    {
        typename TestFixture::Owner owner(first);
        *owner.Receive() = second;
        EXPECT_EQ(TestFixture::Traits::closes, 1);
        EXPECT_FALSE(TypeParam::IsAlive(first));
        EXPECT_EQ(owner.Get(), second);
    }
    EXPECT_EQ(TestFixture::Traits::closes, 2);
    EXPECT_FALSE(TypeParam::IsAlive(second));
}

// The kinds' own names are the template with their traits.
TEST(ScopedHandleKinds, NamedOwnersGiveTheirObjectsBack) {
    const HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    { const UniqueHandle owner(event); }
    EXPECT_FALSE(EventKind::IsAlive(event));

    const HMENU menu = ::CreatePopupMenu();
    { const UniqueMenu owner(menu); }
    EXPECT_FALSE(::IsMenu(menu));

    const HBRUSH brush = ::CreateSolidBrush(RGB(1, 2, 3));
    { const UniqueGdiObject<HBRUSH> owner(brush); }
    EXPECT_EQ(::GetObjectType(brush), 0u);

    // An image list cannot be asked after it is gone: the system's own answer to the close
    // tells that it was destroyed, and then the owner is empty.
    UniqueImageList list(::ImageList_Create(16, 16, ILC_COLOR32, 1, 0));
    ASSERT_TRUE(list.IsValid());
    EXPECT_TRUE(list.Close());
    EXPECT_FALSE(list.IsValid());

    void* const memory = ::CoTaskMemAlloc(32);
    ASSERT_NE(memory, nullptr);
    UniqueTaskMemory<void> task(memory);
    EXPECT_TRUE(task.IsValid());
    EXPECT_EQ(task.Detach(), memory);
    ::CoTaskMemFree(memory);
}

// A failed CreateFile answers INVALID_HANDLE_VALUE and a failed CreateEvent null: neither is
// an object to close, for a kernel handle; a file search's empty value is INVALID_HANDLE_VALUE.
TEST(ScopedHandleKinds, EachKindKnowsItsFailureValues) {
    UniqueHandle file(::CreateFileA("Z:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(file.Get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(file.IsValid());
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(UniqueHandle(nullptr).IsValid());
    EXPECT_EQ(UniqueFindHandle().Get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(UniqueFindHandle().IsValid());
}

// A window's context goes back to its window once, and a moved owner carries both.
TEST(ScopedHandleKinds, WindowDCGivesItsContextBackToItsWindowOnce) {
    const HWND window = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr,
                                          ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    HDC dc = nullptr;
    {
        WindowDC first(window);
        ASSERT_TRUE(first.IsValid());
        dc = first.Get();
        WindowDC moved(std::move(first));
        EXPECT_FALSE(first.IsValid());
        EXPECT_EQ(moved.Get(), dc);
        EXPECT_EQ(moved.Window(), window);
    }
    // Given back already: a second release finds nothing to release.
    EXPECT_EQ(::ReleaseDC(window, dc), 0);
    {
        WindowDC whole(window, DCArea::WholeWindow);
        ASSERT_TRUE(whole.IsValid());
        const HDC taken = whole.Get();
        EXPECT_TRUE(whole.Close());
        EXPECT_EQ(::ReleaseDC(window, taken), 0);
    }
    ::DestroyWindow(window);
}

} // namespace
