// Tray commands, the countdown's ticks and the quit request.
#include "tray/controller/TrayCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds the tray logic to exact inputs and outputs: a command id becomes a kind and a value, a
// timer tick becomes a picture or a capture, and a tag with its bytes is or is not the quit
// request. The tests share no state. What carries over between calls is the countdown, a variable
// of the caller that SelfTimerTick changes through its argument.
TEST(TrayCommandTest, Classification) {
    // The rows sit on the edges of the id ranges, and the value is an offset into its range:
    // snapshot id 32773 gives 32773 - 32760 = 13. Effects form two runs, so 32730 gives 21 but
    // 32732 gives 51.
    const struct {
        int id;
        TrayCommand::Kind kind;
        int value;
    } cases[] = {
        {32710, TrayCommand::Effect, 1},          {32730, TrayCommand::Effect, 21},
        {32731, TrayCommand::None, 0},            {32732, TrayCommand::Effect, 51},
        {32742, TrayCommand::Effect, 61},         {32743, TrayCommand::None, 0},
        {32749, TrayCommand::None, 0},            {32760, TrayCommand::Snapshot, 0},
        {32762, TrayCommand::Snapshot, 2},        {32773, TrayCommand::Snapshot, 13},
        {32774, TrayCommand::None, 0},            {32778, TrayCommand::ToggleSelfTimer, 0},
        {32783, TrayCommand::None, 0},            {32785, TrayCommand::QuickLaunch, 0},
        {32786, TrayCommand::CaptureFilter, 0},   {32798, TrayCommand::Exit, 0},
        {32700, TrayCommand::None, 0},            {32799, TrayCommand::None, 0},
        {32790, TrayCommand::ToggleAnyWebcam, 0}, {32789, TrayCommand::None, 0},
        {32791, TrayCommand::ChooseWebcam, 0},    {32797, TrayCommand::ChooseWebcam, 6},
        {32787, TrayCommand::LivePreview, 0},     {32788, TrayCommand::None, 0},
    };
    for (const auto& c : cases) {
        const TrayCommand command = ClassifyTrayCommand(c.id);
        EXPECT_EQ(command.kind, c.kind) << c.id;
        EXPECT_EQ(command.value, c.value) << c.id;
    }
}

// A tick shows the current number and then lowers it: 5 shows "5" with bitmap 132 + 5 = 137 and
// leaves 4.
TEST(SelfTimerTest, FivePicturesThenTheCapture) {
    int countdown = 5;
    const struct {
        const char* text;
        int bitmap;
    } expected[] = {{"5", 137}, {"4", 136}, {"3", 135}, {"2", 134}, {"1", 133}};
    for (const auto& e : expected) {
        const CountdownStep step = SelfTimerTick(true, countdown);
        EXPECT_TRUE(step.acted);
        EXPECT_STREQ(step.text, e.text);
        EXPECT_EQ(step.bitmapId, e.bitmap);
        EXPECT_FALSE(step.capture);
    }
    // The fifth tick showed "1" and left 0 without capturing; the capture takes a sixth tick that
    // finds 0.
    EXPECT_EQ(countdown, 0);
    const CountdownStep last = SelfTimerTick(true, countdown);
    EXPECT_TRUE(last.capture);
    EXPECT_STREQ(last.text, "Self-Timer Capture");
    EXPECT_EQ(last.bitmapId, 0);
}

TEST(SelfTimerTest, PausesWhileTheCameraIsAbsent) {
    int countdown = 3;
    for (int tick = 0; tick < 2; ++tick) {
        const CountdownStep idle = SelfTimerTick(false, countdown);
        EXPECT_FALSE(idle.acted);
        EXPECT_FALSE(idle.capture);
        EXPECT_EQ(countdown, 3);
    }
    EXPECT_STREQ(SelfTimerTick(true, countdown).text, "3");
    EXPECT_EQ(countdown, 2);
}

TEST(ExitRequestTest, OnlyExactTextAndTag) {
    EXPECT_TRUE(IsExitRequest(4402, "EXIT", 5));
    EXPECT_TRUE(IsExitRequest(4402, "EXIT", 4)); // no terminator: the buffer is zero-filled
    EXPECT_FALSE(IsExitRequest(4402, "exit", 5));
    EXPECT_FALSE(IsExitRequest(4402, "EXIT!", 6));
    EXPECT_FALSE(IsExitRequest(4401, "EXIT", 5));
    EXPECT_FALSE(IsExitRequest(4402, nullptr, 0));
    // Longer than the buffer holds: never an exit, even when it starts with EXIT\0.
    std::string longText(600, 'x');
    // The explicit length 5 keeps the embedded terminator, which a plain literal would lose.
    longText.replace(0, 5, std::string("EXIT\0", 5));
    EXPECT_FALSE(IsExitRequest(4402, longText.data(), longText.size()));
    std::string fits(511, '\0');
    fits.replace(0, 4, "EXIT");
    EXPECT_TRUE(IsExitRequest(4402, fits.data(), fits.size()));
}

} // namespace
