#include "platform/WorkerPool.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// A thread with nothing to do (a worker between jobs, the caller waiting for the last parts)
// watches for a while before it sleeps, but only while the machine has a core for each of the
// pool's threads: the loops of one frame follow each other closely and waking a sleeping thread
// costs 30 to 40 us, but a thread that watches on a shared core takes that core from one that has
// work (ours included: measured, eight threads that watched forever ran 8000 a side at half the
// speed of one thread on a loaded machine). 150 us covers the gaps between one frame's loops
// (8000 a side on 8 threads with cores free: 3 % faster than 50 us).
constexpr auto kWatchFor = std::chrono::microseconds(150);
constexpr int kRelaxesPerClockLook = 32;
// How often the machine's load is looked at again (a read of /proc/loadavg).
constexpr auto kLoadLookEvery = std::chrono::milliseconds(25);
constexpr uint32_t kMaxParts = 0xffff;

// Deliberately per thread, not per pool: they describe what the thread is doing now.
// Set on the pool's own threads, and on the caller's while a run is going: a run started there
// goes inline.
thread_local bool insideRun = false;
// The worker index of the part this thread is running: a run nested in it goes inline as the same
// worker, so it finds that worker's scratch.
thread_local int currentWorker = 0;

void relax() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// Tasks running or ready to run on the whole machine now (the fourth field of /proc/loadavg,
// "running/total"), or -1 where that cannot be read (no /proc: the web, some phones).
int runnableTasks() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (!f) return -1;
    double a = 0, b = 0, c = 0;
    int running = -1, total = 0;
    if (std::fscanf(f, "%lf %lf %lf %d/%d", &a, &b, &c, &running, &total) != 5) running = -1;
    std::fclose(f);
    return running;
}

int onlineCores() {
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(std::min<long>(n, 1 << 16)) : 1;
}

// Watches `stillWaiting` for up to kWatchFor; returns whether it stopped waiting meanwhile.
template <class F>
bool watchBriefly(F&& stillWaiting) {
    const Clock::time_point until = Clock::now() + kWatchFor;
    for (;;) {
        for (int i = 0; i < kRelaxesPerClockLook; ++i) {
            if (!stillWaiting()) return true;
            relax();
        }
        if (Clock::now() >= until) return false;
    }
}

uint32_t nextOf(uint64_t ticket) { return static_cast<uint32_t>(ticket >> 16) & 0xffff; }
uint32_t partsOf(uint64_t ticket) { return static_cast<uint32_t>(ticket) & 0xffff; }
bool open(uint64_t ticket) { return nextOf(ticket) < partsOf(ticket); }

}  // namespace

WorkerPool::WorkerPool(int threads)
    : threads_(std::clamp(threads <= 0 ? defaultThreads() : threads, 1, kMaxThreads)),
      owner_(::getpid()),
      wake_(std::make_unique<Wake[]>(static_cast<size_t>(threads_))),
      cores_(onlineCores()),
      helpers_(threads_) {
    workers_.reserve(static_cast<size_t>(threads_ - 1));
    for (int w = 1; w < threads_; ++w) workers_.emplace_back([this, w] { workerLoop(w); });
}

WorkerPool::~WorkerPool() {
    if (::getpid() != owner_) {
        // A forked child's copy: its threads are only the parent's, and must be neither joined
        // nor told to stop (that would wake the parent's nowhere); the handles are let go of.
        for (std::thread& t : workers_) t.detach();
        return;
    }
    stop_.store(true, std::memory_order_release);
    ticket_.fetch_add(uint64_t{1} << 32, std::memory_order_acq_rel);
    for (int w = 1; w < threads_; ++w) {
        wake_[static_cast<size_t>(w)].calls.fetch_add(1, std::memory_order_release);
        wake_[static_cast<size_t>(w)].calls.notify_one();
    }
    for (std::thread& t : workers_) t.join();
}

int WorkerPool::defaultThreads() {
    const unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(hw), 1, std::min(kMaxDefaultThreads, kMaxThreads));
}

uint32_t WorkerPool::partsFor(uint32_t n, uint32_t minPerPart) {
    if (threads_ <= 1) return 1;
    // The load is looked at here as well as in a run: a caller told that only it takes part may
    // run its loops without the pool until it asks again.
    if (!insideRun && ::getpid() == owner_ && !busy_.exchange(true, std::memory_order_acquire)) {
        lookAtLoad();
        busy_.store(false, std::memory_order_release);
    }
    const int helpers = helpers_.load(std::memory_order_relaxed);
    if (helpers <= 1) return 1;
    const uint32_t most = std::max<uint32_t>(1, n / std::max<uint32_t>(minPerPart, 1));
    return std::clamp<uint32_t>(static_cast<uint32_t>(helpers) * 4, 1, std::min(most, kMaxParts));
}

void WorkerPool::runInline(const Job& job) {
    for (uint32_t part = 0; part < job.parts; ++part) {
        const auto begin = static_cast<uint32_t>(uint64_t{job.n} * part / job.parts);
        const auto end = static_cast<uint32_t>(uint64_t{job.n} * (part + 1) / job.parts);
        job.call(job.fn, part, begin, end, currentWorker);
    }
}

void WorkerPool::dispatch(const Job& given) {
    Job job = given;
    job.parts = std::min(job.parts, kMaxParts);
    // Threads do not survive a fork: a forked child's copy of the pool has none.
    if (threads_ == 1 || insideRun || ::getpid() != owner_ || busy_.exchange(true, std::memory_order_acquire)) {
        runInline(job);
        return;
    }
    lookAtLoad();
    if (job.parts == 1 || helpers_.load(std::memory_order_relaxed) <= 1) {
        runInline(job);  // one part, or no core free for a worker: the caller alone, nobody woken
        busy_.store(false, std::memory_order_release);
        return;
    }
    insideRun = true;
    const int helpers = helpers_.load(std::memory_order_relaxed);
    job_ = job;
    done_.store(0, std::memory_order_relaxed);
    ++jobNumber_;
    ticket_.store(uint64_t{jobNumber_} << 32 | job.parts, std::memory_order_release);
    // Workers that watch find the job themselves; the sleeping ones that take part are woken.
    for (int w = 1; w < helpers; ++w) {
        wake_[static_cast<size_t>(w)].calls.fetch_add(1, std::memory_order_release);
        wake_[static_cast<size_t>(w)].calls.notify_one();
    }
    work(0);
    const auto unfinished = [&] { return done_.load(std::memory_order_acquire) != job.parts; };
    if (!watch_.load(std::memory_order_relaxed) || !watchBriefly(unfinished)) {
        for (uint32_t done; (done = done_.load(std::memory_order_acquire)) != job.parts;)
            done_.wait(done, std::memory_order_acquire);
    }
    insideRun = false;
    currentWorker = 0;
    busy_.store(false, std::memory_order_release);
}

bool WorkerPool::work(int worker) {
    bool any = false;
    uint64_t t = ticket_.load(std::memory_order_acquire);
    while (open(t)) {
        if (!ticket_.compare_exchange_weak(t, t + (uint64_t{1} << 16), std::memory_order_acq_rel,
                                           std::memory_order_acquire))
            continue;
        // The job cannot finish before this part does, so it stays as it was published.
        const uint32_t part = nextOf(t), parts = partsOf(t);
        const auto begin = static_cast<uint32_t>(uint64_t{job_.n} * part / parts);
        const auto end = static_cast<uint32_t>(uint64_t{job_.n} * (part + 1) / parts);
        currentWorker = worker;
        job_.call(job_.fn, part, begin, end, worker);
        any = true;
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) done_.notify_all();
        t = ticket_.load(std::memory_order_acquire);
    }
    return any;
}

void WorkerPool::lookAtLoad() {
    const Clock::time_point now = Clock::now();
    if (now < nextLoadLook_) return;
    nextLoadLook_ = now + kLoadLookEvery;
    const int runnable = runnableProbe_ ? runnableProbe_() : runnableTasks();
    if (runnable < 0) {  // not known: every thread takes part, none watches
        helpers_.store(threads_, std::memory_order_relaxed);
        watch_.store(false, std::memory_order_relaxed);
        return;
    }
    // The count includes this thread and the workers that are watching now; the others are the
    // machine's other work. A thread takes part where a core is free for it, and watching pays
    // while every one of the pool's threads can have a core.
    const int ours = 1 + watching_.load(std::memory_order_relaxed);
    othersSeen_[looks_++ % kLooksKept] = std::max(0, runnable - ours);
    if (looks_ == 2 * kLooksKept) looks_ = kLooksKept;  // the window stays full, the count bounded
    const int others = *std::max_element(othersSeen_, othersSeen_ + std::min<unsigned>(looks_, kLooksKept));
    helpers_.store(std::clamp(cores_ - others, 1, threads_), std::memory_order_relaxed);
    watch_.store(others + threads_ <= cores_, std::memory_order_relaxed);
}

void WorkerPool::workerLoop(int worker) {
    insideRun = true;
    std::atomic<uint32_t>& calls = wake_[static_cast<size_t>(worker)].calls;
    const auto idle = [this] { return !open(ticket_.load(std::memory_order_acquire)) && !stop_.load(std::memory_order_acquire); };
    for (;;) {
        // The wake count is read before the ticket is looked at: a call made after that look
        // changes it, so the sleep below returns at once.
        uint32_t seen = calls.load(std::memory_order_acquire);
        work(worker);
        if (watch_.load(std::memory_order_relaxed)) {
            watching_.fetch_add(1, std::memory_order_relaxed);
            watchBriefly(idle);
            watching_.fetch_sub(1, std::memory_order_relaxed);
        }
        while (idle()) {
            calls.wait(seen, std::memory_order_acquire);
            seen = calls.load(std::memory_order_acquire);
        }
        if (stop_.load(std::memory_order_acquire)) return;
    }
}

}  // namespace engine
