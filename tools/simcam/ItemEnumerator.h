// CItemEnumerator: the one enumerator of the simulated camera's short lists (its pins, a pin's
// media types). What is listed, and how each item is handed out, is the list's own; the
// position, Next, Skip, Reset and Clone are the same for every list.
#pragma once

#include "tools/simcam/SimComObject.h"

#include <new>
#include <utility>

// `Items` gives
//   Item                          the type Next hands out (IPin*, AM_MEDIA_TYPE*);
//   static const IID& Iid()       the enumerator interface's identifier;
//   ULONG Count() const           how many items there are;
//   bool Make(ULONG, Item&) const the item at an index, the caller's to free (false: none).
// A copy of the list (a clone's) holds what it needs on its own.
template <class Interface, class Items>
class CItemEnumerator final : public CSimComObject<Interface> {
public:
    using Item = typename Items::Item;

    CItemEnumerator(Items items, ULONG position)
        : m_items(std::move(items)), m_nPosition(static_cast<LONG>(position)) {}
    CItemEnumerator(const CItemEnumerator&) = delete;
    CItemEnumerator& operator=(const CItemEnumerator&) = delete;

    HRESULT STDMETHODCALLTYPE Next(ULONG count, Item* items, ULONG* fetched) override {
        if (!items || (count > 1 && !fetched))
            return E_POINTER;
        ULONG done = 0;
        while (done < count && m_nPosition < Count()) {
            if (!m_items.Make(static_cast<ULONG>(m_nPosition), items[done]))
                break;
            ++done;
            ++m_nPosition;
        }
        if (fetched)
            *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        const LONG target = m_nPosition + static_cast<LONG>(count);
        m_nPosition = target > Count() ? Count() : target;
        return target <= Count() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_nPosition = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(Interface** copy) override {
        if (!copy)
            return E_POINTER;
        *copy = new (std::nothrow) CItemEnumerator(m_items, static_cast<ULONG>(m_nPosition));
        return *copy ? S_OK : E_OUTOFMEMORY;
    }

private:
    ~CItemEnumerator() override = default;
    const QITAB* InterfaceTable() const override {
        static const QITAB table[] = {this->template Row<Interface>(Items::Iid()), {nullptr, 0}};
        return table;
    }
    LONG Count() const { return static_cast<LONG>(m_items.Count()); }

    const Items m_items;
    LONG m_nPosition;
};
