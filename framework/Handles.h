// Owners of platform objects, so that every path releases what it obtained: kernel handles,
// registry keys, GDI objects and selections, menus, COM on a thread, task memory, VARIANTs.
// (Interface references have their own header, ComRef.h.)
#pragma once

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <utility>

// A GDI object (bitmap, brush, pen, font) deleted when its owner goes.
template <class T> class UniqueGdiObject {
public:
    UniqueGdiObject() = default;
    explicit UniqueGdiObject(T object) : m_object(object) {}
    ~UniqueGdiObject() { Reset(); }
    UniqueGdiObject(UniqueGdiObject&& other) noexcept : m_object(other.Release()) {}
    UniqueGdiObject& operator=(UniqueGdiObject&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueGdiObject(const UniqueGdiObject&) = delete;
    UniqueGdiObject& operator=(const UniqueGdiObject&) = delete;

    T Get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    T Release() { return std::exchange(m_object, nullptr); }
    void Reset(T object = nullptr) {
        if (m_object)
            ::DeleteObject(m_object);
        m_object = object;
    }

private:
    T m_object = nullptr;
};

// A memory device context, deleted when its owner goes.
class UniqueMemoryDC {
public:
    UniqueMemoryDC() = default;
    explicit UniqueMemoryDC(HDC dc) : m_dc(dc) {}
    ~UniqueMemoryDC() { Reset(); }
    UniqueMemoryDC(const UniqueMemoryDC&) = delete;
    UniqueMemoryDC& operator=(const UniqueMemoryDC&) = delete;
    HDC Get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }
    void Reset(HDC dc = nullptr) {
        if (m_dc)
            ::DeleteDC(m_dc);
        m_dc = dc;
    }

private:
    HDC m_dc = nullptr;
};

// Which part of a window a WindowDC draws on: the client area (GetDC) or the whole window,
// frame included (GetWindowDC).
enum class DCArea { Client, WholeWindow };

// A window's device context, given back with ReleaseDC.
class WindowDC {
public:
    explicit WindowDC(HWND window, DCArea area = DCArea::Client)
        : m_window(window),
          m_dc(area == DCArea::WholeWindow ? ::GetWindowDC(window) : ::GetDC(window)) {}
    ~WindowDC() {
        if (m_dc)
            ::ReleaseDC(m_window, m_dc);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC Get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// An object selected into a context for a scope; the previous one goes back at the end.
class ScopedSelection {
public:
    ScopedSelection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(::SelectObject(dc, object)) {}
    ~ScopedSelection() {
        if (m_previous && m_previous != HGDI_ERROR)
            ::SelectObject(m_dc, m_previous);
    }
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// A kernel handle closed when its owner goes.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : m_handle(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept
        : m_handle(std::exchange(other.m_handle, nullptr)) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE handle = nullptr) {
        if (Valid())
            ::CloseHandle(m_handle);
        m_handle = handle;
    }
    // For a file whose last writes only count when the close succeeds.
    bool Close() {
        const bool closed = Valid() && ::CloseHandle(m_handle) != FALSE;
        m_handle = nullptr;
        return closed;
    }

private:
    HANDLE m_handle = nullptr;
};

// An open registry key closed when its owner goes.
class UniqueRegKey {
public:
    UniqueRegKey() = default;
    explicit UniqueRegKey(HKEY key) : m_key(key) {}
    ~UniqueRegKey() { Reset(); }
    UniqueRegKey(UniqueRegKey&& other) noexcept : m_key(std::exchange(other.m_key, nullptr)) {}
    UniqueRegKey(const UniqueRegKey&) = delete;
    UniqueRegKey& operator=(const UniqueRegKey&) = delete;
    HKEY Get() const { return m_key; }
    HKEY* Receive() {
        Reset();
        return &m_key;
    }
    explicit operator bool() const { return m_key != nullptr; }
    void Reset(HKEY key = nullptr) {
        if (m_key)
            ::RegCloseKey(m_key);
        m_key = key;
    }

private:
    HKEY m_key = nullptr;
};

// A menu loaded or created but not attached to a window.
class UniqueMenu {
public:
    explicit UniqueMenu(HMENU menu = nullptr) : m_menu(menu) {}
    ~UniqueMenu() {
        if (m_menu)
            ::DestroyMenu(m_menu);
    }
    UniqueMenu(const UniqueMenu&) = delete;
    UniqueMenu& operator=(const UniqueMenu&) = delete;
    HMENU Get() const { return m_menu; }
    HMENU Release() { return std::exchange(m_menu, nullptr); }

private:
    HMENU m_menu;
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
        if (SUCCEEDED(m_hResult))
            m_uninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    HRESULT Result() const { return m_hResult; }

private:
    UninitializeFunction m_uninitialize;
    HRESULT m_hResult;
};

// Memory from the COM task allocator that a call hands over (a display name, an array of
// page identifiers), freed when its owner goes.
template <class T> class UniqueTaskMemory {
public:
    UniqueTaskMemory() = default;
    explicit UniqueTaskMemory(T* memory) : m_memory(memory) {}
    ~UniqueTaskMemory() { Reset(); }
    UniqueTaskMemory(const UniqueTaskMemory&) = delete;
    UniqueTaskMemory& operator=(const UniqueTaskMemory&) = delete;
    T* Get() const { return m_memory; }
    T** Receive() {
        Reset();
        return &m_memory;
    }
    // Hands the memory over, to a caller that frees it.
    T* Release() { return std::exchange(m_memory, nullptr); }
    void Reset(T* memory = nullptr) {
        if (m_memory)
            ::CoTaskMemFree(m_memory);
        m_memory = memory;
    }

private:
    T* m_memory = nullptr;
};

// A VARIANT cleared (its string or interface released) when its owner goes.
class ScopedVariant {
public:
    ScopedVariant() { ::VariantInit(&m_value); }
    ~ScopedVariant() { ::VariantClear(&m_value); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    VARIANT* Get() { return &m_value; }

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
