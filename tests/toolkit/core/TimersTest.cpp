/*
 * Tests that run on a headless clock which they move with AdvanceClock, so every elapsed time
 * below is exact. They cover CTimer's elapsed time across the tick wrap, CTimeStep's whole-step
 * walk and its shaping, and CTimeTrack's once, ping-pong and loop modes. They also check the
 * easing figures, segment intersection, and the sine table's indexing compared bit for bit with an
 * fmod reference. Finally they cover tCProgress's delayed display, throttled updates, and the work
 * hold it keeps while it runs. ProgressTest registers a listener on a fresh ScriptedApp before
 * each test, so every progress notification lands in `listener.seen`.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "HeadlessApp.h"
#include "platform/Kernel.h"
#include "platform/headless/Headless.h"
#include "toolkit/core/CTimeStep.h"
#include "toolkit/core/CTimeTrack.h"
#include "toolkit/core/CTimer.h"
#include "toolkit/core/Easing.h"
#include "toolkit/core/LineGeometry.h"
#include "toolkit/core/SineTable.h"
#include "toolkit/core/WorkAside.h"
#include "toolkit/core/tCProgress.h"

using w32::headless::AdvanceClock;

namespace {

class TimersTest : public HeadlessAppTest {};

TEST_F(TimersTest, ElapsedTimeSurvivesTheTickWrapping)
{
    // The clock starts 16 ms before the 32-bit tick wraps. Adding 40 wraps the tick to 24, yet the
    // elapsed time must still come out as 40.
    AdvanceClock(0xFFFFFFF0u);
    CTimer timer;
    EXPECT_EQ(timer.GetStartTick(), 0xFFFFFFF0u);
    AdvanceClock(40);
    EXPECT_EQ(w32::timeGetTime(), 24u);
    EXPECT_EQ(timer.GetElapsedMilliseconds(), 40u);
    // The microsecond clock is compared by signed difference: 40 ms is 40000 µs.
    EXPECT_EQ(CTimer::GetMicroseconds() - timer.GetStartMicroseconds(), 40000);
}

TEST_F(TimersTest, ASteppedValueWalksInWholeSteps)
{
    // Goes from 0 towards 12, one step every 10 ms. The step is given as -5, but the walk rises by
    // 5, so only its size counts here. The last step is cut short at 12.
    CTimeStep step(0, 12, 10, -5, true);
    // Linear easing keeps each reading on a whole step, so the samples at 0, 10, 20 and 30 ms read
    // 0, 5, 10 and 12.
    step.SetEase(kEaseLinear, 0.75f);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(step.GetValue());
        AdvanceClock(10);
    }
    EXPECT_EQ(seen, (std::vector<float>{0, 5, 10, 12}));
    EXPECT_FALSE(step.IsRunning());

    // After retargeting down to 2, nothing moves for 9 ms. At the full 10 ms one step of 5 is
    // taken (12 to 7), and the next period reaches 2.
    step.SetTarget(2);
    AdvanceClock(9);
    EXPECT_EQ(step.GetValue(), 12);
    AdvanceClock(1);
    EXPECT_EQ(step.GetValue(), 7);
    AdvanceClock(10);
    EXPECT_EQ(step.GetValue(), 2);
}

TEST_F(TimersTest, ASteppedValueAtItsTargetStopsAndAZeroStepTimeArrivesAtOnce)
{
    // A start equal to the target never runs.
    CTimeStep still(3, 3, 10, 1, true);
    EXPECT_EQ(still.GetValue(), 3);
    EXPECT_FALSE(still.IsRunning());

    // A step time of 0 jumps straight to the target of 50.
    CTimeStep instant(0, 50, 0, 1, true);
    EXPECT_EQ(instant.GetValue(), 50);
    EXPECT_FALSE(instant.IsRunning());

    // Kept as a widget's user object, a step is told from the other objects kept there.
    CTimeTrack track(0.0f, 1.0f, 100, 0, false, true);
    // Of answers the step itself whatever pointer type it arrives as. It answers nullptr for
    // another kind of object, such as a track, and for null.
    EXPECT_EQ(CTimeStep::Of(&still), &still);
    EXPECT_EQ(CTimeStep::Of(static_cast<tCBaseObject*>(&instant)), &instant);
    EXPECT_EQ(CTimeStep::Of(&track), nullptr);
    EXPECT_EQ(CTimeStep::Of(nullptr), nullptr);
}

TEST_F(TimersTest, ASmoothStepIsShapedBetweenItsSteps)
{
    // No SetEase call here, so the default shaping within each step applies.
    CTimeStep step(0, 100, 10, 25, true);
    AdvanceClock(10);
    // A quarter of the way, shaped: 0.25^2 x (3 - 0.5) = 0.15625.
    EXPECT_FLOAT_EQ(step.GetValue(), 15.625f);
    // At 30 ms, three quarters of the way: 0.75^2 x (3 - 1.5) = 0.84375 of 100.
    AdvanceClock(20);
    EXPECT_FLOAT_EQ(step.GetValue(), 84.375f);
}

TEST_F(TimersTest, ATrackRunsOnceAndStopsAtItsEnd)
{
    // Once mode from 0 to 10 over 1000 ms. At 999 ms it is still below 10 and running; only at
    // 1000 does it land on 10 and stop.
    CTimeTrack track(0, 10, 1000, 0, CTimeTrack::kOnce, true);
    AdvanceClock(500);
    EXPECT_FLOAT_EQ(track.GetValue(), 5.0f);
    AdvanceClock(499);
    EXPECT_LT(track.GetValue(), 10.0f);
    EXPECT_TRUE(track.IsRunning());
    AdvanceClock(1);
    EXPECT_EQ(track.GetValue(), 10.0f);
    EXPECT_FALSE(track.IsRunning());

    // A zero duration is finished as soon as it is built and reads the end value.
    CTimeTrack empty(0, 10, 0, 0, CTimeTrack::kOnce, true);
    EXPECT_EQ(empty.GetValue(), 10.0f);
    EXPECT_FALSE(empty.IsRunning());
}

TEST_F(TimersTest, APingPongTrackFallsAsTheMirrorOfItsRise)
{
    // Sampled every 100 ms, the first 11 readings rise strictly from -4 to 4. The 10 after fall
    // back, and fall[i], read at 1100 + 100i ms, must match rise[9 - i].
    CTimeTrack track(-4, 4, 1000, 0, CTimeTrack::kPingPong, true);
    std::vector<float> rise, fall;
    for (int i = 0; i <= 10; ++i) {
        rise.push_back(track.GetValue());
        AdvanceClock(100);
    }
    for (int i = 1; i <= 10; ++i) {
        fall.push_back(track.GetValue());
        AdvanceClock(100);
    }
    EXPECT_FLOAT_EQ(rise.front(), -4.0f);
    EXPECT_FLOAT_EQ(rise.back(), 4.0f);
    for (size_t i = 1; i < rise.size(); ++i)
        EXPECT_GT(rise[i], rise[i - 1]);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(fall[size_t(i)], rise[size_t(9 - i)], 1e-5f) << i;
}

TEST_F(TimersTest, AStepCountQuantisesALinearTrack)
{
    // A loop of 1000 ms with 4 steps holds each multiple of 8 / 4 = 2 for 250 ms. Sampling every
    // 125 ms therefore sees each value twice, and the loop never reads 8: at 1000 ms it is back at
    // 0.
    CTimeTrack track(0, 8, 1000, 4, CTimeTrack::kLoop, true);
    track.SetEase(kEaseLinear, 0.75f);
    std::vector<float> seen;
    for (int i = 0; i < 10; ++i) {
        seen.push_back(track.GetValue());
        AdvanceClock(125);
    }
    EXPECT_EQ(seen, (std::vector<float>{0, 0, 2, 2, 4, 4, 6, 6, 0, 0}));
}

TEST_F(TimersTest, ANewDurationRescalesTheRunningTrack)
{
    CTimeTrack track(0, 10, 1000, 0, CTimeTrack::kLoop, true);
    track.SetEase(kEaseLinear, 0.75f);
    EXPECT_EQ(track.GetDuration(), 1000.0f);
    AdvanceClock(250);
    EXPECT_FLOAT_EQ(track.GetValue(), 2.5f);
    // Halving the duration at 250 ms keeps the elapsed time. 250 of 500 ms is half the run, so the
    // reading jumps from 2.5 to 5.
    track.SetDuration(500.0f);
    EXPECT_EQ(track.GetDuration(), 500.0f);
    EXPECT_FLOAT_EQ(track.GetValue(), 5.0f);
}

TEST(Easing, CurvesAtTheirFigures)
{
    // The overshoot curve passes above 1 (1.075 at 0.8), comes back below it at 0.92, and ends
    // exactly on 1.
    EXPECT_FLOAT_EQ(EaseWithOvershoot(0.8f, 0.75f), 1.075f);
    EXPECT_FLOAT_EQ(EaseWithOvershoot(0.92f, 0.75f), 0.9625f);
    EXPECT_FLOAT_EQ(EaseWithOvershoot(1.0f, 0.75f), 1.0f);
    EXPECT_FLOAT_EQ(EaseCurve(kEaseSmooth, 0, 0.5f), 0.5f);
    // Bias with factor 0.75: 0.5 / ((4/3 - 2) x 0.5 + 1) = 0.75.
    EXPECT_FLOAT_EQ(EaseCurve(kEaseBias, 0.75f, 0.5f), 0.75f);
    // Gain below the middle: 0.25 / ((4/3 - 2) x 0.5 + 1) = 0.375; above it mirrors: 0.625.
    EXPECT_FLOAT_EQ(EaseCurve(kEaseGain, 0.75f, 0.25f), 0.375f);
    EXPECT_FLOAT_EQ(EaseCurve(kEaseGain, 0.75f, 0.75f), 0.625f);
    // An unknown curve number such as 17 returns the input unchanged.
    EXPECT_FLOAT_EQ(EaseCurve(17, 0.75f, 0.3f), 0.3f);
}

TEST(LineGeometry, SegmentsMeetOnlyWithinTheirEnds)
{
    tCFPoint at;
    // The diagonals of the square from (0, 0) to (4, 4) cross at its centre.
    EXPECT_TRUE(IntersectSegments(&at, {0, 0}, {4, 4}, {0, 4}, {4, 0}));
    EXPECT_EQ(at, (tCFPoint{2, 2}));
    EXPECT_TRUE(IntersectSegments(&at, {0, 0}, {4, 0}, {4, -1}, {4, 3})) << "an end counts as inside";
    EXPECT_EQ(at, (tCFPoint{4, 0}));
    // The two segments are parallel (both have slope 1). The call fails and writes kNoCoordinate
    // to both fields of `at`.
    EXPECT_FALSE(IntersectSegments(&at, {0, 0}, {4, 4}, {1, 0}, {5, 4}));
    EXPECT_EQ(at, (tCFPoint{kNoCoordinate, kNoCoordinate}));
    // The lines y = x and y = 5(x - 2) would meet at x = 2.5, past the first segment's end at 1,
    // so the call fails.
    EXPECT_FALSE(IntersectSegments(&at, {0, 0}, {1, 1}, {2, 0}, {3, 5}));

    // On the segment from (0, 0) to (10, 20), y = 5 lies at x = 2.5. y = 25 lies beyond the
    // segment's end, but LineXAtY extends the line and gives 12.5. A horizontal line has no single
    // x for its own y.
    EXPECT_FLOAT_EQ(SegmentXAtY({0, 0}, {10, 20}, 5), 2.5f);
    EXPECT_EQ(SegmentXAtY({0, 0}, {10, 20}, 25), kNoCoordinate);
    EXPECT_FLOAT_EQ(LineXAtY({0, 0}, {10, 20}, 25), 12.5f);
    EXPECT_EQ(LineXAtY({0, 3}, {10, 3}, 3), kNoCoordinate);
}

TEST(SineTable, EntriesCoverOneTurnAndEveryAngleFindsOne)
{
    // The table is built before its entries are read.
    BuildSineTable();
    const tSinCos* table = GetSineTable();
    EXPECT_EQ(table[0].sine, 0.0f);
    EXPECT_EQ(table[0].cosine, 1.0f);
    // The f32 turn is a little over 2 pi, so the last full entry's sine is that excess.
    EXPECT_NEAR(table[7999].sine, 1.7484555e-7f, 1e-12f);
    // Entry 2000 lies at 2000 / 7999 of a turn, just past a quarter, so its sine is within 1e-6 of
    // 1.
    EXPECT_NEAR(table[2000].sine, 1.0f, 1e-6f);
    // π/2 maps to place 1999.75, truncated to 1999. -π/2 wraps to three quarters, place 5999.25,
    // so 5999. Adding three turns lands on the same entry as π/2.
    EXPECT_EQ(SineTableIndex(1.5707964f), 1999);
    EXPECT_EQ(SineTableIndex(-1.5707964f), 5999);
    EXPECT_EQ(SineTableIndex(1.5707964f + 6.2831855f * 3), 1999);
    // An infinite angle reads entry 0.
    EXPECT_EQ(SineTableIndex(INFINITY), 0);
    EXPECT_NEAR(LookUpSinCos(100.0f).sine, std::sin(100.0f), 1e-3f);
}

// The look-ups bring an angle into one turn without fmod where they can: every float of the
// turns around the table's own (zeros, the turn's neighbours, two turns and beyond, tiny and
// huge angles) reads what fmod's remainder reads, to the bit.
TEST(SineTable, AnglesReadTheEntriesFmodsRemainderReads)
{
    BuildSineTable();
    const tSinCos* table = GetSineTable();
    constexpr double kTurn = 6.2831854820251465;
    // The reference reduces the angle in double with fmod, lifts negatives by one turn, and scales
    // the result to a place among 7999 spans. It then interpolates between the entries below and
    // above. The clamps keep the low entry at most the second to last, so low + 1 stays in the
    // table. For example, π/2 gives place 1999.75: low is 1999 and the weight is 0.75.
    const auto reference = [&](float angle, int32_t* index) {
        double turn = std::fmod(double(angle), kTurn);
        if (turn < 0.0)
            turn += kTurn;
        const double place = turn * 7999.0 / kTurn;
        *index = std::clamp(int32_t(place), 0, kSineTableEntries - 1);
        const int32_t low = std::clamp(int32_t(place), 0, kSineTableEntries - 2);
        const float weight = float(std::clamp(place - double(low), 0.0, 1.0));
        return tSinCos{table[low].sine + (table[low + 1].sine - table[low].sine) * weight,
                       table[low].cosine + (table[low + 1].cosine - table[low].cosine) * weight};
    };
    // The edge cases are zeros of both signs, denormals, and the ends of the float range. Below,
    // 2000 floats on each side of one, two and three turns and of a half turn are added, with
    // their negatives.
    std::vector<float> angles = {0.0f, -0.0f, 1e-30f, -1e-30f, 1e-45f, -1e-45f, 3e38f, -3e38f, 100.0f, -40.0f};
    for (const float edge : {6.2831855f, 12.566371f, 18.849556f, 3.1415927f}) {
        float up = edge, down = edge;
        for (int i = 0; i < 2000; ++i) {
            angles.insert(angles.end(), {up, down, -up, -down});
            up = std::nextafter(up, 100.0f);
            down = std::nextafter(down, 0.0f);
        }
    }
    // The fixed seed keeps the 200000 random angles in [-20, 20] the same on every run.
    std::mt19937 random(122);
    std::uniform_real_distribution<float> spread(-20.0f, 20.0f);
    for (int i = 0; i < 200000; ++i)
        angles.push_back(spread(random));
    int differing = 0;
    for (const float angle : angles) {
        int32_t index = 0;
        const tSinCos expected = reference(angle, &index);
        const tSinCos read = LookUpSinCosInterpolated(angle);
        // The pair must match bit for bit, compared with memcmp, and the index must match too.
        const bool same = std::memcmp(&expected, &read, sizeof read) == 0 && SineTableIndex(angle) == index;
        // Only the first five disagreements are printed, but the count covers all of them.
        if (!same && ++differing <= 5)
            ADD_FAILURE() << "angle " << angle << " reads " << read.sine << ", " << read.cosine << " at "
                          << SineTableIndex(angle) << " instead of " << expected.sine << ", " << expected.cosine
                          << " at " << index;
    }
    EXPECT_EQ(differing, 0);
}

// Answers the progress notifications as a display would and records them.
class ProgressListener : public tCCmdTarget {
public:
    // Every notification is recorded. Answering kResBusy to the message held in `refuse` lets a
    // test make the display refuse.
    tResult OnNotify(uint32_t message, tMsgArg, tMsgArg value) override
    {
        seen.push_back({message, value});
        return message == refuse ? kResBusy : kResOk;
    }
    std::vector<std::pair<uint32_t, tMsgArg>> seen;
    uint32_t refuse = 0;
};

class ProgressTest : public HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        // The listener is added to a fresh app before each test, so the notifications from that
        // test's progresses are all seen.
        app = std::make_unique<ScriptedApp>();
        app->AddListener(&listener);
    }
    void TearDown() override
    {
        app.reset();
        HeadlessAppTest::TearDown();
    }
    std::unique_ptr<ScriptedApp> app;
    ProgressListener listener;
};

TEST_F(ProgressTest, TheDisplayShowsAfter200MsAndUpdatesAtMostEvery50)
{
    {
        // At 150 ms it is too early to show. At 200 ms the display shows with 5 of 10 done. At 230
        // ms, 6 are done, but it is under 50 ms since the last update, so nothing is sent. At 251
        // ms, 7 are done and sent. The inner scope sends kMsgProgressDestroyed before the check.
        tCProgress progress(10, tCString(u"Opening"), 7);
        AdvanceClock(150);
        EXPECT_EQ(progress.AddDone(2), kResOk);
        AdvanceClock(50);
        EXPECT_EQ(progress.AddDone(3), kResOk);
        AdvanceClock(30);
        EXPECT_EQ(progress.AddDone(1), kResOk);
        AdvanceClock(21);
        EXPECT_EQ(progress.AddDone(1), kResOk);
        EXPECT_TRUE(progress.IsShown());
    }
    // 0.5 and 7/10 as an f32 (0.69999999) of 16777215.
    const std::vector<std::pair<uint32_t, tMsgArg>> expected = {
        {kMsgProgressCreated, 0}, {kMsgProgressShow, 0}, {kMsgProgressUpdate, 8388608},
        {kMsgProgressUpdate, 11744050}, {kMsgProgressDestroyed, 0}};
    EXPECT_EQ(listener.seen, expected);
}

TEST_F(ProgressTest, QuickWorkIsNeverShownAndDoneWorkSendsNoMoreUpdates)
{
    {
        // Four steps of 40 ms finish at 160 ms, before the 200 ms mark, so only creation and
        // destruction are heard.
        tCProgress progress(4, tCString(), 0);
        for (int i = 0; i < 4; ++i) {
            AdvanceClock(40);
            EXPECT_EQ(progress.AddDone(1), kResOk);
        }
        EXPECT_FALSE(progress.IsShown());
    }
    EXPECT_EQ(listener.seen.size(), 2u);

    listener.seen.clear();
    // With a total of 0, the fraction reads 1 at once. At 300 ms the first AddDone shows the
    // display and updates it. The SetFraction at 600 ms, even with an out-of-range 1.5, sends
    // nothing more.
    tCProgress progress(0, tCString(u"Nothing"), 0);
    AdvanceClock(300);
    EXPECT_EQ(progress.AddDone(0), kResOk) << "a total of 0 counts as done";
    EXPECT_EQ(progress.GetFraction(), 1.0f);
    AdvanceClock(300);
    EXPECT_EQ(progress.SetFraction(1.5f), kResOk);
    EXPECT_EQ(listener.seen.size(), 3u) << "created, shown and one update for the first fraction of 1";
}

// Long work under a progress answers the display from half a second on, at most every 40 ms,
// and the hand's input is dropped meanwhile; the latest progress then reports its fraction again,
// unless it is done. The hold ends with the outermost progress, and another thread answers nothing.
TEST_F(ProgressTest, LongWorkAnswersTheDisplayFromHalfASecondOn)
{
    using w32::headless::TakeBusyAnswers;
    // With no progress alive, an answer request does nothing.
    tCProgress::KeepAnswering();
    EXPECT_EQ(TakeBusyAnswers(), 0u) << "no progress, no work";
    {
        tCProgress outer(4, tCString(u"Saving"), 0);
        // At 499 ms the answer is still not due and the app is not held.
        AdvanceClock(499);
        tCProgress::KeepAnswering();
        EXPECT_EQ(TakeBusyAnswers(), 0u);
        EXPECT_FALSE(app->IsHeldForWork());
        AdvanceClock(1);
        // At 500 ms, a request from another thread still answers nothing.
        std::thread([] { tCProgress::KeepAnswering(); }).join();
        EXPECT_EQ(TakeBusyAnswers(), 0u) << "an answer off the interface thread";
        // The first due answer on this thread comes inside AddDone. It counts once and holds both
        // the app and the platform for work.
        EXPECT_EQ(outer.AddDone(1), kResOk);
        EXPECT_EQ(TakeBusyAnswers(), 1u);
        EXPECT_TRUE(app->IsHeldForWork());
        EXPECT_TRUE(w32::headless::IsHeldForWork());
        listener.seen.clear();
        {
            // The inner progress, with a total of 0, becomes the latest. Answers still wait 40 ms
            // from the last one: at 39 ms none, at 40 ms one, which reports the inner fraction 0.
            tCProgress inner(0, tCString(), 1);
            AdvanceClock(39);
            tCProgress::KeepAnswering();
            EXPECT_EQ(TakeBusyAnswers(), 0u);
            AdvanceClock(1);
            tCProgress::KeepAnswering();
            EXPECT_EQ(TakeBusyAnswers(), 1u) << "the inner progress goes on under the outer one's time";
        }
        EXPECT_TRUE(w32::headless::IsHeldForWork()) << "the outer progress still works";
        // With the inner progress gone, the outer one is latest again. The answer here reports
        // 1/4. AddDone(3) then completes it, and it reports 4/4 itself. The answer 40 ms later
        // still counts but reports nothing, because the work is done.
        AdvanceClock(40);
        tCProgress::KeepAnswering();
        EXPECT_EQ(outer.AddDone(3), kResOk);
        AdvanceClock(40);
        tCProgress::KeepAnswering();
        EXPECT_EQ(TakeBusyAnswers(), 2u);
    }
    // The hold ends when the outer progress's scope ends.
    EXPECT_FALSE(w32::headless::IsHeldForWork());
    EXPECT_FALSE(app->IsHeldForWork());
    // The answers report the inner progress's fraction 0 and the outer's 1/4, then the outer
    // reports its end itself; the answer after it reports nothing.
    const std::vector<std::pair<uint32_t, tMsgArg>> expected = {
        {kMsgProgressCreated, 0},       {kMsgProgressUpdate, 0},        {kMsgProgressDestroyed, 0},
        {kMsgProgressUpdate, 4194304}, {kMsgProgressUpdate, 16777215}, {kMsgProgressDestroyed, 0}};
    EXPECT_EQ(listener.seen, expected);
}

// Work run aside runs on a thread of its own, while the calling thread answers the display; its
// answer is the work's.
TEST_F(ProgressTest, WorkRunAsideLetsTheCallingThreadAnswer)
{
    // Created and then moved past 500 ms, so answers are due. The worker waits until the calling
    // thread has answered and set the hold, then returns kResFileIO, which RunAside passes back.
    tCProgress progress(0, tCString(), 1);
    AdvanceClock(600);
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id worker;
    const tResult answer = RunAside([&] {
        worker = std::this_thread::get_id();
        // Until the calling thread has answered, or a few seconds on a loaded machine.
        for (int i = 0; i < 500 && !w32::headless::IsHeldForWork(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return kResFileIO;
    });
    EXPECT_EQ(answer, kResFileIO);
    EXPECT_NE(worker, caller);
    EXPECT_GE(w32::headless::TakeBusyAnswers(), 1u);
}

TEST_F(ProgressTest, AListenerThatRefusesTheDisplayCancelsTheWork)
{
    // With the show message refused, the 200 ms AddDone returns kResBusy and cancels the work.
    // Later calls answer kResCancelled.
    listener.refuse = kMsgProgressShow;
    tCProgress progress(10, tCString(u"Saving"), 0);
    AdvanceClock(200);
    EXPECT_EQ(progress.AddDone(1), kResBusy);
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_EQ(progress.AddDone(1), kResCancelled);
}

}  // namespace
