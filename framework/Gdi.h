// Device contexts and bitmaps: CDC, CPaintDC, CClientDC, CGdiObject, CBitmap.
#pragma once

#include "Handles.h"

#include <windows.h>

#include <cstdint>

// The header of a top-down 32-bit DIB of width x height pixels, the form every pixel copy of
// ours uses. Inline, so that programs without the window classes (the tests that capture the
// screen) have it too.
inline BITMAPINFO TopDownBitmapInfo32(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The framework's face of a UniqueGdiObject.
class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach() { return m_object.Detach(); }
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_object.Get(); }

private:
    UniqueGdiObject<HGDIOBJ> m_object;
};

class CDC;

class CBitmap : public CGdiObject {
public:
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // A top-down 32-bit DIB section; `bits` receives its first pixel (rows of width pixels,
    // blue in the low byte).
    BOOL CreateDIBSection32(int width, int height, uint32_t** bits);
    operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }
};

class CDC {
public:
    CDC() = default;
    // A context it created or was given to own is deleted with it.
    virtual ~CDC() { DeleteDC(); }
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    BOOL Attach(HDC dc);
    HDC Detach();
    // Memory context compatible with `dc` (the screen when null).
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    BOOL IsPrinting() const { return m_bPrinting; }
    HGDIOBJ SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object);
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    POINT SetViewportOrg(int x, int y);
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    COLORREF SetPixelV(int x, int y, COLORREF colour) {
        return ::SetPixelV(m_hDC, x, y, colour) ? colour : static_cast<COLORREF>(-1);
    }
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                DWORD rop) {
        return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX,
                        sourceY, rop);
    }
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX,
                            sourceY, sourceWidth, sourceHeight, rop);
    }
    // Copies a top-down 32-bit pixel block (rows of `stride` pixels) 1:1 to (x, y).
    BOOL BlitPixels(int x, int y, int width, int height, const uint32_t* pixels, int stride);
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    HDC m_hDC = nullptr;
    BOOL m_bPrinting = FALSE;

protected:
    bool m_bOwned = false;
};

// The context of a WM_PAINT: BeginPaint and EndPaint.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(HWND window);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps = {};

private:
    HWND m_hWndPaint;
};

// A window's client context as a CDC: the WindowDC it holds takes it and gives it back.
class CClientDC : public CDC {
public:
    explicit CClientDC(HWND window);
    ~CClientDC() override;

private:
    WindowDC m_context;
};
