/*
 * Tests the splash screen on the headless display: where ComputeSplashRect places a widget, and
 * what ShowSplashScreen paints with and without a screen capture behind the widget. It also checks
 * that every failure deletes the widget, how the splash window answers keys and system messages,
 * and that closing the splash does not end the application while destroying the main window does.
 * Each test builds its widget with Ringed or a WatchedWidget, whose flag shows when the splash has
 * deleted it. SetUp gives one 1280 by 1024 display whose work area starts 30 rows down. Shown
 * paints the whole splash and reads back its pixels.
 */
#include <gtest/gtest.h>

#include "platform/Kernel.h"
#include "platform/Messages.h"
#include "platform/Queue.h"
#include "platform/Window.h"
#include "platform/headless/Headless.h"
#include "toolkit/core/CAppWindow.h"
#include "toolkit/core/CWindowBase.h"
#include "toolkit/widgets/CBackdrop.h"
#include "toolkit/widgets/CImWidget.h"
#include "toolkit/widgets/CSplashScreen.h"
#include "toolkit/widgets/CSplashWindow.h"
#include "toolkit/widgets/EffectTestSupport.h"
#include "toolkit/widgets/SplashScreen.h"
#include "toolkit/widgets/WidgetResources.h"

namespace {

// An image widget that tells when it is deleted.
class WatchedWidget : public CImWidget {
public:
    // `deleted` must outlive the widget; every test passes a local flag that starts false.
    explicit WatchedWidget(bool* deleted) : m_deleted(deleted) {}
    ~WatchedWidget() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

// A 40 x 30 picture: a transparent ring 5 pixels wide around an opaque orange centre.
WatchedWidget* Ringed(bool* deleted)
{
    auto* widget = new WatchedWidget(deleted);
    // Only the pixels from 5 to 34 across and 5 to 24 down are set, so the 5-pixel border keeps
    // the image's initial pixels, which form the transparent ring.
    auto* image = new CImage(40, 30);
    for (int32_t y = 5; y < 25; ++y)
        for (int32_t x = 5; x < 35; ++x)
            SetPixel(*image, x, y, 0xFFFF8000);
    EXPECT_EQ(widget->SetImage(image, 1, 0), kResOk);
    CWidgetLayout* layout = widget->GetLayout();
    layout->width = 40;
    layout->height = 30;
    // Centred on both axes, so ComputeSplashRect sets the splash in the middle of the work area.
    layout->xCentred = 1;
    layout->yCentred = 1;
    EXPECT_EQ(widget->SetVisible(1, 0), kResOk);
    return widget;
}

class SplashScreenTest : public WidgetLoadTest {
protected:
    void SetUp() override
    {
        WidgetLoadTest::SetUp();
        // The first rect is the monitor and the second its work area, 994 rows tall; the expected
        // positions below are worked from it.
        w32::headless::SetDisplays({w32::tDisplay{{0, 0, 1280, 1024}, {0, 30, 1280, 1024}}});
        // One message for the pump step that ends the splash's start.
        w32::PostThreadMessageW(w32::GetCurrentThreadId(), w32::WM_NULL, 0, 0);
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion can leave its splash live, and the next test
        // checks CSplashWindow::GetLive.
        if (CSplashWindow* live = CSplashWindow::GetLive())
            live->DestroyWindow();
        WidgetLoadTest::TearDown();
    }
    // The window's pixels after the whole splash is presented.
    std::vector<uint32_t> Shown(CSplashScreen* splash)
    {
        const w32::HWND handle = splash->GetSplashWindow()->GetHandle();
        // The window is made visible before the whole area is invalidated, so that the read-back
        // holds a painted frame.
        w32::ShowWindow(handle, w32::SW_SHOWNORMAL);
        const tCRect all{0, 0, splash->GetWidth(), splash->GetHeight()};
        EXPECT_EQ(splash->InvalidateRect(&all, 1), kResOk);
        int32_t width = 0, height = 0;
        std::vector<uint32_t> pixels = w32::headless::ReadWindowPixels(handle, &width, &height);
        // 40 by 30 is Ringed's layout size, so the window is exactly the widget.
        EXPECT_EQ(width, 40);
        EXPECT_EQ(height, 30);
        return pixels;
    }
};

TEST_F(SplashScreenTest, ACentredWidgetIsPlacedOnTheWorkAreaWithoutItsOffset)
{
    CImWidget widget;
    CWidgetLayout* layout = widget.GetLayout();
    layout->width = 301;
    layout->height = 200;
    layout->xCentred = 1;
    layout->yCentred = 1;
    tCRect rect;
    ComputeSplashRect(&rect, &widget, nullptr);
    // (1280 - 301) / 2 = 489.5 rounds to 490; (994 - 200) / 2 = 397.
    EXPECT_EQ(rect, (tCRect{490, 397, 791, 597}));

    CWidgetLayout other;
    other.width = 0.25f;
    other.widthRelative = 1;
    other.height = 100;
    other.heightInset = 1;
    // 10 from the right, taken as the right edge: the right edge is 1280 - 10 = 1270, and a
    // quarter of 1280 = 320 gives a left edge of 950.
    other.x = 10;
    other.xFromRight = 1;
    other.xIsRightEdge = 1;
    // Half of the 994-row work area gives a top of 497, and a height inset by 100 gives 994 - 100
    // = 894.
    other.y = 0.5f;
    other.yRelative = 1;
    ComputeSplashRect(&rect, &widget, &other);
    EXPECT_EQ(rect, (tCRect{1270 - 320, 497, 1270, 497 + 894}));
    other.widthInset = 1;
    // Inset by 5000, the width is 1280 - 5000, which is negative and ends as 0.
    other.width = 5000;
    ComputeSplashRect(&rect, &widget, &other);
    EXPECT_EQ(rect.Width(), 0) << "a negative width is none";
}

TEST_F(SplashScreenTest, WithoutACaptureTheTransparentRingShowsTheBackdropColour)
{
    bool deleted = false;
    // The two trailing flags are 0, so the window is made but not shown, and no capture lies
    // behind the ring.
    CSplashScreen* splash = ShowSplashScreen(Ringed(&deleted), nullptr, nullptr, 0, 0);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->GetWidgetType(), CSplashScreen::kType);
    CSplashWindow* window = splash->GetSplashWindow();
    ASSERT_EQ(window, CSplashWindow::GetLive());
    char16_t title[32] = {};
    w32::GetWindowTextW(window->GetHandle(), title, 32);
    EXPECT_EQ(std::u16string(title), u"Splash Screen");
    w32::RECT rect;
    w32::GetWindowRect(window->GetHandle(), &rect);
    // (1280 - 40) / 2 = 620 and (994 - 30) / 2 = 482; the work area's top offset of 30 is not
    // added.
    EXPECT_EQ(rect.left, 620);
    EXPECT_EQ(rect.top, 482);
    EXPECT_FALSE(w32::IsWindowVisible(window->GetHandle())) << "not shown when not asked";
    const std::vector<uint32_t> pixels = Shown(splash);
    // The first corner and the far corner lie in the ring and show the backdrop colour; (20, 15)
    // lies in the orange centre.
    EXPECT_EQ(pixels[0], 0xFF303050u);
    EXPECT_EQ(pixels[29 * 40 + 39], 0xFF303050u);
    EXPECT_EQ(pixels[15 * 40 + 20], 0xFFFF8000u);
    // At least two frames have been drawn by now: one while the splash starts and one from Shown.
    EXPECT_GE(splash->GetFrameCount(), 2u);

    ASSERT_EQ(splash->CloseSplashWindow(), kResOk);
    EXPECT_TRUE(deleted) << "the widget goes with the splash";
    EXPECT_EQ(CSplashWindow::GetLive(), nullptr);
    w32::MSG message;
    EXPECT_FALSE(w32::PeekMessageW(&message, nullptr, w32::WM_QUIT, w32::WM_QUIT, w32::PM_NOREMOVE))
        << "closing the splash does not end the application";
    EXPECT_FALSE(app->IsQuitting());
}

TEST_F(SplashScreenTest, ACaptureBehindShowsTheScreenThroughTheRing)
{
    std::vector<uint32_t> screen(1280 * 1024);
    for (size_t i = 0; i < screen.size(); ++i)
        screen[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
    w32::headless::SetScreenPixels(1280, 1024, screen);
    bool deleted = false;
    CSplashScreen* splash = ShowSplashScreen(Ringed(&deleted), "Kostrel", nullptr, 1, 1);
    ASSERT_NE(splash, nullptr);
    const w32::HWND handle = splash->GetSplashWindow()->GetHandle();
    // With both flags set, the window is expected topmost.
    EXPECT_TRUE(w32::GetWindowLongW(handle, w32::GWL_EXSTYLE) & w32::WS_EX_TOPMOST);
    char16_t title[32] = {};
    w32::GetWindowTextW(handle, title, 32);
    EXPECT_EQ(std::u16string(title), u"Kostrel");
    const std::vector<uint32_t> pixels = Shown(splash);
    // The splash lies at (620, 482) on the screen; the capture is made opaque.
    EXPECT_EQ(pixels[0], 0xFF000000u | screen[482 * 1280 + 620]);
    // Pixel (38, 3) is in the right-hand ring and matches screen pixel (620 + 38, 482 + 3) = (658,
    // 485).
    EXPECT_EQ(pixels[3 * 40 + 38], 0xFF000000u | screen[485 * 1280 + 658]);
    EXPECT_EQ(pixels[15 * 40 + 20], 0xFFFF8000u);
    ASSERT_EQ(splash->CloseSplashWindow(), kResOk);
    EXPECT_TRUE(deleted);
}

TEST_F(SplashScreenTest, WhereTheScreenCannotBeReadTheSplashShowsWithoutACapture)
{
    bool deleted = false;
    // No screen pixels are given to the headless display here, so the ring shows the backdrop
    // colour even though the first flag is set.
    CSplashScreen* splash = ShowSplashScreen(Ringed(&deleted), nullptr, nullptr, 1, 0);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(Shown(splash)[0], 0xFF303050u);
    ASSERT_EQ(splash->CloseSplashWindow(), kResOk);
    EXPECT_TRUE(deleted);
}

TEST_F(SplashScreenTest, EveryFailureDeletesTheWidget)
{
    bool deleted = false;
    // Too large for a back buffer.
    auto* huge = new WatchedWidget(&deleted);
    // 100000 by 100000 pixels exceeds any back buffer, so ShowSplashScreen fails after taking the
    // widget.
    huge->GetLayout()->width = 100000;
    huge->GetLayout()->height = 100000;
    EXPECT_EQ(ShowSplashScreen(huge, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CSplashWindow::GetLive(), nullptr);
    // A null widget is simply refused.
    EXPECT_EQ(ShowSplashScreen(nullptr, nullptr, nullptr, 0, 0), nullptr);
}

TEST_F(SplashScreenTest, KeysReachTheWidgetAndTheDestroyMessageIsAnsweredAtOnce)
{
    bool deleted = false;
    WatchedWidget* widget = Ringed(&deleted);
    CallLog log;
    widget->SetKeyDownProc(LogKey, ToMsgArg(&log));
    widget->SetName(u"ringed");
    CSplashScreen* splash = ShowSplashScreen(widget, nullptr, nullptr, 0, 0);
    ASSERT_NE(splash, nullptr);
    // The key goes to the widget that has the focus, so the focus is set before the key is sent.
    widget->SetFocus(0);
    splash->GetSplashWindow()->OnKeyDown('k');
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ringed"}));
    const w32::HWND handle = splash->GetSplashWindow()->GetHandle();
    // The procedure answers 0 for WM_DESTROY and leaves the window and its widget alone; only
    // CloseSplashWindow deletes them.
    EXPECT_EQ(SplashWindowProc(handle, w32::WM_DESTROY, 0, 0), 0);
    EXPECT_TRUE(w32::IsWindow(handle));
    EXPECT_FALSE(deleted);
    // A window manager that sets its work area while the splash is up leaves the splash where it
    // was shown, at its size.
    w32::RECT before{}, after{};
    ASSERT_TRUE(w32::GetWindowRect(handle, &before));
    // The work area's top moves from 30 to 60 before the display-change message is sent.
    w32::headless::SetDisplays({w32::tDisplay{{0, 0, 1280, 1024}, {0, 60, 1280, 1024}}});
    EXPECT_EQ(w32::SendMessageW(handle, w32::WM_DISPLAYCHANGE, 0, 0), 0);
    ASSERT_TRUE(w32::GetWindowRect(handle, &after));
    EXPECT_EQ((tCRect{after.left, after.top, after.right, after.bottom}),
              (tCRect{before.left, before.top, before.right, before.bottom}));
    EXPECT_EQ(w32::GetWindowLongW(handle, w32::GWL_STYLE) & w32::WS_MAXIMIZE, 0);
    ASSERT_EQ(splash->CloseSplashWindow(), kResOk);
    EXPECT_TRUE(deleted);
}

TEST_F(SplashScreenTest, AMainWindowTitledAsTheSplashIsServedByItsOwnObject)
{
    // Lets CAppWindow::Create make a root widget, which GetRootWidget is then expected to return.
    CBackdrop::RegisterRootWidgetFactory();
    bool deleted = false;
    CSplashScreen* splash = ShowSplashScreen(Ringed(&deleted), "Kostrel", nullptr, 0, 0);
    ASSERT_NE(splash, nullptr);
    // Made while the splash lives, the main window takes the splash's class of the same name.
    auto* main = new CAppWindow;
    // The title matches the splash window's, so the two windows share a window class name while
    // both exist.
    ASSERT_EQ(main->Create(300, 200, tCString(u"Kostrel"), -1), 1);
    ASSERT_NE(main->GetHandle(), nullptr);
    EXPECT_NE(main->GetRootWidget(), nullptr);
    EXPECT_EQ(main->GetWidth(), 300);
    // Only the main window's destruction posts WM_QUIT; closing the splash before it leaves the
    // main window alive.
    CAppBase::SetMainWindow(main);
    ASSERT_EQ(splash->CloseSplashWindow(), kResOk);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(w32::IsWindow(main->GetHandle()));
    main->DestroyWindow();
    w32::MSG message;
    EXPECT_TRUE(w32::PeekMessageW(&message, nullptr, w32::WM_QUIT, w32::WM_QUIT, w32::PM_NOREMOVE))
        << "the main window's destruction ends the application";
}

}  // namespace
