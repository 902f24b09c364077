// Binding a generic capture device by its display name.
#include "WebcamDevice.h"

#include "tray/device/CaptureDevice.h"
#include "tray/device/DisplayName.h"
#include "tray/device/FrameGrab.h"
#include "tray/device/WebcamSnapshot.h"

CWebcamDevice theWebcamDevice;

CWebcamDevice::~CWebcamDevice() {
    Close();
}

HRESULT CWebcamDevice::Open(const std::string& displayName, const std::string& friendlyName) {
    Close();
    CComRef<ICreateDevEnum> deviceEnumerator;
    CComRef<IEnumMoniker> monikers;
    HRESULT hr = CreateVideoInputEnumerator(deviceEnumerator, monikers);
    if (FAILED(hr))
        return hr;
    if (hr != S_OK)
        return VFW_E_NOT_FOUND;
    CComRef<IBaseFilter> bound;
    CComRef<IMoniker> moniker;
    // Binding runs the device's own code: no lock is held through it.
    while (!bound.IsValid() && monikers->Next(1, moniker.Receive(), nullptr) == S_OK &&
           moniker.IsValid()) {
        if (SameDisplayName(MonikerDisplayName(moniker.Get()), displayName)) {
            hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, bound.ReceiveVoid());
            if (FAILED(hr))
                return hr;
        }
        moniker.Reset();
    }
    if (!bound.IsValid())
        return VFW_E_NOT_FOUND;
    // The sizes a snapshot can be taken at, asked of the camera once.
    std::vector<CMediaTypeCopy> types;
    ListCaptureFormats(bound.Get(), types);
    std::vector<WebcamFormat> formats = DescribeCaptureFormats(types);
    std::vector<WebcamMenuEntry> sizes = ListWebcamMenuEntries(formats);
    {
        CCriticalSectionLock lock(m_lock);
        m_pFilter = bound;
        m_formats = std::move(formats);
        m_sizes = std::move(sizes);
    }
    m_strDisplayName = displayName;
    m_strFriendlyName = friendlyName;
    return S_OK;
}

void CWebcamDevice::Close() {
    CComRef<IBaseFilter> filter;
    {
        CCriticalSectionLock lock(m_lock);
        filter = m_pFilter;
        m_pFilter.Reset();
        m_formats.clear();
        m_sizes.clear();
    }
    // The last reference goes outside the lock, as the filter's own code runs then.
    filter.Reset();
    m_strDisplayName.clear();
    m_strFriendlyName.clear();
}

bool CWebcamDevice::IsOpen() {
    CCriticalSectionLock lock(m_lock);
    return m_pFilter.IsValid();
}

bool CWebcamDevice::IsOpenAs(const std::string& displayName) {
    return IsOpen() && !displayName.empty() && SameDisplayName(m_strDisplayName, displayName);
}

CComRef<IBaseFilter> CWebcamDevice::Filter() {
    CCriticalSectionLock lock(m_lock);
    return m_pFilter;
}

std::vector<std::string> CWebcamDevice::SnapshotSizes() {
    CCriticalSectionLock lock(m_lock);
    std::vector<std::string> names;
    for (const WebcamMenuEntry& entry : m_sizes)
        names.push_back(entry.strName);
    return names;
}

bool CWebcamDevice::SnapshotSize(size_t index, uint32_t& width, uint32_t& height) {
    CCriticalSectionLock lock(m_lock);
    if (index >= m_sizes.size() || m_sizes[index].nFormatIndex >= m_formats.size())
        return false;
    width = m_formats[m_sizes[index].nFormatIndex].nWidth;
    height = m_formats[m_sizes[index].nFormatIndex].nHeight;
    return true;
}
