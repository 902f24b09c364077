// How long PHOVU.EXE takes from its start to the snapshot on screen, and how much memory it
// takes on the way, against a bare window program that paints a rectangle of the picture's
// size: the two started in turn, each timed from CreateProcess until the screen shows the
// picture's colour in its window, median of the rounds per picture size. Other builds of the
// viewer (a Unix or a Windows path each) run in the same rounds, to compare them.
// Usage: startup_benchmark [ROUNDS] [WARM-UP ROUNDS] [PHOVU.EXE...]
#include "framework/Handles.h"
#include "support/TestFiles.h"
#include "viewer/shell/MainFrameGeometry.h"
#include "viewer/snapshot/SnapshotDecoder.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the camera stores, and the sizes it is asked to make of it.
constexpr uint16_t STORED_WIDTH = 1280;
constexpr uint16_t STORED_HEIGHT = 960;
// A plain colour far from every colour of the window around the picture.
constexpr uint8_t PICTURE_Y = 110, PICTURE_CB = 100, PICTURE_CR = 180;

constexpr DWORD START_TIMEOUT_MS = 20000;
constexpr DWORD EXIT_TIMEOUT_MS = 10000;

struct PictureSize {
    uint16_t width;
    uint16_t height;
};

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / frequency;
}

std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

std::string SnapshotPath() {
    char directory[MAX_PATH] = {};
    ::GetWindowsDirectoryA(directory, MAX_PATH);
    return std::string(directory) + "\\snap.dat";
}

std::vector<uint8_t> Snapshot(const PictureSize& size) {
    const size_t luma = static_cast<size_t>(STORED_WIDTH) * STORED_HEIGHT;
    std::vector<uint8_t> payload(luma, PICTURE_Y);
    payload.resize(luma + luma / 4, PICTURE_CB);
    payload.resize(luma + luma / 2, PICTURE_CR);
    return SnapshotBytes(SNAP_FORMAT_I420, STORED_WIDTH, STORED_HEIGHT, size.width, size.height,
                         payload);
}

// The colour the viewer shows for the snapshot, from the decoder itself; 0xFFFFFFFF when the
// picture is not of one colour throughout.
uint32_t SnapshotColour(const std::vector<uint8_t>& bytes) {
    const SnapHeader header = ParseSnapHeader(bytes.data());
    std::vector<uint32_t> picture(static_cast<size_t>(header.wWidth) * header.wHeight, 0);
    DecodeSnapshot(header, bytes.data() + SNAP_HEADER_SIZE, picture.data());
    const uint32_t first = picture.front();
    return std::all_of(picture.begin(), picture.end(), [first](uint32_t p) { return p == first; })
               ? first
               : 0xFFFFFFFFu;
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !::IsWindowVisible(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

// Whether the screen shows `colour` at the middle of the window's client area, in whichever
// child window lies there (the viewer's image view under its toolbar).
bool ShowsColour(HWND window, COLORREF colour) {
    RECT client;
    if (!::GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
        return false;
    POINT point = {client.right / 2, client.bottom / 2};
    if (!::ClientToScreen(window, &point))
        return false;
    WindowDC screen(nullptr);
    return ::GetPixel(screen.Get(), point.x, point.y) == colour;
}

// The first string of a file under /proc (a command line's program), or empty.
std::string ProcText(const std::string& path) {
    char text[512] = {};
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        const size_t got = std::fread(text, 1, sizeof text - 1, file);
        text[got] = '\0';
        std::fclose(file);
    }
    return text;
}

// The processor time that Linux has given so far to the Wine process running `program` (all
// its threads, in milliseconds; Wine reports no times for another process): the work the
// program did, which the machine's load stretches far less than the time it took. Negative
// when no such process is found.
double ProcessorMilliseconds(const std::string& program) {
    WIN32_FIND_DATAA entry;
    HANDLE processes = ::FindFirstFileA("Z:\\proc\\*", &entry);
    if (processes == INVALID_HANDLE_VALUE)
        return -1;
    std::string pid;
    do {
        const std::string name = entry.cFileName;
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            _stricmp(ProcText("Z:\\proc\\" + name + "\\cmdline").c_str(), program.c_str()) == 0)
            pid = name;
    } while (pid.empty() && ::FindNextFileA(processes, &entry));
    ::FindClose(processes);
    if (pid.empty())
        return -1;
    const std::string tasks = "Z:\\proc\\" + pid + "\\task\\";
    HANDLE threads = ::FindFirstFileA((tasks + "*").c_str(), &entry);
    if (threads == INVALID_HANDLE_VALUE)
        return -1;
    double nanoseconds = 0;
    do {
        if (entry.cFileName[0] != '.')
            nanoseconds += std::atof(ProcText(tasks + entry.cFileName + "\\schedstat").c_str());
    } while (::FindNextFileA(threads, &entry));
    ::FindClose(threads);
    return nanoseconds / 1e6;
}

struct Run {
    double msToWindow = 0;  // a visible window of some size
    double msToPicture = 0; // the picture's colour on screen
    double processorMs = 0; // processor time until then
    double peakMegabytes = 0;
    bool ok = false;
};

// Starts the program, waits until its window shows the colour, reads its processor time and
// peak memory with its thread held still, closes it.
Run TimeStart(const std::string& commandLine, COLORREF colour) {
    const std::string program = commandLine.substr(1, commandLine.find('"', 1) - 1);
    Run run;
    std::string line = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER start, now;
    ::QueryPerformanceCounter(&start);
    if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        std::fprintf(stderr, "cannot start %s\n", commandLine.c_str());
        return run;
    }
    UniqueHandle child(process.hProcess);
    UniqueHandle thread(process.hThread);

    HWND window = nullptr;
    for (;;) {
        ::QueryPerformanceCounter(&now);
        if (!window) {
            WindowSearch search = {process.dwProcessId, nullptr};
            ::EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
            RECT rect;
            if (search.found && ::GetWindowRect(search.found, &rect) && rect.right > rect.left) {
                window = search.found;
                run.msToWindow = Milliseconds(start, now);
            }
        }
        if (window && ShowsColour(window, colour)) {
            run.msToPicture = Milliseconds(start, now);
            // What it does afterwards (a second repaint, its idle work) does not count.
            run.ok = ::SuspendThread(thread.Get()) != static_cast<DWORD>(-1);
            break;
        }
        if (Milliseconds(start, now) > START_TIMEOUT_MS ||
            ::WaitForSingleObject(child.Get(), 0) == WAIT_OBJECT_0) {
            std::fprintf(stderr, "%s: no picture on screen\n", commandLine.c_str());
            break;
        }
        ::Sleep(1);
    }

    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    if (run.ok) {
        run.processorMs = ProcessorMilliseconds(program);
        if (::GetProcessMemoryInfo(child.Get(), &memory, sizeof memory))
            run.peakMegabytes = static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
        ::ResumeThread(thread.Get());
    }

    if (window)
        ::PostMessageA(window, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(child.Get(), EXIT_TIMEOUT_MS) != WAIT_OBJECT_0) {
        ::TerminateProcess(child.Get(), 99);
        ::WaitForSingleObject(child.Get(), EXIT_TIMEOUT_MS);
    }
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
    std::string name;
    std::string commandLine;
    std::vector<double> toWindow, toPicture, processor, peak;
    void Add(const Run& run) {
        toWindow.push_back(run.msToWindow);
        toPicture.push_back(run.msToPicture);
        processor.push_back(run.processorMs);
        peak.push_back(run.peakMegabytes);
    }
};

void PrintSeries(const Series& series) {
    std::printf("  %-12s picture %6.1f ms (min %6.1f, max %6.1f)  window %6.1f ms  processor "
                "%6.1f ms  peak %5.1f MB\n",
                series.name.c_str(), Median(series.toPicture),
                *std::min_element(series.toPicture.begin(), series.toPicture.end()),
                *std::max_element(series.toPicture.begin(), series.toPicture.end()),
                Median(series.toWindow), Median(series.processor), Median(series.peak));
}

// The bare program and each viewer in turn, once per round.
bool MeasureSize(const PictureSize& size, const std::vector<std::string>& viewers, int rounds,
                 int warmUps) {
    const std::vector<uint8_t> snapshot = Snapshot(size);
    const uint32_t colour = SnapshotColour(snapshot);
    if (colour == 0xFFFFFFFFu) {
        std::fprintf(stderr, "the snapshot does not decode to one colour\n");
        return false;
    }
    const FrameSize frame = FrameSizeForPicture(size.width, size.height);
    char bareArguments[96];
    std::snprintf(bareArguments, sizeof bareArguments, " %d %d %u %u %06X", frame.width,
                  frame.height, size.width, size.height, colour);
    const std::string snapshotPath = SnapshotPath();

    std::vector<Series> series(1 + viewers.size());
    series[0].name = "bare";
    series[0].commandLine = "\"" + WindowsPath(COMPANION_BARE_EXE) + "\"" + bareArguments;
    for (size_t i = 0; i < viewers.size(); ++i) {
        series[i + 1].name = viewers.size() == 1 ? "PHOVU" : "PHOVU " + std::to_string(i + 1);
        series[i + 1].commandLine = "\"" + viewers[i] + "\"";
    }
    // Per round, each viewer's time over the bare program's: steadier than the medians alone
    // when the machine's load changes during the run.
    std::vector<std::vector<double>> ratios(viewers.size());
    for (int round = -warmUps; round < rounds; ++round) {
        double bareMs = 0;
        for (size_t i = 0; i < series.size(); ++i) {
            const bool viewer = i > 0;
            if (viewer && !WriteBytes(snapshotPath, snapshot)) {
                std::fprintf(stderr, "cannot write %s\n", snapshotPath.c_str());
                return false;
            }
            const Run run = TimeStart(series[i].commandLine, colour);
            if (viewer)
                ::DeleteFileA(snapshotPath.c_str());
            ::Sleep(100);
            if (!run.ok)
                return false;
            if (round < 0)
                continue;
            series[i].Add(run);
            if (viewer)
                ratios[i - 1].push_back(run.msToPicture / bareMs);
            else
                bareMs = run.msToPicture;
        }
    }

    std::printf("%u x %u from an I420 %u x %u snapshot, window %d x %d, %d rounds after %d:\n",
                size.width, size.height, STORED_WIDTH, STORED_HEIGHT, frame.width, frame.height,
                rounds, warmUps);
    for (const Series& one : series)
        PrintSeries(one);
    for (size_t i = 1; i < series.size(); ++i)
        std::printf(
            "  %-12s / bare: %.2fx (median of the rounds' ratios %.2fx), processor "
            "%.2fx; peak working set %.1f MB above bare\n",
            series[i].name.c_str(), Median(series[i].toPicture) / Median(series[0].toPicture),
            Median(ratios[i - 1]), Median(series[i].processor) / Median(series[0].processor),
            Median(series[i].peak) - Median(series[0].peak));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int warmUps = argc > 2 ? std::max(0, std::atoi(argv[2])) : 3;
    std::vector<std::string> viewers;
    for (int i = 3; i < argc; ++i)
        viewers.push_back(argv[i][0] == '/' ? WindowsPath(argv[i]) : std::string(argv[i]));
    if (viewers.empty())
        viewers.push_back(WindowsPath(COMPANION_PHOVU_EXE));
    for (size_t i = 0; viewers.size() > 1 && i < viewers.size(); ++i)
        std::printf("PHOVU %zu: %s\n", i + 1, viewers[i].c_str());
    const PictureSize sizes[] = {{1600, 1200}, {2560, 1600}};
    for (const PictureSize& size : sizes)
        if (!MeasureSize(size, viewers, rounds, warmUps))
            return 1;
    return 0;
}
