// The snapshot read and decoded on a thread of its own while start-up builds the frame, its
// menu and toolbar: the document takes the picture when it opens the snapshot, as if it had
// read it itself at that moment.
#pragma once

#include "framework/Handles.h"
#include "viewer/document/PixelBuffer.h"

#include <cstdio>
#include <string>
#include <thread>

// What reading a snapshot into a picture gave; the document says it in its own words.
enum class SnapshotLoad { Loaded, Invalid, NoMemory };

// Who decodes: this thread alone, or as many threads as the decoder picks. The pixels are the
// same either way.
enum class SnapshotDecodeThreads { One, Decoders };

// A snapshot's whole load but for its messages: the file read from the stream (opened for
// binary reading, at its start) and decoded into `picture`, which stays untouched unless the
// result is Loaded.
SnapshotLoad ReadSnapshotPicture(FILE* stream, PixelBuffer& picture, SnapshotDecodeThreads threads);
// The same from a path, decoded with the decoder's threads; a file that cannot be opened is
// Invalid.
SnapshotLoad ReadSnapshotPicture(const char* path, PixelBuffer& picture);

class CSnapshotReadAhead {
public:
    CSnapshotReadAhead() = default;
    // Waits for the thread: nothing it holds outlives the start-up that began it.
    ~CSnapshotReadAhead();
    CSnapshotReadAhead(const CSnapshotReadAhead&) = delete;
    CSnapshotReadAhead& operator=(const CSnapshotReadAhead&) = delete;

    // Begins reading `path` on a thread of its own. A snapshot that another program still has
    // open for writing is not read: it is left to start-up's own wait for its writer. One read
    // ahead at a time per process; false when this one did not begin.
    bool Start(const char* path);

    // For the document's open: the load of `path` as read ahead, when a read ahead began for
    // that path and the file there is still the one read. The read's file is let go. False
    // when the document must read the file itself (no read ahead, another file, or memory that
    // ran out: a read now may find it).
    static bool Take(const char* path, SnapshotLoad& load, PixelBuffer& picture);

private:
    void Read();
    void Finish();

    std::string m_path;
    // Held open from before the read until the document takes the picture: no writer can
    // change the file meanwhile.
    UniqueHandle m_file;
    BY_HANDLE_FILE_INFORMATION m_identity = {};
    std::thread m_thread;
    SnapshotLoad m_load = SnapshotLoad::Invalid;
    PixelBuffer m_picture;
};
