#pragma once
// A few worker threads that share the per-object loops of a frame (navigation, its write-back).
// A pool belongs to whoever made it and is handed to the worlds that use it (World::setWorkers);
// there is no process-wide pool.
//
// A loop over [0, n) is cut into consecutive parts; the caller and the workers take parts until
// none is left. Only as many threads take part as the machine has cores free for (looked at
// every few tens of milliseconds): on a machine busy with other work a worker that holds a part
// while the scheduler has it wait holds up the whole loop, so there the caller runs the parts
// alone, as fast as one thread, and wakes nobody. Results written per object, or per part and merged in part order afterwards, are
// then the same whatever the thread count and whichever thread ran which part: a thread count
// never changes a battle.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class WorkerPool {
public:
    /// threads: how many threads share a loop, the caller's included (1: everything runs inline;
    /// 0: defaultThreads()).
    explicit WorkerPool(int threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// The threads that share a loop, the caller's included (at least 1).
    int threads() const { return threads_; }

    /// How many parts to cut n objects into: about four per thread that takes part (at the last
    /// look at the machine's load) for an even finish, none smaller than minPerPart, and 1
    /// (inline) when n is small or only the caller takes part. The count never changes a result.
    uint32_t partsFor(uint32_t n, uint32_t minPerPart);

    /// Runs fn(part, begin, end, worker) for part k = [k*n/parts, (k+1)*n/parts) of [0, n), for
    /// every part, on the pool's threads and the caller's; returns when all have finished.
    /// `worker` is in [0, threads()) and no two parts running at once share one, so per-thread
    /// scratch can be indexed by it. fn must not throw. A run started from inside a part, or from
    /// another thread while one is going, runs inline.
    template <class F>
    void run(uint32_t n, uint32_t parts, F&& fn) {
        if (parts == 0 || n == 0) return;
        if (parts > n) parts = n;
        using Fn = std::remove_reference_t<F>;
        // The callable goes through a plain pointer; a const one is only ever called as const.
        void* callable = const_cast<void*>(static_cast<const void*>(&fn));
        const Job job{n, parts, callable, [](void* f, uint32_t part, uint32_t begin, uint32_t end, int worker) {
                          (*static_cast<Fn*>(f))(part, begin, end, worker);
                      }};
        dispatch(job);
    }

    /// The hardware's threads, at most kMaxDefaultThreads, at least 1 (measured at 8000 a side:
    /// 8 threads ran 2.3x one, 4 threads 1.75x; below 1200 agents every loop runs inline anyway).
    static int defaultThreads();
    static constexpr int kMaxDefaultThreads = 8;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static constexpr int kMaxThreads = 1;  // WebAssembly without threads: every loop runs inline
#else
    static constexpr int kMaxThreads = 64;
#endif

    /// Replaces the look at the machine's runnable tasks (/proc/loadavg; -1: not known, every
    /// thread takes part), for tests that need an idle or a busy machine. Call before any run.
    void setRunnableProbe(std::function<int()> probe) { runnableProbe_ = std::move(probe); }
    /// The threads that take part in a run, the caller's included, as of the last look at the
    /// machine's load (1 when it had no core free for a worker).
    int lastHelpers() const { return helpers_.load(std::memory_order_relaxed); }

private:
    using Call = void (*)(void*, uint32_t part, uint32_t begin, uint32_t end, int worker);
    struct Job {
        uint32_t n = 0, parts = 0;
        void* fn = nullptr;
        Call call = nullptr;
    };

    void dispatch(const Job& job);
    void runInline(const Job& job);
    // Takes parts of the job named by the ticket until none is left; returns whether it did any.
    bool work(int worker);
    void workerLoop(int worker);
    // Decides again, at most every few tens of milliseconds, how many threads take part in a run
    // (as many as the machine has cores free for, the caller's included) and whether idle threads
    // may watch for work before sleeping (only while it has a core for each of the pool's threads).
    void lookAtLoad();

    // A worker's own word to sleep on: the caller wakes only the workers that take part.
    struct alignas(64) Wake {
        std::atomic<uint32_t> calls{0};
    };

    int threads_ = 1;
    pid_t owner_ = 0;  // the process whose threads these are
    std::vector<std::thread> workers_;
    std::unique_ptr<Wake[]> wake_;  // per worker, index 0 unused
    std::atomic<bool> busy_{false};  // one run at a time; a second one runs inline
    Job job_;
    // The job being shared out: its number (high 32 bits), the next part to take (16 bits) and its
    // part count (low 16 bits). A worker takes a part by raising the next part with a
    // compare-exchange, so a part is only ever taken from the job it belongs to.
    std::atomic<uint64_t> ticket_{0};
    std::atomic<uint32_t> done_{0};  // parts of the current job finished
    std::atomic<bool> stop_{false};
    uint32_t jobNumber_ = 0;
    int cores_ = 1;                        // the machine's cores online
    std::atomic<bool> watch_{false};       // idle threads watch briefly before sleeping
    std::atomic<int> watching_{0};         // workers watching now
    std::chrono::steady_clock::time_point nextLoadLook_{};  // on the running caller only
    std::atomic<int> helpers_{1};  // set by the running caller's looks
    // The others' runnable tasks at the last few looks (on the running caller only): the busiest
    // of them is what a run plans for, as a burst of other work takes cores from a loop's parts.
    static constexpr int kLooksKept = 8;
    int othersSeen_[kLooksKept] = {};
    unsigned looks_ = 0;
    std::function<int()> runnableProbe_;
};

}  // namespace engine
