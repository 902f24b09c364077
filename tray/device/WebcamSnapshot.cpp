// A webcam snapshot on its own thread: the format of the size, one frame, snap.dat, a message.
#include "WebcamSnapshot.h"

#include "framework/WholeFile.h"
#include "tray/device/FrameConversionWic.h"
#include "tray/device/JpegFrame.h"
#include "tray/device/WebcamDeviceSnapshot.h"

#include <dvdmedia.h>
#include <process.h>

#include <new>

namespace {

// The first character lands in the lowest byte, as in the Data1 of a FourCC subtype: "YUY2" gives
// 0x32595559. The casts to uint8_t keep a negative char from spreading its sign into the higher
// bytes.
constexpr DWORD FourCC(char a, char b, char c, char d) {
    return static_cast<DWORD>(static_cast<uint8_t>(a)) |
           static_cast<DWORD>(static_cast<uint8_t>(b)) << 8 |
           static_cast<DWORD>(static_cast<uint8_t>(c)) << 16 |
           static_cast<DWORD>(static_cast<uint8_t>(d)) << 24;
}

WebcamSubtype SubtypeOf(const GUID& subtype) {
    if (subtype == MEDIASUBTYPE_RGB24)
        return WebcamSubtype::Rgb24;
    if (subtype == MEDIASUBTYPE_RGB32)
        return WebcamSubtype::Rgb32;
    // The GUIDs made from a FourCC differ in Data1 alone. Putting this subtype's Data1 into YUY2's
    // GUID and comparing the whole shows whether the rest has that common form, and only then is
    // Data1 read as characters. The RGB GUIDs are not of that form, so they are tested first.
    GUID base = MEDIASUBTYPE_YUY2;
    base.Data1 = subtype.Data1;
    if (base != subtype)
        return WebcamSubtype::Other;
    switch (subtype.Data1) {
    case FourCC('Y', 'U', 'Y', '2'):
        return WebcamSubtype::Yuy2;
    case FourCC('I', '4', '2', '0'):
    case FourCC('I', 'Y', 'U', 'V'):
        return WebcamSubtype::I420;
    case FourCC('Y', 'V', '1', '2'):
        return WebcamSubtype::Yv12;
    case FourCC('N', 'V', '1', '2'):
        return WebcamSubtype::Nv12;
    case FourCC('M', 'J', 'P', 'G'):
        return WebcamSubtype::Mjpg;
    default:
        return WebcamSubtype::Other;
    }
}

// The snapshot's thread joins the process's free-threaded apartment, as the graph's own
// threads do.
HRESULT WINAPI InitializeFreeThreaded(LPVOID) {
    return ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
}

} // namespace

// A type without a usable video header comes back as the default format, Other at 0x0, which
// WebcamFormatUsable refuses. nStride stays 0, so the layout's own stride applies.
WebcamFormat DescribeCaptureFormat(const CMediaTypeCopy& type) {
    WebcamFormat format;
    const BITMAPINFOHEADER* header = type.VideoHeader();
    if (!header || header->biWidth <= 0 || header->biHeight == 0)
        return format;
    format.subtype = SubtypeOf(type.Get().subtype);
    format.nWidth = static_cast<uint32_t>(header->biWidth);
    // Negated in 64 bits because the lowest 32-bit height has no positive counterpart in 32 bits.
    format.nHeight = static_cast<uint32_t>(
        header->biHeight < 0 ? -static_cast<int64_t>(header->biHeight) : header->biHeight);
    // A bitmap's rows run from the bottom unless its height is negative; the YUV layouts'
    // always run from the top.
    format.bBottomUp =
        (format.subtype == WebcamSubtype::Rgb24 || format.subtype == WebcamSubtype::Rgb32) &&
        header->biHeight > 0;
    return format;
}

// Each type gets an entry, even one that cannot be used, so that an index into the result is also
// an index into `types`. FindSnapshotFormat relies on this.
std::vector<WebcamFormat> DescribeCaptureFormats(const std::vector<CMediaTypeCopy>& types) {
    std::vector<WebcamFormat> formats;
    formats.reserve(types.size());
    for (const CMediaTypeCopy& type : types)
        formats.push_back(DescribeCaptureFormat(type));
    return formats;
}

// All that the thread works with, held as its own copies or references, so that it can outlive the
// CWebcamSnapshot that started it. Start fills it, and once the thread runs only Run may touch or
// delete it.
struct CWebcamSnapshot::Job {
    CComRef<IBaseFilter> camera;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string path;
    HWND window = nullptr;
    UINT message = 0;
    GrabLimits limits;
    PictureLook look;
    HANDLE cancel = nullptr; // the owner's, duplicated for the thread
    // Owns the handle that `cancel` merely repeats, and so must live as long as `cancel` is used.
    UniqueHandle ownCancel;
    // Shared with the owner's m_pBusy, so whichever side goes first leaves the flag valid for the
    // other.
    std::shared_ptr<std::atomic<bool>> busy;

    WebcamSnapshotResult Take();
};

// The camera is asked again and the submenu's rules are applied afresh, so the size is matched by
// its text and not by an old index. A size that ListWebcamMenuEntries drops for being past its
// limit is not found here either.
bool FindSnapshotFormat(IBaseFilter* camera, uint32_t width, uint32_t height,
                        CMediaTypeCopy& format) {
    std::vector<CMediaTypeCopy> types;
    if (!ListCaptureFormats(camera, types))
        return false;
    const std::vector<WebcamMenuEntry> entries =
        ListWebcamMenuEntries(DescribeCaptureFormats(types));
    const std::string wanted = WebcamSizeName(width, height);
    for (const WebcamMenuEntry& entry : entries)
        if (entry.strName == wanted && entry.nFormatIndex < types.size()) {
            format = types[entry.nFormatIndex];
            return format.IsValid();
        }
    return false;
}

WebcamSnapshotResult SnapFileOfFrame(const GrabbedFrame& frame, const PictureLook& look,
                                     SnapFileBytes& file) {
    // The frame's own type: the one the camera connected with.
    const WebcamFormat format = DescribeCaptureFormat(frame.type);
    // With a look, every format goes through 32-bit pixels, so even a YUY2 frame ends up as BGR24.
    // The look runs only if the frame could be decoded.
    if (look) {
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        if (FAILED(PictureFromGrabbedFrame(frame, pixels, width, height)) ||
            !look(pixels, static_cast<int>(width), static_cast<int>(height)))
            return WebcamSnapshotResult::BadFrame;
        // The picture's pixels are RGB32's, rows top first.
        WebcamFormat picture;
        picture.subtype = WebcamSubtype::Rgb32;
        picture.nWidth = width;
        picture.nHeight = height;
        picture.bBottomUp = false;
        // The stride is the layout's own, 4 * width, so 640x480 needs 1228800 bytes, which is
        // 307200 pixels of 4. If the look leaves fewer pixels than the size needs, the length
        // check fails and the result is BadFrame.
        return SnapFileFromFrame(picture, reinterpret_cast<const uint8_t*>(pixels.data()),
                                 pixels.size() * sizeof(uint32_t), file) == SnapFrameResult::Ok
                   ? WebcamSnapshotResult::Written
                   : WebcamSnapshotResult::BadFrame;
    }
    // A JPEG frame has no rows to copy, and SnapFileFromFrame would refuse it as Unusable.
    if (format.subtype == WebcamSubtype::Mjpg)
        return SUCCEEDED(SnapFileFromJpegFrame(frame.bytes.data(), frame.bytes.size(), file))
                   ? WebcamSnapshotResult::Written
                   : WebcamSnapshotResult::BadFrame;
    return SnapFileFromFrame(format, frame.bytes.data(), frame.bytes.size(), file) ==
                   SnapFrameResult::Ok
               ? WebcamSnapshotResult::Written
               : WebcamSnapshotResult::BadFrame;
}

// Runs on the snapshot's thread. The file at `path` is not touched until the last step, so a
// failure or cancel before that leaves the previous picture in place.
WebcamSnapshotResult CWebcamSnapshot::Job::Take() {
    CMediaTypeCopy chosen;
    if (!FindSnapshotFormat(camera.Get(), width, height, chosen))
        return WebcamSnapshotResult::NoFormat;

    GrabbedFrame frame;
    switch (GrabFrame(camera.Get(), &chosen.Get(), limits, cancel, frame)) {
    case GrabResult::Ok:
        break;
    case GrabResult::DeviceLost:
        return WebcamSnapshotResult::DeviceLost;
    case GrabResult::Cancelled:
        return WebcamSnapshotResult::Cancelled;
    default:
        return WebcamSnapshotResult::NoFrame;
    }

    SnapFileBytes file;
    const WebcamSnapshotResult made = SnapFileOfFrame(frame, look, file);
    if (made != WebcamSnapshotResult::Written)
        return made;
    // Converting the frame does not look at the event, so a cancel that came meanwhile is caught
    // here, before the file is written. The event is manual-reset: this test does not use it up,
    // and Run still finds it set.
    if (::WaitForSingleObject(cancel, 0) == WAIT_OBJECT_0)
        return WebcamSnapshotResult::Cancelled;
    return WriteWholeFile(path, file.pBytes.get(), static_cast<size_t>(file.nLength)) ==
                   ERROR_SUCCESS
               ? WebcamSnapshotResult::Written
               : WebcamSnapshotResult::NotWritten;
}

// Takes over the Job and deletes it at the end. The result starts as NoFrame, which is what the
// window is told if COM cannot be started on this thread.
unsigned __stdcall CWebcamSnapshot::Run(void* context) {
    Job* job = static_cast<Job*>(context);
    WebcamSnapshotResult result = WebcamSnapshotResult::NoFrame;
    {
        ComApartment apartment(InitializeFreeThreaded, ::CoUninitialize);
        if (apartment.IsValid())
            result = job->Take();
        // Let go of inside the block, while the apartment still exists. Left to the Job's
        // deletion, the filter would be released after CoUninitialize.
        job->camera.Reset();
    }
    // A cancelled snapshot tells nobody: its owner is going. The next one may start as soon as
    // this one has told how it went.
    job->busy->store(false);
    // The flag is cleared before the message is posted, so a window that starts the next snapshot
    // on receiving it is not refused as busy. The event is tested again because a cancel may have
    // come after Take returned.
    if (result != WebcamSnapshotResult::Cancelled &&
        ::WaitForSingleObject(job->cancel, 0) != WAIT_OBJECT_0)
        ::PostMessageA(job->window, job->message, static_cast<WPARAM>(result), 0);
    delete job;
    return 0;
}

CWebcamSnapshot::~CWebcamSnapshot() {
    // Not waited for: a camera that does not answer must not hold up the program's end. The
    // thread owns all it uses and ends by itself once the camera gives it back.
    Cancel(0);
}

bool CWebcamSnapshot::IsBusy() {
    // There is no flag before the first Start, nor after a Cancel that saw the thread end.
    return m_pBusy && m_pBusy->load();
}

bool CWebcamSnapshot::Start(const CComRef<IBaseFilter>& camera, uint32_t width, uint32_t height,
                            const std::string& path, HWND window, UINT message,
                            const PictureLook& look) {
    if (IsBusy() || !camera.IsValid())
        return false;
    // The earlier thread may still be finishing, since it clears its flag before it ends. Closing
    // the handle does not stop it, and its Job is its own.
    m_thread.Reset();
    // Each snapshot has a cancel event of its own: one left running after a cancel that
    // timed out keeps its own, set.
    m_cancel.Reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    Job* job = new (std::nothrow) Job;
    auto busy = std::make_shared<std::atomic<bool>>(true);
    if (!m_cancel.IsValid() || !job) {
        delete job;
        return false;
    }
    HANDLE duplicate = nullptr;
    // The duplicate refers to the same event, so setting m_cancel reaches the thread, and the
    // event stays alive for it after m_cancel is closed or replaced.
    if (!::DuplicateHandle(::GetCurrentProcess(), m_cancel.Get(), ::GetCurrentProcess(), &duplicate,
                           0, FALSE, DUPLICATE_SAME_ACCESS)) {
        delete job;
        return false;
    }
    job->ownCancel.Reset(duplicate);
    job->cancel = duplicate;
    job->camera = camera;
    job->width = width;
    job->height = height;
    job->path = path;
    job->window = window;
    job->message = message;
    job->limits = m_limits;
    job->look = look;
    job->busy = busy;
    // The Job must be complete by now and must not be touched after a successful start: a quick
    // thread may already have deleted it. If the start fails, it still belongs to this function.
    m_thread.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Run, job, 0, nullptr)));
    if (!m_thread.IsValid()) {
        delete job;
        return false;
    }
    // The thread holds its own reference to the flag, so it may have cleared it before this line.
    // IsBusy then correctly says false.
    m_pBusy = std::move(busy);
    return true;
}

bool CWebcamSnapshot::Cancel(DWORD waitMs) {
    if (!m_thread.IsValid())
        return true;
    if (m_cancel.IsValid())
        ::SetEvent(m_cancel.Get());
    // On a timeout the handle and the flag are kept, so a later Cancel can wait again and IsBusy
    // stays true until the thread clears the flag.
    if (::WaitForSingleObject(m_thread.Get(), waitMs) != WAIT_OBJECT_0)
        return false;
    m_thread.Reset();
    m_pBusy.reset();
    return true;
}
