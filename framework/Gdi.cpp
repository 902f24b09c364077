// Device contexts and GDI objects that release what they hold.
#include "Gdi.h"

#include <utility>

// Wraps GDI objects and device contexts so that each handle goes back the way it was obtained.
// Bitmaps are made and handed to the base object, which holds them from then on. A context is
// either owned, and deleted by DeleteDC, or borrowed from a window, in which case the derived
// class returns it and clears m_hDC before the base destructor runs.
BOOL CGdiObject::Attach(HGDIOBJ object) {
    m_object.Reset(object);
    return object != nullptr;
}

BOOL CGdiObject::DeleteObject() {
    // The system's answer is kept for callers that ask.
    return m_object.Close();
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CBitmap::CreateDIBSection32(int width, int height, uint32_t** bits) {
    *bits = nullptr;
    BITMAPINFO info = TopDownBitmapInfo32(width, height);
    void* pixels = nullptr;
    // Held locally until both checks pass, so that a failure frees the bitmap. The pixels belong
    // to the bitmap and go with it.
    UniqueGdiObject<HBITMAP> bitmap(
        ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!bitmap.IsValid() || !pixels)
        return FALSE;
    *bits = static_cast<uint32_t*>(pixels);
    return Attach(bitmap.Detach());
}

BOOL CDC::Attach(HDC dc) {
    DeleteDC();
    m_hDC = dc;
    m_bOwned = true;
    return dc != nullptr;
}

HDC CDC::Detach() {
    m_bOwned = false;
    return std::exchange(m_hDC, nullptr);
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

// The fields are cleared before the release, so a second call finds nothing and returns FALSE. A
// borrowed context is only forgotten.
BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    HDC dc = std::exchange(m_hDC, nullptr);
    const bool owned = std::exchange(m_bOwned, false);
    return owned ? UniqueMemoryDC(dc).Close() : TRUE;
}

HGDIOBJ CDC::SelectObject(CGdiObject* object) {
    return ::SelectObject(m_hDC, object ? object->GetSafeHandle() : nullptr);
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    return ::SelectObject(m_hDC, object);
}

POINT CDC::SetViewportOrg(int x, int y) {
    POINT previous = {0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &previous);
    return previous;
}

BOOL CDC::BlitPixels(int x, int y, int width, int height, const uint32_t* pixels, int stride) {
    if (width <= 0 || height <= 0)
        return TRUE;
    // The header takes the stride as its width so that rows are stepped correctly: with stride 256
    // and width 100, the first 100 pixels of each 256 are copied.
    BITMAPINFO info = TopDownBitmapInfo32(stride, height);
    return ::SetDIBitsToDevice(m_hDC, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height),
                               0, 0, 0, static_cast<UINT>(height), pixels, &info,
                               DIB_RGB_COLORS) != 0;
}

CPaintDC::CPaintDC(HWND window) : m_hWndPaint(window) {
    m_hDC = ::BeginPaint(window, &m_ps);
    m_bOwned = false;
}

CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWndPaint, &m_ps);
    m_hDC = nullptr;
}

CClientDC::CClientDC(HWND window) : m_context(window) {
    m_hDC = m_context.Get();
    m_bOwned = false;
}

CClientDC::~CClientDC() {
    // The owner gives the context back after this, as its member.
    m_hDC = nullptr;
}
