// The image view: what the window shows at each zoom, scrolling through the zoom table, and
// repaints that never go back to the document.
#include "ViewerFixture.h"

#include "support/TestFiles.h"
#include "viewer/resources/resource.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using ImageViewTest = ViewerTest;

// The client as painted against the picture drawn at `zoom` from scroll position `scroll`:
// magnified, picture pixel (x, y) covers f x f units; reduced, one unit is the rounded mean
// of its f x f box. Pixels past the picture show the window colour.
void ExpectViewShows(const Screenshot& shot, const CPHOVUDoc& doc, ZoomState zoom, POINT scroll) {
    // In a void helper this stops only the helper, and the calling test goes on. Without it a
    // capture of no width would leave the loops nothing to compare, and the check would pass.
    ASSERT_GT(shot.width, 0);
    const uint32_t background = ScreenColour(::GetSysColor(COLOR_WINDOW));
    const int f = zoom.factor;
    const ViewSize range = PictureRectSize(zoom, doc.GetImageWidth(), doc.GetImageHeight());
    int mismatches = 0;
    // Both loops stop at the fifth mismatch, so that a wholly wrong client reports five points and
    // not hundreds of thousands.
    for (int cy = 0; cy < shot.height && mismatches < 5; ++cy)
        for (int cx = 0; cx < shot.width && mismatches < 5; ++cx) {
            const int vx = scroll.x + cx, vy = scroll.y + cy;
            // The window colour is the starting value and stays for a magnified point past the
            // picture. In a reduced zoom a point outside the whole boxes is skipped further down,
            // so the background there is not compared.
            uint32_t expected = background;
            if (zoom.mode == ZOOM_MAGNIFY) {
                // Integer division finds the block that a view point falls in. At factor 3 with
                // scroll.x at 31, client columns 0 and 1 give picture column 10, and column 2
                // gives 33 / 3 = 11.
                const int px = vx / f, py = vy / f;
                if (px < doc.GetImageWidth() && py < doc.GetImageHeight())
                    expected = ScreenColour(
                        doc.GetImagePixel(static_cast<uint16_t>(py), static_cast<uint16_t>(px)));
            } else if (vx < range.cx + 1 && vy < range.cy + 1 &&
                       (vx + 1) * f <= doc.GetImageWidth() &&
                       (vy + 1) * f <= doc.GetImageHeight()) {
                // Each channel is summed apart, so that no carry runs from one colour into the
                // next. The largest factor in the zoom table is 10, which keeps a sum within 100 *
                // 255 = 25500.
                uint32_t sums[3] = {};
                for (int y = vy * f; y < (vy + 1) * f; ++y)
                    for (int x = vx * f; x < (vx + 1) * f; ++x) {
                        const uint32_t p =
                            doc.GetImagePixel(static_cast<uint16_t>(y), static_cast<uint16_t>(x));
                        sums[0] += PixelRed(p);
                        sums[1] += PixelGreen(p);
                        sums[2] += PixelBlue(p);
                    }
                // Adding n / 2 before the division rounds to the nearest value. With n = 9 a sum
                // of 1050 gives 1054 / 9 = 117, where plain division would give 116.
                const uint32_t n = static_cast<uint32_t>(f * f);
                expected = (sums[0] + n / 2) / n << 16 | (sums[1] + n / 2) / n << 8 |
                           (sums[2] + n / 2) / n;
            } else {
                continue; // the partial block past the last whole one is not drawn
            }
            if (shot.At(cx, cy) != expected) {
                ADD_FAILURE() << "client (" << cx << ", " << cy << ") shows " << std::hex
                              << shot.At(cx, cy) << ", expected " << expected;
                ++mismatches;
            }
        }
}

// The repaints of one window on this thread while it lives: those sent (UpdateWindow) and
// those taken from the queue.
class PaintCounter {
public:
    // UpdateWindow sends WM_PAINT straight to the window procedure, past the message queue, so one
    // hook alone would miss repaints. Both hooks cover the calling thread only, and the window to
    // be counted must belong to that thread.
    PaintCounter()
        : m_sent(::SetWindowsHookExA(WH_CALLWNDPROC, OnSent, nullptr, ::GetCurrentThreadId())),
          m_queued(::SetWindowsHookExA(WH_GETMESSAGE, OnQueued, nullptr, ::GetCurrentThreadId())) {
        s_painted.clear();
    }
    ~PaintCounter() {
        ::UnhookWindowsHookEx(m_sent);
        ::UnhookWindowsHookEx(m_queued);
    }
    // A hook that failed to install would make the count too low without a sign, so a test asks
    // this before it relies on a count.
    bool Hooked() const { return m_sent && m_queued; }
    // Each repaint adds its window's handle to the list, so the count is the number of times this
    // handle occurs. Repaints of the frame or the toolbar do not add to the view's.
    int PaintsOf(HWND window) const {
        return static_cast<int>(std::count(s_painted.begin(), s_painted.end(), window));
    }
    void Restart() { s_painted.clear(); }

private:
    // Windows calls a hook with no object pointer, so the procedures and the list they fill are
    // static. Two counters alive at once would share that list, and each new one would empty it.
    static LRESULT CALLBACK OnSent(int code, WPARAM wParam, LPARAM lParam) {
        const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // A hook may act on a message only when the code is HC_ACTION. Whatever the code, the call
        // is passed down the chain, so that other hooks keep working.
        if (code == HC_ACTION && sent->message == WM_PAINT)
            s_painted.push_back(sent->hwnd);
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK OnQueued(int code, WPARAM wParam, LPARAM lParam) {
        const MSG* queued = reinterpret_cast<const MSG*>(lParam);
        // A message can be looked at with PM_NOREMOVE and fetched afterwards. Counting only
        // PM_REMOVE keeps such a pair from being counted as two repaints.
        if (code == HC_ACTION && wParam == PM_REMOVE && queued->message == WM_PAINT)
            s_painted.push_back(queued->hwnd);
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static std::vector<HWND> s_painted;
    HHOOK m_sent;
    HHOOK m_queued;
};

std::vector<HWND> PaintCounter::s_painted;

// A new picture sets 100 % with its own scroll range; the repaint that shows it is the only
// one, and shows it whole.
TEST_F(ImageViewTest, EachNewPictureIsPaintedOnce) {
    struct Change {
        const char* name;
        UINT command; // 0: start-up
    };
    // The changes run in this order on one window, each from the state the last one left. Zoom
    // comes last, starting from the 100 % that the mirror leaves, so a single step in must give
    // factor 2.
    const Change changes[] = {{"start-up", 0},
                              {"turn", ID_ROTATE_90},
                              {"cancelled turn", ID_ROTATE_CANCEL},
                              {"mirror", ID_IMAGE_MIRROR},
                              {"zoom", ID_ZOOM_IN}};
    // The counter exists before StartWith creates the window, so the repaints of start-up are
    // counted too.
    PaintCounter counter;
    ASSERT_TRUE(counter.Hooked());
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        counter.Restart();
        if (change.command == 0)
            StartWith(ExactSnapshot(1200, 900, PatternPixel));
        else
            Command(change.command);
        Pump();
        ASSERT_NE(View(), nullptr);
        EXPECT_EQ(counter.PaintsOf(View()->m_hWnd), 1);
        RECT invalid;
        // A zero result means that no area is waiting to be painted. A second repaint still
        // pending would be missing from the count above, and this check finds it. The last
        // argument leaves the background unerased.
        EXPECT_FALSE(::GetUpdateRect(View()->m_hWnd, &invalid, FALSE));
        EXPECT_TRUE(View()->HasCache());
        const ZoomState zoom =
            change.command == ID_ZOOM_IN ? ZoomState{ZOOM_MAGNIFY, 2} : ZOOM_ACTUAL;
        EXPECT_EQ(View()->GetZoom(), zoom);
        const RECT picture = View()->GetPictureRect();
        EXPECT_EQ(View()->GetTotalSize().cx, picture.right);
        EXPECT_EQ(View()->GetTotalSize().cy, picture.bottom);
        // The capture comes after the count was read, and Restart empties the list for the next
        // change, so a repaint caused by capturing cannot upset either count.
        ExpectViewShows(CaptureClient(View()->m_hWnd), *Doc(), zoom, View()->GetScrollPosition());
    }
}

TEST_F(ImageViewTest, AtActualSizeTheClientShowsThePicture) {
    StartWith(ExactSnapshot(200, 150, PatternPixel));
    ASSERT_EQ(View()->GetZoom(), ZOOM_ACTUAL);
    ExpectViewShows(ViewPixels(), *Doc(), ZOOM_ACTUAL, View()->GetScrollPosition());
    // The picture sits in the top-left corner; the rest is the window colour.
    const Screenshot shot = ViewPixels();
    // ExpectViewShows takes its colours from the document. These corners are compared with the
    // pattern itself, so a fault in reading the picture, which would appear on both sides of the
    // other check, shows here. Column 199 is the last one and column 200 is already background.
    EXPECT_EQ(shot.At(0, 0), ScreenColour(PatternPixel(0, 0)));
    EXPECT_EQ(shot.At(199, 149), ScreenColour(PatternPixel(199, 149)));
    EXPECT_EQ(shot.At(200, 10), ScreenColour(::GetSysColor(COLOR_WINDOW)));
    POINT origin = View()->GetScrollPosition();
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
}

TEST_F(ImageViewTest, AtThreeTimesEachPixelIsAThreeByThreeBlock) {
    StartWith(ExactSnapshot(400, 300, PatternPixel));
    Command(ID_ZOOM_IN);
    Command(ID_ZOOM_IN);
    ASSERT_EQ(View()->GetZoom(), (ZoomState{ZOOM_MAGNIFY, 3}));
    // Neither number is a multiple of 3, so the client starts inside a block: 31 = 10 * 3 + 1 and
    // 62 = 20 * 3 + 2. Of the first block only two columns and one row are visible.
    View()->ScrollToPosition({31, 62});
    const POINT scroll = View()->GetScrollPosition();
    EXPECT_EQ(scroll.x, 31);
    EXPECT_EQ(scroll.y, 62);
    const Screenshot shot = ViewPixels();
    // The top-left client pixel shows picture pixel (31 / 3, 62 / 3).
    EXPECT_EQ(shot.At(0, 0), ScreenColour(PatternPixel(10, 20)));
    EXPECT_EQ(View()->ClientToPicture({0, 0}), (ViewPoint{10, 20}));
    ExpectViewShows(shot, *Doc(), {ZOOM_MAGNIFY, 3}, scroll);
}

TEST_F(ImageViewTest, AtHalfSizeEachUnitAveragesTwoByTwo) {
    StartWith(ExactSnapshot(300, 200, [](int x, int y) {
        // Neighbours differ strongly, so that a sampled neighbour would show.
        return ((x + y) % 2) ? MakePixel(250, 10, 90) : MakePixel(10, 200, 30);
    }));
    Command(ID_ZOOM_OUT);
    ASSERT_EQ(View()->GetZoom(), (ZoomState{ZOOM_REDUCE, 2}));
    const Screenshot shot = ViewPixels();
    // Each two by two box holds two pixels of either colour. Red is (2 * 250 + 2 * 10 + 2) / 4 =
    // 130, green (420 + 2) / 4 = 105 and blue (240 + 2) / 4 = 60.
    EXPECT_EQ(shot.At(0, 0), 0x82693Cu); // (130, 105, 60): the mean of both colours
    ExpectViewShows(shot, *Doc(), {ZOOM_REDUCE, 2}, View()->GetScrollPosition());
    // A three by three box holds five pixels of one colour and four of the other, so here
    // neighbouring units differ and the means need rounding, which the half size does not test.
    Command(ID_ZOOM_OUT);
    ExpectViewShows(ViewPixels(), *Doc(), {ZOOM_REDUCE, 3}, View()->GetScrollPosition());
}

TEST_F(ImageViewTest, ZoomKeepsTheTopLeftPointWithinTheRange) {
    StartWith(ExactSnapshot(640, 480, PatternPixel));
    Command(ID_ZOOM_IN);
    ASSERT_EQ(View()->GetZoom(), (ZoomState{ZOOM_MAGNIFY, 2}));
    // The range is the picture size less one, times the factor: 639 * 2 = 1278 and 479 * 2 = 958.
    EXPECT_EQ(View()->GetTotalSize().cx, 1278);
    EXPECT_EQ(View()->GetTotalSize().cy, 958);
    View()->ScrollToPosition({400, 300});
    // The expected 200 below is half of 400, so the position must have been reached without being
    // cut to the range.
    ASSERT_EQ(View()->GetScrollPosition().x, 400);
    Command(ID_VIEW_ACTUAL);
    EXPECT_EQ(View()->GetZoom(), ZOOM_ACTUAL);
    EXPECT_EQ(View()->GetTotalSize().cx, 639);
    EXPECT_EQ(View()->GetTotalSize().cy, 479);
    RECT client;
    View()->GetClientRect(&client);
    const POINT scroll = View()->GetScrollPosition();
    // The view point (400, 300) at factor 2 is picture point (200, 150), which is kept unless the
    // range ends sooner. The client size depends on the system's borders, so the limit is
    // computed; a client wider than 639 makes it negative, and the position becomes 0.
    EXPECT_EQ(scroll.x, std::max(0L, std::min(200L, 639 - client.right)));
    EXPECT_EQ(scroll.y, std::max(0L, std::min(150L, 479 - client.bottom)));
    // The scroll bars carry the same range and the default page.
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (639 > client.right) {
        ASSERT_TRUE(::GetScrollInfo(View()->m_hWnd, SB_HORZ, &info));
        // A scroll bar's maximum is inclusive, so a range of 639 is stored as 638. The furthest
        // position is then 638 - page + 1, which equals 639 less the client width.
        EXPECT_EQ(info.nMax, 638);
        EXPECT_EQ(info.nPage, static_cast<UINT>(client.right));
        EXPECT_EQ(info.nPos, scroll.x);
    }
    // A page is a tenth of the range and a line a tenth of a page, both rounded down: 639 / 10 =
    // 63 and 63 / 10 = 6.
    EXPECT_EQ(View()->GetPageSize().cx, 63);
    EXPECT_EQ(View()->GetLineSize().cx, 6);
}

TEST_F(ImageViewTest, TheZoomTableThroughTheCommands) {
    StartWith(ExactSnapshot(64, 48, PatternPixel));
    // Nine steps lead from 100 % to factor 10. The tenth must change nothing, which tests the end
    // of the table; the loop for zooming out does the same at the other end.
    for (int i = 0; i < 10; ++i)
        Command(ID_ZOOM_IN);
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_MAGNIFY, 10}));
    EXPECT_EQ(View()->GetTotalSize().cx, 630);
    Command(ID_VIEW_ACTUAL);
    for (int i = 0; i < 10; ++i)
        Command(ID_ZOOM_OUT);
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_REDUCE, 10}));
    EXPECT_EQ(View()->GetTotalSize().cx, 6);
    // From 50 %, in to the reduced 100 %, which View Actual leaves alone.
    Command(ID_VIEW_ACTUAL);
    Command(ID_ZOOM_OUT);
    Command(ID_ZOOM_IN);
    // The reduced 100 % is a state apart from ZOOM_ACTUAL. It is reached only from below, and the
    // next step in goes to factor 2 without passing ZOOM_ACTUAL.
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_REDUCE, 1}));
    Command(ID_VIEW_ACTUAL);
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_REDUCE, 1}));
    Command(ID_ZOOM_IN);
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_MAGNIFY, 2}));
}

TEST_F(ImageViewTest, ATurnReturnsTo100PercentWithTheTurnedRange) {
    StartWith(ExactSnapshot(640, 480, PatternPixel));
    Command(ID_ZOOM_IN);
    // The turn discards the cache; the next paint builds it again.
    ::SendMessageA(Frame()->m_hWnd, WM_COMMAND, ID_ROTATE_90, 0);
    // This is read straight after the message, with no Pump between, because a repaint would
    // already have built the cache again.
    EXPECT_FALSE(View()->HasCache());
    ViewPixels();
    EXPECT_TRUE(View()->HasCache());
    EXPECT_EQ(View()->GetZoom(), ZOOM_ACTUAL);
    EXPECT_EQ(View()->GetTotalSize().cx, 479);
    EXPECT_EQ(View()->GetTotalSize().cy, 639);
    EXPECT_EQ(View()->GetCacheWidth(), 480);
    Command(ID_ROTATE_CANCEL);
    ExpectViewShows(ViewPixels(), *Doc(), ZOOM_ACTUAL, View()->GetScrollPosition());
    EXPECT_EQ(View()->GetTotalSize().cx, 639);
}

TEST_F(ImageViewTest, RepaintsAfterScrollingDoNotReadTheDocument) {
    StartWith(ExactSnapshot(1200, 900, PatternPixel));
    // This paint has to come first: it fills the view's cache while the document still holds the
    // pattern. The colour written next would appear after scrolling if the view read the document
    // again.
    ViewPixels();
    // Behind the view's back: the document's pixels change without a refresh.
    std::fill(Doc()->m_pImage.Data(), Doc()->m_pImage.Data() + Doc()->m_pImage.PixelCount(),
              MakePixel(255, 0, 255));
    View()->ScrollToPosition({300, 200});
    const Screenshot shot = ViewPixels();
    EXPECT_EQ(shot.At(0, 0), ScreenColour(PatternPixel(300, 200)));
    EXPECT_EQ(shot.At(50, 60), ScreenColour(PatternPixel(350, 260)));
}

// The window as the view drew it when it kept a DIB copy of the whole picture at 100 % and
// scaled the visible part of that copy: the yardstick for drawing from the picture itself.
Screenshot WholePictureCacheDrawing(const CPHOVUDoc& doc, ZoomState zoom, POINT scroll,
                                    SIZE client) {
    const int width = doc.GetImageWidth(), height = doc.GetImageHeight();
    std::vector<uint32_t> cache(static_cast<size_t>(width) * height);
    // The rows lie one behind the other without padding, row * width apart. The cast to size_t
    // comes before the product, so that it is not computed as an int.
    for (int row = 0; row < height; ++row)
        PictureRowToDib(doc.GetImageRow(static_cast<uint16_t>(row)),
                        cache.data() + static_cast<size_t>(row) * width, width);
    const PicturePart part =
        VisiblePicturePart(zoom, {scroll.x, scroll.y}, {client.cx, client.cy},
                           static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    const ViewRect rect = ViewRectOfPart(zoom, part);
    std::vector<uint32_t> drawn;
    // When nothing of the picture is visible, `drawn` stays empty and the result is the window
    // colour throughout.
    if (!part.Empty() && rect.Width() > 0 && rect.Height() > 0) {
        drawn.resize(static_cast<size_t>(rect.Width()) * rect.Height());
        ScalePictureToView({cache.data(), width, height, width}, zoom, rect, drawn.data(),
                           rect.Width());
    }
    Screenshot shot;
    shot.width = client.cx;
    shot.height = client.cy;
    shot.pixels.assign(static_cast<size_t>(client.cx) * client.cy,
                       ScreenColour(::GetSysColor(COLOR_WINDOW)));
    for (int cy = 0; cy < client.cy; ++cy)
        for (int cx = 0; cx < client.cx; ++cx) {
            // Client points are moved into view coordinates and then made relative to the drawn
            // rectangle. With scroll.x at 31 and rect.left at 30, client column 0 reads drawn
            // column 1. Points outside the rectangle keep the background, and the mask drops the
            // top byte, which holds no colour.
            const int u = scroll.x + cx - rect.left, v = scroll.y + cy - rect.top;
            if (!drawn.empty() && u >= 0 && v >= 0 && u < rect.Width() && v < rect.Height())
                shot.pixels[static_cast<size_t>(cy) * client.cx + cx] =
                    drawn[static_cast<size_t>(v) * rect.Width() + u] & 0xFFFFFF;
        }
    return shot;
}

struct DrawingCase {
    // The name becomes part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    uint16_t width, height;
    std::vector<UINT> before; // picture commands before the zoom steps
};

// GoogleTest calls this to show the parameter; without it the report would hold the raw bytes of
// the struct.
void PrintTo(const DrawingCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageViewDrawingTest : public ViewerTest, public testing::WithParamInterface<DrawingCase> {};

TEST_P(ImageViewDrawingTest, EveryZoomStepAndScrollPositionDrawsAsTheWholePictureCacheDid) {
    const DrawingCase& c = GetParam();
    StartWith(ExactSnapshot(c.width, c.height, PatternPixel));
    for (UINT id : c.before)
        Command(id);
    ViewPixels();
    // 100 %, up to 1000 %, down to 10 %, and back up to the reduced 100 %.
    std::vector<std::vector<UINT>> steps = {{}};
    // The first entry has no commands and draws at 100 %. These nine then cover factors 2 to 10,
    // the next one returns to 100 % and goes to one half, and eight more reach one tenth.
    for (int i = 0; i < 9; ++i)
        steps.push_back({ID_ZOOM_IN});
    steps.push_back({ID_VIEW_ACTUAL, ID_ZOOM_OUT});
    for (int i = 0; i < 8; ++i)
        steps.push_back({ID_ZOOM_OUT});
    steps.push_back({ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN,
                     ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN});
    int zooms = 0;
    for (const std::vector<UINT>& step : steps) {
        for (UINT id : step)
            Command(id);
        ++zooms;
        const ZoomState zoom = View()->GetZoom();
        const SIZE range = View()->GetTotalSize();
        // The three positions are the corner, a middle one and the far end. The added 1 helps to
        // start inside a block: at factor 2 a width of 1003 has the range 2004, and 2004 / 2 + 1 =
        // 1003 is odd. The last lies past the furthest position, so the one reached is read back.
        const POINT wanted[] = {{0, 0}, {range.cx / 2 + 1, range.cy / 3 + 1}, {range.cx, range.cy}};
        for (const POINT& position : wanted) {
            View()->ScrollToPosition(position);
            const POINT scroll = View()->GetScrollPosition();
            RECT client;
            View()->GetClientRect(&client);
            const Screenshot shot = ViewPixels();
            const Screenshot expected =
                WholePictureCacheDrawing(*Doc(), zoom, scroll, {client.right, client.bottom});
            // The sizes must agree before the loop below, which uses one index for both pixel
            // lists.
            ASSERT_EQ(shot.width, expected.width);
            ASSERT_EQ(shot.height, expected.height);
            size_t mismatches = 0, first = 0;
            // The increment counts each difference, and only the first one stores its index. The
            // message turns that into a point: index 1605 in a client 800 wide is column 5 of row
            // 2.
            for (size_t i = 0; i < shot.pixels.size(); ++i)
                if (shot.pixels[i] != expected.pixels[i] && mismatches++ == 0)
                    first = i;
            EXPECT_EQ(mismatches, 0u)
                << "zoom (" << zoom.mode << ", " << zoom.factor << ") scrolled to (" << scroll.x
                << ", " << scroll.y << "): first at client (" << first % shot.width << ", "
                << first / shot.width << ") " << std::hex << shot.pixels[first] << ", expected "
                << expected.pixels[first];
        }
    }
    EXPECT_EQ(zooms, 20);
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_REDUCE, 1}));
}

// No factor from 2 to 10 divides any of these sizes, so each reduction leaves a partial block at
// the right and bottom edges: 173 at one tenth is 17 whole blocks and 3 pixels over.
INSTANTIATE_TEST_SUITE_P(
    Tables, ImageViewDrawingTest,
    testing::Values(DrawingCase{"smaller_than_the_client", 173, 97, {}},
                    DrawingCase{"larger_than_the_client", 1003, 761, {}},
                    DrawingCase{"turned", 761, 1003, {ID_ROTATE_90}},
                    DrawingCase{
                        "mirrored_and_flipped", 1003, 761, {ID_IMAGE_MIRROR, ID_IMAGE_FLIP}}),
    [](const testing::TestParamInfo<DrawingCase>& info) { return std::string(info.param.name); });

// Below 100 % the view keeps the picture reduced for its zoom step: what the window shows
// stays what the averaging copy of the visible part gave on every repaint.
class ImageViewReductionTest : public ViewerTest {
protected:
    // Steps out from 100 % (through 50 %) to the reduction by `factor`.
    void ZoomOutTo(uint16_t factor) {
        Command(ID_VIEW_ACTUAL);
        for (uint16_t f = 1; f < factor; ++f)
            Command(ID_ZOOM_OUT);
        ASSERT_EQ(View()->GetZoom(), (ZoomState{ZOOM_REDUCE, factor}));
    }
    // The client as painted now, pixel for pixel against the averaging copy of the visible
    // part of the document's picture.
    void ExpectTodaysDrawing(const char* what) {
        RECT client;
        View()->GetClientRect(&client);
        const Screenshot shot = ViewPixels();
        const Screenshot expected = WholePictureCacheDrawing(
            *Doc(), View()->GetZoom(), View()->GetScrollPosition(), {client.right, client.bottom});
        ASSERT_EQ(shot.width, expected.width);
        ASSERT_EQ(shot.height, expected.height);
        size_t mismatches = 0, first = 0;
        for (size_t i = 0; i < shot.pixels.size(); ++i)
            if (shot.pixels[i] != expected.pixels[i] && mismatches++ == 0)
                first = i;
        EXPECT_EQ(mismatches, 0u) << what << " at zoom 1/" << View()->GetZoom().factor
                                  << ": first at client (" << first % shot.width << ", "
                                  << first / shot.width << ")";
    }
    // Kept, for the zoom shown, the size of the picture's whole boxes at that zoom.
    void ExpectReductionKept() {
        const ReducedPicture& reduced = View()->GetReducedPicture();
        const ZoomState zoom = View()->GetZoom();
        EXPECT_TRUE(reduced.IsKept());
        EXPECT_EQ(reduced.KeptZoom(), zoom);
        EXPECT_EQ(reduced.Bytes(), static_cast<size_t>(Doc()->GetImageWidth() / zoom.factor) *
                                       (Doc()->GetImageHeight() / zoom.factor) * 4);
        EXPECT_LE(reduced.Bytes(),
                  ReducedPicture::Budget(Doc()->GetImageWidth(), Doc()->GetImageHeight()));
    }
};

// Scrolling repaints the strip it uncovers, and a part of the window painted over by
// something else is repainted alone: both copy from the kept reduction.
TEST_F(ImageViewReductionTest, PartialRepaintsAtStepsBelow100PercentDrawAsBefore) {
    const std::vector<UINT> pictures[] = {{}, {ID_ROTATE_270}, {ID_IMAGE_MIRROR, ID_IMAGE_FLIP}};
    // Larger than the client at 50 %, so that this step scrolls both ways (1/3 at least one).
    StartWith(ExactSnapshot(2601, 1903, PatternPixel));
    for (const std::vector<UINT>& commands : pictures) {
        for (UINT id : commands)
            Command(id);
        for (uint16_t factor : {2, 3, 7, 10}) {
            ZoomOutTo(factor);
            ExpectTodaysDrawing("whole");
            ExpectReductionKept();
            const SIZE range = View()->GetTotalSize();
            View()->ScrollToPosition({range.cx / 2 + 1, range.cy / 3 + 1});
            if (factor == 2) {
                EXPECT_GT(View()->GetScrollPosition().x, 0);
                EXPECT_GT(View()->GetScrollPosition().y, 0);
            }
            if (factor == 3) {
                EXPECT_GT(View()->GetScrollPosition().x + View()->GetScrollPosition().y, 0);
            }
            ExpectTodaysDrawing("scrolled");
            View()->ScrollToPosition({range.cx / 2 - 7, range.cy / 3 + 5});
            ExpectTodaysDrawing("scrolled back a little");
            RECT client;
            View()->GetClientRect(&client);
            const RECT part = {client.right / 3, client.bottom / 4, client.right / 3 + 37,
                               client.bottom / 4 + 23};
            {
                WindowDC dc(View()->m_hWnd);
                ::FillRect(dc.Get(), &part, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
            }
            ::InvalidateRect(View()->m_hWnd, &part, TRUE);
            ExpectTodaysDrawing("a part invalidated");
            ExpectReductionKept();
        }
    }
}

// A change of the picture or of the zoom lets the reduction go; the next repaint at a step
// below 100 % makes it from the picture as it is then, never showing the one before.
TEST_F(ImageViewReductionTest, TheReductionFollowsEveryChangeOfThePictureAndTheZoom) {
    StartWith(ExactSnapshot(1003, 761, PatternPixel));
    ZoomOutTo(2);
    ExpectTodaysDrawing("loaded");
    struct Change {
        const char* name;
        std::function<void()> change;
    };
    const std::string other = WindowsDirectory() + "\\other.dat";
    ASSERT_TRUE(WriteBytes(other, ExactSnapshot(1003, 761, [](int x, int y) {
                               return PatternPixel(y % 500, x % 700) ^ 0x00FF00FFu;
                           })));
    const Change changes[] = {
        {"mirror", [&] { Command(ID_IMAGE_MIRROR); }},
        {"flip", [&] { Command(ID_IMAGE_FLIP); }},
        {"turn", [&] { Command(ID_ROTATE_90); }},
        {"half turn", [&] { Command(ID_ROTATE_180); }},
        {"cancelled turn", [&] { Command(ID_ROTATE_CANCEL); }},
        {"another file opened", [&] { EXPECT_TRUE(Doc()->OnOpenDocument(other.c_str())); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        ExpectReductionKept();
        change.change();
        // Let go with the picture, before any repaint.
        EXPECT_FALSE(View()->GetReducedPicture().IsKept());
        ViewPixels();
        EXPECT_EQ(View()->GetZoom(), ZOOM_ACTUAL);
        // Back at the same step, straight from 100 % where nothing was reduced: the changed
        // picture.
        ZoomOutTo(2);
        ExpectTodaysDrawing("the same step again");
        ExpectReductionKept();
    }
    ::DeleteFileA(other.c_str());
    // Two zoom changes with no repaint between, then one: the last zoom's reduction.
    Command(ID_ZOOM_OUT);
    Command(ID_ZOOM_OUT);
    ExpectTodaysDrawing("two steps out at once");
    ExpectReductionKept();
    EXPECT_EQ(View()->GetReducedPicture().KeptZoom(), (ZoomState{ZOOM_REDUCE, 4}));
    // At 100 % and above nothing is kept.
    for (UINT id : {ID_VIEW_ACTUAL, ID_ZOOM_IN}) {
        Command(id);
        EXPECT_FALSE(View()->GetReducedPicture().IsKept());
        ExpectTodaysDrawing("100 % and above");
        EXPECT_FALSE(View()->GetReducedPicture().IsKept());
    }
}

// Without room for the reduction the view draws as it always did, averaging the visible
// part on each repaint.
TEST_F(ImageViewReductionTest, WithoutRoomForTheReductionEachRepaintAveragesTheVisiblePart) {
    StartWith(ExactSnapshot(1003, 761, PatternPixel));
    View()->LimitReducedPicture(0);
    for (uint16_t factor : {2, 10}) {
        ZoomOutTo(factor);
        ExpectTodaysDrawing("no room");
        View()->ScrollToPosition({5, 9});
        ExpectTodaysDrawing("no room, scrolled");
        EXPECT_FALSE(View()->GetReducedPicture().IsKept());
    }
}

TEST_F(ImageViewTest, TheWheelScrollsByLines) {
    StartWith(ExactSnapshot(300, 2000, PatternPixel));
    ::SetFocus(View()->m_hWnd);
    const LONG line = View()->GetLineSize().cy;
    ASSERT_EQ(line, 1999 / 10 / 10);
    // The value 3 stands if the system setting cannot be read.
    UINT lines = 3;
    ::SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    ::SendMessageA(View()->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                   0);
    Pump();
    // A line is 1999 / 10 / 10 = 19 units, so three lines move the view by 57. The page, 199 here,
    // is the upper limit when the user's setting asks for more lines.
    const LONG expected = std::min<LONG>(line * static_cast<LONG>(lines), View()->GetPageSize().cy);
    EXPECT_EQ(View()->GetScrollPosition().y, expected);
    ::SendMessageA(View()->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    Pump();
    EXPECT_EQ(View()->GetScrollPosition().y, 0);
    ExpectViewShows(ViewPixels(), *Doc(), ZOOM_ACTUAL, View()->GetScrollPosition());
}

TEST_F(ImageViewTest, WithoutAPictureOnlyTheBackgroundShows) {
    ::SetEnvironmentVariableA("windir", nullptr);
    ASSERT_TRUE(Start());
    Frame()->MoveWindow(20, 20, 300, 260);
    const Screenshot shot = ViewPixels();
    ASSERT_GT(shot.width, 0);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            ASSERT_EQ(shot.At(x, y), ScreenColour(::GetSysColor(COLOR_WINDOW)));
    EXPECT_FALSE(View()->HasCache());
    // The zoom still moves; the range of an empty picture is empty.
    Command(ID_ZOOM_IN);
    // Without a picture the first step in lands on factor 10, not on 2 as it does from 100 %, and
    // the step out then gives 9.
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_MAGNIFY, 10}));
    Command(ID_ZOOM_OUT);
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_MAGNIFY, 9}));
    EXPECT_EQ(View()->GetTotalSize().cx, 0);
}

TEST_F(ImageViewTest, PrintingDrawsTheVisiblePartWithoutTheScrollOffset) {
    StartWith(ExactSnapshot(900, 700, PatternPixel));
    View()->ScrollToPosition({100, 50});
    ViewPixels();
    RECT client;
    View()->GetClientRect(&client);
    // A memory context stands in for the printer's.
    CDC printer;
    ASSERT_TRUE(printer.CreateCompatibleDC(nullptr));
    // The flag is set by hand, because a memory context would otherwise not count as printing.
    printer.m_bPrinting = TRUE;
    CBitmap page;
    uint32_t* bits = nullptr;
    ASSERT_TRUE(page.CreateDIBSection32(1200, 900, &bits));
    // The old bitmap is kept and selected again at the end. `page` is destroyed before `printer`,
    // and a bitmap cannot be deleted while a context still has it selected.
    HGDIOBJ old = printer.SelectObject(&page);
    View()->OnPrepareDC(&printer);
    View()->OnDraw(&printer);
    ::GdiFlush();
    // View point (100, 50) is at page point (100, 50).
    EXPECT_EQ(bits[50 * 1200 + 100] & 0xFFFFFF, ScreenColour(PatternPixel(100, 50)));
    EXPECT_EQ(bits[0] & 0xFFFFFF, 0u); // nothing left of the visible part
    printer.SelectObject(old);
}

} // namespace
