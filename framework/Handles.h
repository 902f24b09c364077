// Owners of platform objects, so that every path releases what it obtained: one owner template
// (ScopedHandle) with a traits class per kind, and the scoped things that are not handles.
// (Interface references have their own header, ComRef.h.)
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <objbase.h>
#include <oleauto.h>

#include <utility>

// Owns one platform object of the kind its traits describe, and gives it back to the system
// exactly once: when the owner goes, is reset or closed. Moved, never copied. The traits give
//   Handle                 the type held;
//   Handle Null()          the value an empty owner holds;
//   bool IsValid(Handle)   whether a value is an object to give back (some calls fail with
//                          null, others with INVALID_HANDLE_VALUE: the kind decides);
//   bool Close(Handle)     gives a valid one back, true when the system agreed.
template <class Traits> class ScopedHandle {
public:
    using Handle = typename Traits::Handle;

    ScopedHandle() = default;
    explicit ScopedHandle(Handle handle) : m_handle(handle) {}
    ~ScopedHandle() { Reset(); }
    ScopedHandle(ScopedHandle&& other) noexcept : m_handle(other.Detach()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    Handle Get() const { return m_handle; }
    bool IsValid() const { return Traits::IsValid(m_handle); }
    // Gives back the object held, if any, and takes `handle` instead.
    void Reset(Handle handle = Traits::Null()) {
        const Handle previous = std::exchange(m_handle, handle);
        if (Traits::IsValid(previous))
            Traits::Close(previous);
    }
    // Hands the object over, to a caller that gives it back itself; the owner is empty.
    Handle Detach() { return std::exchange(m_handle, Traits::Null()); }
    // Gives the object back now, with the system's answer (false when there was none): for a
    // file whose last writes only count when the close succeeds.
    bool Close() {
        const Handle previous = Detach();
        return Traits::IsValid(previous) && Traits::Close(previous);
    }
    // For the out-parameter of a call that hands an object over; gives back the one held first.
    Handle* Receive() {
        Reset();
        return &m_handle;
    }

private:
    Handle m_handle = Traits::Null();
};

// A kernel handle (event, mutex, thread, process, file, mapping), closed with CloseHandle.
// Calls that fail with null (CreateEvent, OpenProcess) and those that fail with
// INVALID_HANDLE_VALUE (CreateFile) are both taken: neither value is ever closed.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle Null() { return nullptr; }
    static bool IsValid(Handle handle) {
        return handle != nullptr && handle != INVALID_HANDLE_VALUE;
    }
    static bool Close(Handle handle) { return ::CloseHandle(handle) != FALSE; }
};
using UniqueHandle = ScopedHandle<KernelHandleTraits>;

// A file search of FindFirstFile, which fails with INVALID_HANDLE_VALUE; ended with FindClose.
struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Null() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle handle) {
        return handle != nullptr && handle != INVALID_HANDLE_VALUE;
    }
    static bool Close(Handle handle) { return ::FindClose(handle) != FALSE; }
};
using UniqueFindHandle = ScopedHandle<FindHandleTraits>;

// An open registry key, closed with RegCloseKey.
struct RegKeyTraits {
    using Handle = HKEY;
    static Handle Null() { return nullptr; }
    static bool IsValid(Handle key) { return key != nullptr; }
    static bool Close(Handle key) { return ::RegCloseKey(key) == ERROR_SUCCESS; }
};
using UniqueRegKey = ScopedHandle<RegKeyTraits>;

// A menu loaded or created but not attached to a window, destroyed with DestroyMenu.
struct MenuTraits {
    using Handle = HMENU;
    static Handle Null() { return nullptr; }
    static bool IsValid(Handle menu) { return menu != nullptr; }
    static bool Close(Handle menu) { return ::DestroyMenu(menu) != FALSE; }
};
using UniqueMenu = ScopedHandle<MenuTraits>;

// An accelerator table created from entries, destroyed with DestroyAcceleratorTable.
struct AcceleratorTableTraits {
    using Handle = HACCEL;
    static Handle Null() { return nullptr; }
    static bool IsValid(Handle table) { return table != nullptr; }
    static bool Close(Handle table) { return ::DestroyAcceleratorTable(table) != FALSE; }
};
using UniqueAcceleratorTable = ScopedHandle<AcceleratorTableTraits>;

// An image list of the common controls, destroyed with ImageList_Destroy.
struct ImageListTraits {
    using Handle = HIMAGELIST;
    static Handle Null() { return nullptr; }
    static bool IsValid(Handle list) { return list != nullptr; }
    static bool Close(Handle list) { return ::ImageList_Destroy(list) != FALSE; }
};
using UniqueImageList = ScopedHandle<ImageListTraits>;

// A GDI object (bitmap, brush, pen, font, region) of type T, deleted with DeleteObject.
template <class T> struct GdiObjectTraits {
    using Handle = T;
    static Handle Null() { return nullptr; }
    static bool IsValid(Handle object) { return object != nullptr; }
    static bool Close(Handle object) { return ::DeleteObject(object) != FALSE; }
};
template <class T> using UniqueGdiObject = ScopedHandle<GdiObjectTraits<T>>;

// A memory device context (CreateCompatibleDC), deleted with DeleteDC.
struct MemoryDCTraits {
    using Handle = HDC;
    static Handle Null() { return nullptr; }
    static bool IsValid(Handle dc) { return dc != nullptr; }
    static bool Close(Handle dc) { return ::DeleteDC(dc) != FALSE; }
};
using UniqueMemoryDC = ScopedHandle<MemoryDCTraits>;

// A window's device context and the window it came from: ReleaseDC needs both.
struct WindowDCHandle {
    HWND window;
    HDC dc;
};
struct WindowDCTraits {
    using Handle = WindowDCHandle;
    static Handle Null() { return {nullptr, nullptr}; }
    static bool IsValid(Handle handle) { return handle.dc != nullptr; }
    static bool Close(Handle handle) { return ::ReleaseDC(handle.window, handle.dc) == 1; }
};

// Which part of a window a WindowDC draws on: the client area (GetDC) or the whole window,
// frame included (GetWindowDC).
enum class DCArea { Client, WholeWindow };

// A window's device context (the screen's for a null window), given back with ReleaseDC: the
// owner template over the pair, whose Get() is the context itself.
class WindowDC : private ScopedHandle<WindowDCTraits> {
public:
    WindowDC() = default;
    explicit WindowDC(HWND window, DCArea area = DCArea::Client)
        : ScopedHandle(
              {window, area == DCArea::WholeWindow ? ::GetWindowDC(window) : ::GetDC(window)}) {}
    using ScopedHandle::Close;
    using ScopedHandle::Detach;
    using ScopedHandle::IsValid;
    using ScopedHandle::Reset;
    HDC Get() const { return ScopedHandle::Get().dc; }
    HWND Window() const { return ScopedHandle::Get().window; }
};

// A library loaded by this program (LoadLibrary), freed with FreeLibrary.
struct LoadedLibraryTraits {
    using Handle = HMODULE;
    static Handle Null() { return nullptr; }
    static bool IsValid(Handle module) { return module != nullptr; }
    static bool Close(Handle module) { return ::FreeLibrary(module) != FALSE; }
};
using LoadedLibrary = ScopedHandle<LoadedLibraryTraits>;

// Memory from the COM task allocator that a call hands over (a display name, an array of
// page identifiers), freed with CoTaskMemFree.
template <class T> struct TaskMemoryTraits {
    using Handle = T*;
    static Handle Null() { return nullptr; }
    static bool IsValid(Handle memory) { return memory != nullptr; }
    static bool Close(Handle memory) {
        ::CoTaskMemFree(memory);
        return true;
    }
};
template <class T> using UniqueTaskMemory = ScopedHandle<TaskMemoryTraits<T>>;

// Memory of GlobalAlloc that a call hands over (a print dialog's settings), freed with
// GlobalFree.
struct GlobalMemoryTraits {
    using Handle = HGLOBAL;
    static Handle Null() { return nullptr; }
    static bool IsValid(Handle memory) { return memory != nullptr; }
    static bool Close(Handle memory) { return ::GlobalFree(memory) == nullptr; }
};
using UniqueGlobalMemory = ScopedHandle<GlobalMemoryTraits>;

// An object selected into a context for a scope; the previous one goes back at the end.
class ScopedSelection {
public:
    ScopedSelection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(::SelectObject(dc, object)) {}
    ~ScopedSelection() {
        if (IsValid())
            ::SelectObject(m_dc, m_previous);
    }
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;
    // Whether the object was selected (and the previous one will go back).
    bool IsValid() const { return m_previous && m_previous != HGDI_ERROR; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// COM on this thread, as a single-threaded apartment, for the owner's lifetime. A thread where
// it was already started gets S_FALSE and is balanced all the same; a refusal is not. A program
// that loads COM only when it needs it hands over the two functions it found (both or neither;
// without them the apartment is refused with CO_E_NOTINITIALIZED).
class ComApartment {
public:
    using InitializeFunction = HRESULT(WINAPI*)(LPVOID);
    using UninitializeFunction = void(WINAPI*)();

    ComApartment() : ComApartment(::CoInitialize, ::CoUninitialize) {}
    ComApartment(InitializeFunction initialize, UninitializeFunction uninitialize)
        : m_uninitialize(uninitialize),
          m_hResult(initialize && uninitialize ? initialize(nullptr) : CO_E_NOTINITIALIZED) {}
    ~ComApartment() {
        if (IsValid())
            m_uninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    HRESULT Result() const { return m_hResult; }
    // Whether COM was started (and will be ended) for this owner.
    bool IsValid() const { return SUCCEEDED(m_hResult); }

private:
    UninitializeFunction m_uninitialize;
    HRESULT m_hResult;
};

// A VARIANT cleared (its string or interface released) when its owner goes.
class ScopedVariant {
public:
    ScopedVariant() { ::VariantInit(&m_value); }
    ~ScopedVariant() { Reset(); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    VARIANT* Get() { return &m_value; }
    // Clears the value held; the variant is empty again.
    void Reset() { ::VariantClear(&m_value); }

private:
    VARIANT m_value;
};

// A Win32 critical section, and the guard that holds it for one scope.
class CCriticalSection {
public:
    CCriticalSection() { InitializeCriticalSection(&m_section); }
    ~CCriticalSection() { DeleteCriticalSection(&m_section); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter() { EnterCriticalSection(&m_section); }
    void Leave() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

class CCriticalSectionLock {
public:
    explicit CCriticalSectionLock(CCriticalSection& section) : m_section(section) {
        m_section.Enter();
    }
    ~CCriticalSectionLock() { m_section.Leave(); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

private:
    CCriticalSection& m_section;
};
