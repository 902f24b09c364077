// snaptool: decode a snapshot into a BMP file, describe it, or make one from a picture.
#include "SnapTool.h"

#include "BmpFile.h"
#include "SnapshotEncoder.h"
#include "viewer/snapshot/SnapshotDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs three commands: decode turns a snapshot into a BMP file, info prints the header and the
// viewer's verdict on it, and make encodes a BMP file as a snapshot. RunSnapTool picks the handler
// by name and argument count, and the handler's return value becomes the exit code. Results go to
// one stream and errors to the other, both supplied by the caller. The handlers share no
// changeable state.
constexpr const char* kInvalid = "Invalidate Image file!";
constexpr const char* kNoMemory = "fail to allocate resource!";

// An output file that cannot be written is also reported as kInvalidInput.
enum ExitCode { kDone = 0, kInvalidInput = 1, kOutOfMemory = 2, kUsage = 64 };

// Returns the exit code so that callers can print the help and leave in one statement.
int Usage(FILE* err) {
    std::fputs("usage: snaptool decode FILE OUT.bmp\n"
               "       snaptool info FILE\n"
               "       snaptool make --layout i420|bgr24|yuy2 --stored WxH --size WxH IN.bmp "
               "OUT.dat\n",
               err);
    return kUsage;
}

// For "640x480" the first number ends at the x and the second must end the text. Zero is accepted
// here, so callers check for it where it matters. The outputs are untouched on failure.
bool ParseSize(const char* text, uint16_t& width, uint16_t& height) {
    char* end = nullptr;
    const unsigned long w = std::strtoul(text, &end, 10);
    // An end equal to the start means that no digits were found.
    if (end == text || (*end != 'x' && *end != 'X'))
        return false;
    const char* rest = end + 1;
    const unsigned long h = std::strtoul(rest, &end, 10);
    if (end == rest || *end != '\0' || w > 65535 || h > 65535)
        return false;
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(h);
    return true;
}

// The file's length, or -1 when it cannot be opened.
int64_t MeasureFile(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return -1;
    const int64_t length = StreamLength(file);
    std::fclose(file);
    return length;
}

int Decode(const char* input, const char* output, FILE* out, FILE* err) {
    SnapFile snapshot;
    switch (ReadSnapFile(input, snapshot)) {
    case SnapReadResult::Ok:
        break;
    case SnapReadResult::OutOfMemory:
        std::fprintf(err, "%s\n", kNoMemory);
        return kOutOfMemory;
    // Results other than success and lack of memory share one message and exit code.
    default:
        std::fprintf(err, "%s\n", kInvalid);
        return kInvalidInput;
    }
    const SnapHeader& header = snapshot.header;
    // An empty picture counts as done: the exit code is 0, and an existing output file is left
    // alone.
    if (header.wWidth == 0 || header.wHeight == 0) {
        std::fprintf(out, "%s: empty picture (%ux%u), no file written\n", input, header.wWidth,
                     header.wHeight);
        return kDone;
    }
    PixelBuffer picture;
    // A snapshot the decoder can decode has every pixel written; any other stays black.
    if (!(SnapshotDecodable(header) ? picture.AllocateForWriter(header.wWidth, header.wHeight)
                                    : picture.Allocate(header.wWidth, header.wHeight))) {
        std::fprintf(err, "%s\n", kNoMemory);
        return kOutOfMemory;
    }
    DecodeSnapshot(header, snapshot.payload.get(), picture.Data());
    // The pixels are complete by now, so the payload's memory is given back before the BMP file is
    // written.
    snapshot.payload.reset();
    if (!WriteBmp24(output, picture)) {
        std::fprintf(err, "%s: cannot write the BMP file\n", output);
        return kInvalidInput;
    }
    std::fprintf(out, "%s: %ux%u %s -> %s (%ux%u)\n", input, header.wStoredWidth,
                 header.wStoredHeight, SnapFormatName(header.wFormat), output, header.wWidth,
                 header.wHeight);
    return kDone;
}

int Info(const char* input, FILE* out, FILE* err) {
    const int64_t length = MeasureFile(input);
    if (length < 0) {
        std::fprintf(err, "%s: cannot open the file\n", input);
        return kInvalidInput;
    }
    std::fprintf(out, "file          %s\nlength        %lld bytes\n", input,
                 static_cast<long long>(length));
    // A file too short for a header is a finding to report, not a failure, so the exit code is
    // still 0.
    if (length < static_cast<int64_t>(SNAP_HEADER_SIZE)) {
        std::fprintf(out, "header        incomplete (%u bytes needed)\nviewer        refuses it "
                          "(\"%s\")\n",
                     SNAP_HEADER_SIZE, kInvalid);
        return kDone;
    }
    uint8_t bytes[SNAP_HEADER_SIZE];
    // MeasureFile closed its own stream, so the file is opened again. If it vanished or shrank in
    // between, the read flag turns false.
    FILE* file = std::fopen(input, "rb");
    const bool read = file && std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    if (file)
        std::fclose(file);
    if (!read) {
        std::fprintf(err, "%s: cannot read the header\n", input);
        return kInvalidInput;
    }
    const SnapHeader header = ParseSnapHeader(bytes);
    std::fprintf(out,
                 "dwDataSize    %u\nwFormat       %u (%s)\nstored        %ux%u\npicture       "
                 "%ux%u\n",
                 header.dwDataSize, header.wFormat, SnapFormatName(header.wFormat),
                 header.wStoredWidth, header.wStoredHeight, header.wWidth, header.wHeight);
    // The bytes needed depend on the layout, so the line is left out for an unknown one.
    if (IsKnownSnapFormat(header.wFormat))
        std::fprintf(out, "layout needs  %llu payload bytes\n",
                     static_cast<unsigned long long>(SnapPayloadBytesNeeded(header)));
    const char* verdict = "";
    // The length passed is that of the whole file, header included.
    switch (JudgeSnapshot(header, static_cast<uint64_t>(length))) {
    case SnapVerdict::Show:
        verdict = "shows it";
        break;
    case SnapVerdict::Blank:
        verdict = "shows a black picture (unknown layout)";
        break;
    case SnapVerdict::Empty:
        verdict = "shows an empty picture";
        break;
    case SnapVerdict::Refuse:
        verdict = "refuses it (\"Invalidate Image file!\")";
        break;
    }
    std::fprintf(out, "viewer        %s\n", verdict);
    return kDone;
}

// Gets only the arguments after the command name. Options and file names may be mixed in any
// order, as in "--size 320x240 in.bmp --stored 640x480 --layout i420 out.dat", but the input must
// come before the output. A repeated option keeps its last value.
int Make(int argc, const char* const* argv, FILE* out, FILE* err) {
    const char* layoutName = nullptr;
    const char* storedText = nullptr;
    const char* sizeText = nullptr;
    const char* positional[2] = {nullptr, nullptr};
    int positionals = 0;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        // Points at the variable the next argument fills, or is null for a positional argument. A
        // misspelt option therefore counts as a file name.
        const char** option = std::strcmp(arg, "--layout") == 0   ? &layoutName
                              : std::strcmp(arg, "--stored") == 0 ? &storedText
                              : std::strcmp(arg, "--size") == 0   ? &sizeText
                                                                  : nullptr;
        if (option) {
            // An option at the very end has no value to take.
            if (i + 1 >= argc)
                return Usage(err);
            *option = argv[++i];
        } else if (positionals < 2) {
            positional[positionals++] = arg;
        } else {
            return Usage(err);
        }
    }
    // There are no defaults: the three options and both file names are required.
    if (!layoutName || !storedText || !sizeText || positionals != 2)
        return Usage(err);
    // Names must match exactly, in lower case; each other name leaves through Usage, so the format
    // is set from here on.
    uint16_t format;
    if (std::strcmp(layoutName, "i420") == 0)
        format = SNAP_FORMAT_I420;
    else if (std::strcmp(layoutName, "bgr24") == 0)
        format = SNAP_FORMAT_BGR24;
    else if (std::strcmp(layoutName, "yuy2") == 0)
        format = SNAP_FORMAT_YUY2;
    else
        return Usage(err);
    SnapHeader header{};
    header.wFormat = format;
    if (!ParseSize(storedText, header.wStoredWidth, header.wStoredHeight) ||
        !ParseSize(sizeText, header.wWidth, header.wHeight))
        return Usage(err);
    // Only the stored size must not be zero. An empty picture size is allowed, and decode and info
    // both handle such a file.
    if (header.wStoredWidth == 0 || header.wStoredHeight == 0) {
        std::fprintf(err, "the stored size must not be empty\n");
        return kInvalidInput;
    }

    PixelBuffer source;
    std::string error;
    if (!ReadBmp(positional[0], source, error)) {
        std::fprintf(err, "%s: %s\n", positional[0], error.c_str());
        return kInvalidInput;
    }
    PixelBuffer stored;
    // Pixels are scaled to the stored size only; the size given with --size just goes into the
    // header. A failed allocation is the one way this call returns false, hence the fixed message.
    if (!ResamplePicture(source, header.wStoredWidth, header.wStoredHeight, stored)) {
        std::fprintf(err, "%s\n", kNoMemory);
        return kOutOfMemory;
    }
    std::vector<uint8_t> payload;
    // An odd size the layout cannot hold is caught here, for example 641x480 with i420.
    if (!EncodePayload(stored, format, payload, error)) {
        std::fprintf(err, "%s\n", error.c_str());
        return kInvalidInput;
    }
    // Taken from the encoded data, so the header agrees with what follows it: 640x480 in i420
    // gives 307200 * 3 / 2 = 460800.
    header.dwDataSize = static_cast<uint32_t>(payload.size());
    if (!WriteSnapFile(positional[1], header, payload)) {
        std::fprintf(err, "%s: cannot write the snapshot\n", positional[1]);
        return kInvalidInput;
    }
    std::fprintf(out, "%s: %s %ux%u, picture %ux%u, %u payload bytes\n", positional[1],
                 SnapFormatName(format), header.wStoredWidth, header.wStoredHeight, header.wWidth,
                 header.wHeight, header.dwDataSize);
    return kDone;
}

} // namespace

int RunSnapTool(int argc, const char* const* argv, FILE* out, FILE* err) {
    if (argc < 2)
        return Usage(err);
    const char* command = argv[1];
    // The count includes the program and command names, so two file names make 4. With a wrong
    // count no branch matches and the usage text follows.
    if (std::strcmp(command, "decode") == 0 && argc == 4)
        return Decode(argv[2], argv[3], out, err);
    if (std::strcmp(command, "info") == 0 && argc == 3)
        return Info(argv[2], out, err);
    // Make counts its own arguments, since their number varies.
    if (std::strcmp(command, "make") == 0)
        return Make(argc - 2, argv + 2, out, err);
    return Usage(err);
}
