// CObject and CRuntimeClass: the class records through which the document template creates
// documents, frames and views it knows only by record.
#pragma once

#include <new>

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();

    // A new object of the class, or null when memory runs out.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* runtimeClass) const {
        return GetRuntimeClass() == runtimeClass;
    }
};

// The creation function a dynamically creatable class puts in its record.
template <class T> CObject* CreateObjectOf() {
    return new (std::nothrow) T;
}
