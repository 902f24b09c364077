// Speed of the image view under the platform: building the cache of a 1600 x 1200 picture
// (the document's pixels shared, against one SetPixelV per pixel) and repaints at 10 %,
// 50 %, 100 % and 1000 %, 10 % also with no reduced picture kept (every repaint averages the
// visible part of the picture again). Prints the figures; exit 1 when the cache is not at
// least 50 times faster. Arguments: the picture's width and height (1600 1200).
#include "framework/Handles.h"
#include "support/TestFiles.h"
#include "viewer/document/PHOVUDoc.h"
#include "viewer/resources/resource.h"
#include "viewer/shell/MainFrame.h"
#include "viewer/shell/PHOVUApp.h"
#include "viewer/shell/PHOVUView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Seconds from an arbitrary start, so only differences between two calls mean anything.
double Now() {
    LARGE_INTEGER frequency, counter;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Handles what is queued now and returns; it does not wait for later messages.
void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// The cache as one pixel-setting call per picture pixel builds it.
double SetPixelCache(const CPHOVUDoc& document, HDC target) {
    const int width = document.GetImageWidth();
    const int height = document.GetImageHeight();
    // The clock starts before the bitmap is made, so its allocation counts as part of building the
    // cache.
    const double start = Now();
    UniqueGdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(target, width, height));
    UniqueMemoryDC memory(::CreateCompatibleDC(target));
    // Declared last and so destroyed first: the bitmap has to leave the context before either of
    // them is deleted.
    ScopedSelection selection(memory.Get(), bitmap.Get());
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            ::SetPixelV(
                memory.Get(), column, row,
                document.GetImagePixel(static_cast<uint16_t>(row), static_cast<uint16_t>(column)));
    ::GdiFlush();
    // The flush above makes GDI carry out calls it may still hold in a batch; without it they
    // could fall outside the measured time. The result is computed before the objects are
    // released.
    return Now() - start;
}

// The view's own part of a repaint, without the display's: OnDraw into a memory context the
// size of the client, as when printing.
double DrawSeconds(CPHOVUView* view, int draws) {
    RECT client;
    view->GetClientRect(&client);
    CDC memory;
    CBitmap page;
    uint32_t* bits = nullptr;
    // On failure the result is 0 seconds, which shows as 0.00 ms in the printed figures.
    if (!memory.CreateCompatibleDC(nullptr) ||
        !page.CreateDIBSection32(client.right, client.bottom, &bits))
        return 0;
    memory.m_bPrinting = TRUE;
    // The former bitmap is put back after the clock is read, as the page must not be selected when
    // it is destroyed.
    HGDIOBJ old = memory.SelectObject(&page);
    const double start = Now();
    for (int i = 0; i < draws; ++i)
        view->OnDraw(&memory);
    ::GdiFlush();
    const double seconds = (Now() - start) / draws;
    memory.SelectObject(old);
    return seconds;
}

// Takes a copy, so the caller's order stays. The list must not be empty. Nine values give the one
// at index 4; an even count would give the upper of the two middle ones.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double RepaintSeconds(CPHOVUView* view, int repaints) {
    const double start = Now();
    // UpdateWindow sends the paint message at once instead of leaving it to the queue. Without it
    // the repeated invalidations would merge into a single repaint.
    for (int i = 0; i < repaints; ++i) {
        ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
        ::UpdateWindow(view->m_hWnd);
    }
    ::GdiFlush();
    return (Now() - start) / repaints;
}

} // namespace

int main(int argc, char** argv) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // The windir variable is pointed at this directory, and the snapshot written into it, before
    // the application starts.
    const std::string directory = std::string(temp) + "phovu-bench";
    ::CreateDirectoryA(directory.c_str(), nullptr);
    ::SetEnvironmentVariableA("windir", directory.c_str());
    // Sizes count only when both are given. Text that is no number becomes 0 and ends in the usage
    // message.
    const uint16_t width = argc > 2 ? static_cast<uint16_t>(std::atoi(argv[1])) : 1600;
    const uint16_t height = argc > 2 ? static_cast<uint16_t>(std::atoi(argv[2])) : 1200;
    if (width == 0 || height == 0) {
        std::fprintf(stderr, "usage: viewer_benchmark [width height]\n");
        return 2;
    }
    // Three bytes a pixel without row padding: 1600 x 1200 gives 5760000 bytes. The fill depends
    // only on the index, so each run measures the same picture.
    std::vector<uint8_t> payload(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>((i * 7) ^ (i >> 11));
    if (!WriteBytes(directory + "\\snap.dat",
                    SnapshotBytes(SNAP_FORMAT_BGR24, width, height, width, height, payload))) {
        std::fprintf(stderr, "cannot write the snapshot\n");
        return 2;
    }

    CPHOVUApp app;
    app.m_nCmdShow = SW_SHOWNORMAL;
    if (!app.InitInstance()) {
        std::fprintf(stderr, "the viewer did not start\n");
        return 2;
    }
    // Lets the start's own messages and painting finish before anything is timed.
    Pump();
    CMainFrame* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    CPHOVUView* view = dynamic_cast<CPHOVUView*>(frame->GetActiveView());
    CPHOVUDoc* document = view->GetDocument();

    const int rounds = 5;
    // The shortest of the rounds counts, since other work on the machine can only lengthen a run.
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        // Outside the timed span, so that each round measures a build from nothing and not the
        // discarding.
        view->DiscardCache();
        const double start = Now();
        view->BuildCache();
        best = std::min(best, Now() - start);
    }
    double slowest = 1e9;
    {
        // The block gives the window's context back before the repaints are measured. One round is
        // enough for a measurement this long.
        WindowDC screen(view->m_hWnd);
        slowest = SetPixelCache(*document, screen.Get());
    }
    std::printf("cache of %u x %u: pixels shared %.3f ms, SetPixelV per pixel %.1f ms, "
                "%.0f times faster\n",
                width, height, best * 1000, slowest * 1000, slowest / best);

    Pump();
    RECT client;
    view->GetClientRect(&client);
    std::printf("repaint of the visible part (client %ld x %ld):\n", client.right, client.bottom);
    struct Step {
        const char* name;
        std::vector<UINT> commands;
        bool keepReduced = true;
    };
    // The commands are relative, so each step starts from the zoom the one before it left and the
    // order matters. From 100 %, nine steps out lead to a tenth; eight steps in go from a tenth
    // through a ninth to a half; after 100 % again, nine steps in reach 1000 %. The step without
    // commands stays at 10 % and changes only the limit.
    const Step steps[] = {{"10 %",
                           {ID_ZOOM_OUT, ID_ZOOM_OUT, ID_ZOOM_OUT, ID_ZOOM_OUT, ID_ZOOM_OUT,
                            ID_ZOOM_OUT, ID_ZOOM_OUT, ID_ZOOM_OUT, ID_ZOOM_OUT}},
                          {"10 % without the reduced picture", {}, false},
                          {"50 %",
                           {ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN,
                            ID_ZOOM_IN, ID_ZOOM_IN}},
                          {"100 %", {ID_VIEW_ACTUAL}},
                          {"1000 %",
                           {ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN,
                            ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN}}};
    for (const Step& step : steps) {
        // Set before the commands, so that the first repaint at the new zoom already follows it.
        view->LimitReducedPicture(step.keepReduced ? SIZE_MAX : 0);
        for (UINT id : step.commands)
            ::SendMessageA(frame->m_hWnd, WM_COMMAND, id, 0);
        // The zoom change's own repaint, which below 100 % makes the reduced picture.
        const double changed = Now();
        Pump();
        ::GdiFlush();
        const double change = Now() - changed;
        // Two repaints that are not counted: they bring the drawing into its steady state before
        // the groups begin.
        RepaintSeconds(view, 2);
        if (view->GetReducedPicture().IsKept())
            std::printf("  reduced picture kept: %.2f MB, within a budget of %.2f MB\n",
                        view->GetReducedPicture().Bytes() / 1e6,
                        ReducedPicture::Budget(width, height) / 1e6);
        // Medians of several groups: other programs on the machine disturb single ones.
        std::vector<double> repaints, draws;
        // The two kinds of measurement alternate, so a disturbance that lasts a while falls on
        // both and not on one alone.
        for (int group = 0; group < 9; ++group) {
            repaints.push_back(RepaintSeconds(view, 20));
            draws.push_back(DrawSeconds(view, 20));
        }
        std::printf("  %-7s %.2f ms per repaint, of which the view's drawing %.2f ms (medians of "
                    "9 groups of 20); the first, with the zoom change, %.2f ms\n",
                    step.name, Median(repaints) * 1000, Median(draws) * 1000, change * 1000);
    }
    // The window goes and its last messages are handled while the application object still exists.
    frame->DestroyWindow();
    Pump();
    ::DeleteFileA((directory + "\\snap.dat").c_str());
    ::RemoveDirectoryA(directory.c_str());
    // The exit code depends on the cache alone; the repaint figures are only printed.
    return slowest / best >= 50 ? 0 : 1;
}
