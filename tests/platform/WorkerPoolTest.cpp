/*
 * Checks that a loop split into parts gives the same result as a sequential one, whichever threads
 * run it. The tests hand run() a callable that receives a part number, a half-open index range and
 * a worker index, and they tally what it saw in atomics or in one slot per part. run() returns
 * once all parts are done, so the tallies are read straight afterwards. Most tests first replace
 * the probe for runnable tasks, because the number of threads taking part otherwise depends on how
 * busy the machine is.
 */
#include "platform/WorkerPool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <vector>

#include "platform/World.h"

using engine::WorkerPool;

namespace {

// Each part's own output, merged in part order: the sequential loop's result whatever ran where.
std::vector<uint32_t> mergedOutputs(WorkerPool& pool, uint32_t n, uint32_t parts) {
    // Sized before the run so that each part appends to its own vector and no lock is needed. With
    // more parts than items the surplus vectors stay empty and add nothing to the merge.
    std::vector<std::vector<uint32_t>> perPart(parts);
    pool.run(n, parts, [&](uint32_t part, uint32_t begin, uint32_t end, int) noexcept {
        for (uint32_t i = begin; i < end; ++i)
            if (i % 3 == 0) perPart[part].push_back(i);
    });
    std::vector<uint32_t> out;
    for (const auto& p : perPart) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(WorkerPoolTest, PartsCoverTheLoopOnceEachAndMergeInOrder) {
    std::vector<uint32_t> sequential;
    // 10007 divides evenly by neither 7 nor 64, so the parts differ in length: of 7 parts, the
    // first covers 0 to 1429 and the second 1429 to 2859.
    for (uint32_t i = 0; i < 10007; i += 3) sequential.push_back(i);
    for (int threads : {1, 3, 8}) {
        WorkerPool pool(threads);
        pool.setRunnableProbe([] { return 0; });  // an idle machine: every thread takes part
        ASSERT_EQ(pool.threads(), threads);
        for (uint32_t parts : {1u, 7u, 64u, 20000u}) {
            std::vector<std::atomic<int>> seen(10007);
            std::vector<std::atomic<int>> inUse(static_cast<size_t>(threads));
            std::atomic<bool> clash{false}, badRange{false};
            // No part may be empty, so 20000 requested parts become 10007 of one item each.
            const uint32_t used = std::min(parts, 10007u);
            pool.run(10007, parts, [&](uint32_t part, uint32_t begin, uint32_t end, int worker) noexcept {
                // exchange returns the old flag, so a non-zero value means another part is running
                // under the same worker index right now. The range tests come first to keep a bad
                // index from reaching the vector.
                if (worker < 0 || worker >= threads || inUse[static_cast<size_t>(worker)].exchange(1) != 0) clash = true;
                if (begin != uint64_t{10007} * part / used || end != uint64_t{10007} * (part + 1) / used) badRange = true;
                for (uint32_t i = begin; i < end; ++i) seen[i].fetch_add(1);
                if (worker >= 0 && worker < threads) inUse[static_cast<size_t>(worker)] = 0;
            });
            EXPECT_FALSE(clash) << threads << " threads, " << parts << " parts: a worker index was shared";
            EXPECT_FALSE(badRange) << threads << " threads, " << parts << " parts";
            int wrong = 0;
            // Catches indices that were skipped as well as those run twice.
            for (auto& s : seen) wrong += s.load() != 1;
            EXPECT_EQ(wrong, 0) << threads << " threads, " << parts << " parts";
            EXPECT_EQ(mergedOutputs(pool, 10007, parts), sequential) << threads << " threads, " << parts << " parts";
        }
    }
}

TEST(WorkerPoolTest, ARunInsideAPartOrInAForkedChildGoesInline) {
    WorkerPool pool(4);
    std::atomic<long> sum{0};
    pool.run(64, 16, [&](uint32_t, uint32_t begin, uint32_t end, int outer) noexcept {
        pool.run(end - begin, 4, [&](uint32_t, uint32_t b, uint32_t e, int worker) noexcept {
            // Each index adds 1 when it runs under the outer part's worker and 1000 otherwise, so
            // the total is exactly 64 only if every nested loop stayed on its own thread.
            for (uint32_t i = b; i < e; ++i) sum += worker == outer ? 1 : 1000;
        });
    });
    EXPECT_EQ(sum.load(), 64) << "a nested run must go inline, as the worker of the part it runs in";
    const auto add = [&](uint32_t, uint32_t b, uint32_t e, int) noexcept { sum += e - b; };
    pool.run(100, 4, add);  // a const callable runs too
    EXPECT_EQ(sum.load(), 164);

    // Threads do not survive a fork: a child's run must still finish, inline.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child reports through its exit status, as a failed expectation in its copy of the
        // process would not reach the parent. _exit leaves without running the parent's exit
        // handlers or the remaining tests.
        std::atomic<int> count{0};
        pool.run(1000, 8, [&](uint32_t, uint32_t b, uint32_t e, int) noexcept { count += static_cast<int>(e - b); });
        ::_exit(count.load() == 1000 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code has meaning only if the child exited normally, so that is tested first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(WorkerPoolTest, ThreadsTakePartAsTheMachineHasCoresFreeForThem) {
    const int cores = static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
    struct Case {
        int runnable;  // the machine's runnable tasks, this caller's included
        int helpers;   // threads that take part, the caller's included
    };
    // Threads taking part are the cores not used by other tasks, at least 1 and at most the pool's
    // 4. On 8 cores, 7 runnable tasks include the caller, so 6 others leave 2 cores free and 2
    // threads run.
    const Case cases[] = {
        {-1, 4},                  // not known: all of them
        {0, std::min(4, cores)},  // idle
        {cores, 1},               // every core but the caller's busy: the caller alone
        {cores * 4, 1},           // far more work than cores
        {cores - 1, std::min(2, cores)},  // two cores free (cores - 2 others' tasks), one on a one-core machine
    };
    for (const Case& c : cases) {
        WorkerPool pool(4);
        pool.setRunnableProbe([&] { return c.runnable; });
        std::atomic<int> covered{0}, onOthers{0};
        pool.run(4096, 64, [&](uint32_t, uint32_t b, uint32_t e, int worker) noexcept {
            covered += static_cast<int>(e - b);
            if (worker != 0) ++onOthers;
        });
        EXPECT_EQ(covered.load(), 4096) << c.runnable << " runnable";
        EXPECT_EQ(pool.lastHelpers(), c.helpers) << c.runnable << " runnable";
        // Index 0 is the caller. With more helpers nothing is asserted about who ran what, since a
        // quick caller may take every part before another thread wakes.
        if (c.helpers == 1) {
            EXPECT_EQ(onOthers.load(), 0) << c.runnable << " runnable: a worker took a part";
        }
    }
}

TEST(WorkerPoolTest, SmallLoopsStayInOnePart) {
    WorkerPool one(1), many(8);
    many.setRunnableProbe([] { return -1; });  // the load not known: all eight take part
    EXPECT_EQ(one.partsFor(100000, 256), 1u);
    EXPECT_EQ(many.partsFor(300, 256), 1u);
    // 100000 / 256 would allow 390 parts, but the count is capped at 32, four for each of the 8
    // threads. Below the cap the minimum size decides: 2048 / 256 = 8, and 300 / 256 leaves just
    // one.
    EXPECT_EQ(many.partsFor(100000, 256), 32u);
    EXPECT_EQ(many.partsFor(2048, 256), 8u);
    WorkerPool busy(8);
    busy.setRunnableProbe([] { return 100000; });
    EXPECT_EQ(busy.partsFor(100000, 256), 1u) << "a busy machine: the caller alone, in one part";
}

TEST(WorkerPoolTest, AWorldUsesThePoolItIsHandedElseItsOwn) {
    engine::World a, b;
    EXPECT_EQ(a.workers().threads(), WorkerPool::defaultThreads());
    EXPECT_NE(&a.workers(), &b.workers());
    WorkerPool three(3);
    a.setWorkers(&three);
    b.setWorkers(&three);
    EXPECT_EQ(&a.workers(), &three);
    EXPECT_EQ(&b.workers(), &three);
    // Null takes back the handed pool, and the world returns to one of its own with the default
    // thread count.
    a.setWorkers(nullptr);
    EXPECT_NE(&a.workers(), &three);
    EXPECT_EQ(a.workers().threads(), WorkerPool::defaultThreads());
}
