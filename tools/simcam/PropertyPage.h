// CSimCamPropertyPage: the camera's property page. It shows the simulated camera's settings
// and status as they stand, refreshed while it is shown; nothing on it is edited.
#pragma once

#include "tools/simcam/SimComObject.h"

#include "framework/ComRef.h"

#include <ocidl.h>
#include <olectl.h>

class CSimCamPropertyPage final : public CSimComObject<IPropertyPage> {
public:
    CSimCamPropertyPage() = default;
    CSimCamPropertyPage(const CSimCamPropertyPage&) = delete;
    CSimCamPropertyPage& operator=(const CSimCamPropertyPage&) = delete;

    HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* site) override;
    HRESULT STDMETHODCALLTYPE Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    HRESULT STDMETHODCALLTYPE Deactivate() override;
    HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT STDMETHODCALLTYPE SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT STDMETHODCALLTYPE Show(UINT command) override;
    HRESULT STDMETHODCALLTYPE Move(LPCRECT rect) override;
    HRESULT STDMETHODCALLTYPE IsPageDirty() override;
    HRESULT STDMETHODCALLTYPE Apply() override;
    HRESULT STDMETHODCALLTYPE Help(LPCOLESTR helpDirectory) override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* message) override;

private:
    ~CSimCamPropertyPage();
    const QITAB* InterfaceTable() const override;
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);

    CComRef<IPropertyPageSite> m_site;
    CComRef<IUnknown> m_object;
    // Null whenever the page is not active.
    HWND m_hWnd = nullptr;
};
