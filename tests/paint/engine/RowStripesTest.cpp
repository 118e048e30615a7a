/*
 * Checks that RunRowStripes splits an inclusive row range into stripes of a fixed height and hands
 * each stripe, with a thread number, to a worker callback. It also checks that the between
 * callback runs only on the calling thread. RunStripes records each stripe and the id of the
 * thread that ran it under a mutex. It counts between calls without the lock, since they are
 * expected only on the caller. The tests check full coverage, order with one thread, and empty
 * input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "paint/engine/RowStripes.h"

namespace {

// Shared by every worker of one run; stripes and workers are appended together under the lock, so
// index i in each describes the same call.
struct StripeRecord {
    std::mutex lock;
    // thread, first row, last row
    std::vector<std::tuple<int32_t, int32_t, int32_t>> stripes;
    std::vector<std::thread::id> workers;
    // Left unlocked because only the caller should touch these, which betweenElsewhere checks.
    int32_t betweens = 0;
    bool betweenElsewhere = false;
};

void RunStripes(StripeRecord& record, int32_t first, int32_t last, int32_t stripeRows, int32_t threads)
{
    const std::thread::id caller = std::this_thread::get_id();
    RunRowStripes(
        first, last, stripeRows, threads,
        [&](int32_t thread, int32_t from, int32_t to) {
            std::lock_guard<std::mutex> held(record.lock);
            record.stripes.emplace_back(thread, from, to);
            record.workers.push_back(std::this_thread::get_id());
        },
        [&] {
            ++record.betweens;
            // Stays true once any between call has come from another thread.
            record.betweenElsewhere = record.betweenElsewhere || std::this_thread::get_id() != caller;
        });
}

// Every row once, in stripes of the given rows from the first (the last one cut at the last
// row), each on a thread numbered below the threads asked for, thread 0 being the caller's.
TEST(RowStripes, EveryRowIsWorkedOnceInWholeStripes)
{
    // Cases are first, last, stripeRows, threads; 0..999 by 32 ends with the cut stripe 992..999,
    // 10..10 is one cut stripe, and 5..40 by 4 on 64 asks for more threads than there are stripes.
    const std::tuple<int32_t, int32_t, int32_t, int32_t> cases[] = {
        {3, 100, 7, 4}, {0, 63, 32, 8}, {-1, 5, 1, 3}, {10, 10, 32, 4}, {0, 999, 32, 1}, {5, 40, 4, 64}};
    for (const auto& [first, last, stripeRows, threads] : cases) {
        StripeRecord record;
        RunStripes(record, first, last, stripeRows, threads);
        // One counter per row of the inclusive range; every row must end at exactly one.
        std::vector<int32_t> seen(size_t(last - first + 1), 0);
        for (const auto& [thread, from, to] : record.stripes) {
            EXPECT_GE(thread, 0);
            EXPECT_LT(thread, threads);
            EXPECT_EQ((from - first) % stripeRows, 0) << from;
            EXPECT_EQ(to, std::min(from + stripeRows - 1, last));
            for (int32_t row = from; row <= to; ++row)
                ++seen[size_t(row - first)];
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), int64_t(seen.size())) << first << ".." << last;
        const std::thread::id caller = std::this_thread::get_id();
        // Thread number 0 must match exactly the stripes the caller ran itself.
        for (size_t i = 0; i < record.stripes.size(); ++i)
            EXPECT_EQ(std::get<0>(record.stripes[i]) == 0, record.workers[i] == caller);
        EXPECT_FALSE(record.betweenElsewhere) << "only the calling thread runs between stripes";
    }
}

// The calling thread runs `between` after each stripe it took: with one thread, after each.
TEST(RowStripes, OneThreadRunsBetweenEachOfItsStripes)
{
    StripeRecord record;
    // Rows 0..99 in stripes of 10 on one thread: ten stripes starting 0, 10, ..., 90 and ten
    // between calls.
    RunStripes(record, 0, 99, 10, 1);
    EXPECT_EQ(record.stripes.size(), 10u);
    EXPECT_EQ(record.betweens, 10);
    for (size_t i = 0; i < record.stripes.size(); ++i)
        EXPECT_EQ(std::get<1>(record.stripes[i]), int32_t(i) * 10) << "one thread goes in order";
}

TEST(RowStripes, NoRowsNoWork)
{
    StripeRecord record;
    // A range with last below first and a stripe height of zero must both give no stripes and no
    // between calls.
    RunStripes(record, 5, 4, 8, 4);
    RunStripes(record, 0, 10, 0, 4);
    EXPECT_TRUE(record.stripes.empty());
    EXPECT_EQ(record.betweens, 0);
    EXPECT_GE(StripeThreadCount(), 1);
}

}  // namespace
