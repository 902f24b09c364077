// The snapshot read ahead: opened with the sharing of start-up's own wait for its writer, read
// and decoded by the code the document uses, compared at the take with the file at the path.
#include "SnapshotReadAhead.h"

#include "viewer/snapshot/SnapshotDecoder.h"
#include "viewer/snapshot/SnapshotFile.h"

#include <fcntl.h>
#include <io.h>

#include <memory>
#include <utility>

namespace {

// The read ahead that start-up began and the document has not taken yet.
CSnapshotReadAhead* g_pPending = nullptr;

struct StreamCloser {
    void operator()(FILE* stream) const { std::fclose(stream); }
};

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow &&
           a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           a.ftLastWriteTime.dwLowDateTime == b.ftLastWriteTime.dwLowDateTime &&
           a.ftLastWriteTime.dwHighDateTime == b.ftLastWriteTime.dwHighDateTime;
}

} // namespace

SnapshotLoad ReadSnapshotPicture(FILE* stream, PixelBuffer& picture,
                                 SnapshotDecodeThreads threads) {
    SnapFile snapshot;
    switch (ReadSnapStream(stream, snapshot)) {
    case SnapReadResult::Ok:
        break;
    case SnapReadResult::OutOfMemory:
        return SnapshotLoad::NoMemory;
    case SnapReadResult::OpenFailed:
    case SnapReadResult::Invalid:
    default:
        return SnapshotLoad::Invalid;
    }
    // A snapshot the decoder can decode has every pixel written; any other stays black.
    PixelBuffer decoded;
    const bool decodable = SnapshotDecodable(snapshot.header);
    if (!(decodable ? decoded.AllocateForWriter(snapshot.header.wWidth, snapshot.header.wHeight)
                    : decoded.Allocate(snapshot.header.wWidth, snapshot.header.wHeight)))
        return SnapshotLoad::NoMemory;
    if (threads == SnapshotDecodeThreads::One)
        DecodeSnapshotWith({SnapBestSimd(), 1}, snapshot.header, snapshot.payload.get(),
                           decoded.Data());
    else
        DecodeSnapshot(snapshot.header, snapshot.payload.get(), decoded.Data());
    picture = std::move(decoded);
    return SnapshotLoad::Loaded;
}

SnapshotLoad ReadSnapshotPicture(const char* path, PixelBuffer& picture) {
    std::unique_ptr<FILE, StreamCloser> stream(std::fopen(path, "rb"));
    if (!stream)
        return SnapshotLoad::Invalid;
    return ReadSnapshotPicture(stream.get(), picture, SnapshotDecodeThreads::Decoders);
}

CSnapshotReadAhead::~CSnapshotReadAhead() {
    Finish();
    if (g_pPending == this)
        g_pPending = nullptr;
}

bool CSnapshotReadAhead::Start(const char* path) {
    if (g_pPending || m_thread.joinable())
        return false;
    m_path = path;
    try {
        m_thread = std::thread(&CSnapshotReadAhead::Read, this);
    } catch (...) {
        return false;
    }
    g_pPending = this;
    return true;
}

void CSnapshotReadAhead::Finish() {
    if (m_thread.joinable())
        m_thread.join();
}

void CSnapshotReadAhead::Read() {
    // The sharing of start-up's wait for the writer: this fails while a writer has the file
    // open, and nothing can open it for writing while this holds it.
    m_file.Reset(::CreateFileA(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The stream reads through a handle of its own, so that this one still holds the file
    // after the stream is closed.
    UniqueHandle reading;
    if (!m_file.IsValid() || !::GetFileInformationByHandle(m_file.Get(), &m_identity) ||
        !::DuplicateHandle(::GetCurrentProcess(), m_file.Get(), ::GetCurrentProcess(),
                           reading.Receive(), 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        m_file.Reset();
        return;
    }
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(reading.Get()), _O_RDONLY | _O_BINARY);
    if (descriptor == -1) {
        reading.Reset();
        m_file.Reset();
        return;
    }
    // The descriptor closes it from here on.
    reading.Detach();
    std::unique_ptr<FILE, StreamCloser> stream(_fdopen(descriptor, "rb"));
    if (!stream) {
        _close(descriptor);
        m_file.Reset();
        return;
    }
    // Hidden behind the building of the window, the decode needs no threads of the decoder's:
    // under Wine each one costs the process about a megabyte and its start processor time.
    m_load = ReadSnapshotPicture(stream.get(), m_picture, SnapshotDecodeThreads::One);
}

bool CSnapshotReadAhead::Take(const char* path, SnapshotLoad& load, PixelBuffer& picture) {
    CSnapshotReadAhead* const ahead = g_pPending;
    if (!ahead || ahead->m_path != path)
        return false;
    // Taken once: a later open of the same path reads the file as it then is.
    g_pPending = nullptr;
    ahead->Finish();
    UniqueHandle held(std::move(ahead->m_file));
    if (!held.IsValid() || ahead->m_load == SnapshotLoad::NoMemory) {
        ahead->m_picture.Release();
        return false;
    }
    // Moved away or replaced since the read: the file at the path is another one.
    UniqueHandle now(::CreateFileA(path, FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION identity = {};
    if (!now.IsValid() || !::GetFileInformationByHandle(now.Get(), &identity) ||
        !SameFile(identity, ahead->m_identity)) {
        ahead->m_picture.Release();
        return false;
    }
    load = ahead->m_load;
    picture = std::move(ahead->m_picture);
    return true;
}
