// Guard pages through VirtualAlloc and VirtualProtect on Windows, mmap and mprotect elsewhere.
#include "support/GuardedBuffer.h"

#include <cstring>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Maps whole pages, places the data flush against one at the chosen side and takes all access away
// from that page. If mapping or protecting fails, the object is left with null pointers, which is
// what Valid reports. The constructor that copies bytes delegates to the sizing one and fills the
// data in afterwards. Ownership rests on m_pBase: the object that holds it non-null releases the
// mapping in its destructor.
size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(::sysconf(_SC_PAGESIZE));
#endif
}

uint8_t* MapPages(size_t bytes) {
#ifdef _WIN32
    return static_cast<uint8_t*>(
        ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#else
    void* pages =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<uint8_t*>(pages);
#endif
}

bool ProtectPage(uint8_t* page, size_t bytes) {
#ifdef _WIN32
    DWORD previous = 0;
    return ::VirtualProtect(page, bytes, PAGE_NOACCESS, &previous) != 0;
#else
    return ::mprotect(page, bytes, PROT_NONE) == 0;
#endif
}

void UnmapPages(uint8_t* base, size_t bytes) {
#ifdef _WIN32
    (void)bytes;
    ::VirtualFree(base, 0, MEM_RELEASE);
#else
    ::munmap(base, bytes);
#endif
}

} // namespace

bool GuardedBuffer::Readable(const uint8_t* byte) {
#ifdef _WIN32
    MEMORY_BASIC_INFORMATION region;
    // Protect has a meaning only for committed pages, so the state is checked first.
    if (::VirtualQuery(byte, &region, sizeof region) != sizeof region || region.State != MEM_COMMIT)
        return false;
    return (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) == 0;
#else
    // The kernel checks the address instead of faulting: EFAULT for a page without access.
    int ends[2];
    if (::pipe(ends) != 0)
        return false;
    // One byte into an empty pipe does not block, so the result depends on whether the kernel
    // could read the address.
    const bool readable = ::write(ends[1], byte, 1) == 1;
    ::close(ends[0]);
    ::close(ends[1]);
    return readable;
#endif
}

GuardedBuffer::GuardedBuffer(size_t size, GuardSide side) : m_nSize(size) {
    const size_t page = PageSize();
    // An empty buffer guarded before its start still needs a page to start in.
    const size_t dataPages =
        size == 0 && side == GuardSide::BeforeStart ? 1 : (size + page - 1) / page;
    // One page more than the data needs, for the guard: with 4096-byte pages, 4097 bytes take two
    // data pages and three are mapped.
    m_nMapped = (dataPages + 1) * page;
    m_pBase = MapPages(m_nMapped);
    if (!m_pBase)
        return;
    // Fresh pages are zeroed by the system.
    if (side == GuardSide::AfterEnd) {
        uint8_t* guard = m_pBase + dataPages * page;
        // Counts back from the guard, so the slack lies in front of the data: 3 bytes in a
        // 4096-byte page start at offset 4093.
        m_pData = guard - size;
        if (!ProtectPage(guard, page)) {
            UnmapPages(m_pBase, m_nMapped);
            m_pBase = m_pData = nullptr;
        }
    } else {
        // Here the slack follows the data instead, and reads past the end may go unnoticed up to
        // the end of the last page.
        m_pData = m_pBase + page;
        if (!ProtectPage(m_pBase, page)) {
            UnmapPages(m_pBase, m_nMapped);
            m_pBase = m_pData = nullptr;
        }
    }
}

GuardedBuffer::GuardedBuffer(const std::vector<uint8_t>& bytes, GuardSide side)
    : GuardedBuffer(bytes.size(), side) {
    if (m_pData && !bytes.empty())
        std::memcpy(m_pData, bytes.data(), bytes.size());
}

GuardedBuffer::~GuardedBuffer() {
    if (m_pBase)
        UnmapPages(m_pBase, m_nMapped);
}

// The source is left null and empty, so its destructor releases nothing and the mapping is freed
// once.
GuardedBuffer::GuardedBuffer(GuardedBuffer&& other) noexcept
    : m_pBase(std::exchange(other.m_pBase, nullptr)), m_nMapped(std::exchange(other.m_nMapped, 0)),
      m_pData(std::exchange(other.m_pData, nullptr)), m_nSize(std::exchange(other.m_nSize, 0)) {}
