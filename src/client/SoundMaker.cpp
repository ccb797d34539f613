/*
 * Turns requests for sounds into samples, each key once, on worker threads or in slices between
 * frames. find() records a key and queues it, work() or step() takes the front of the queue and
 * makes it outside the lock, and a later find() picks the result up from sounds_. The queue, the
 * map and the count in making_ are shared under lock_. With no workers, sounds are made only while
 * step() or finish() runs.
 */
#include "client/SoundMaker.h"

#include <algorithm>

#ifdef __linux__
#include <sys/resource.h>
#include <cerrno>
#include <unistd.h>
#endif

#include "client/Music.h"
#include "client/Synth.h"

namespace client {

namespace {
#ifdef __linux__
constexpr int kWorkerNice = 10;  // the workers' niceness (unless the process runs nicer already)
#endif
}  // namespace

int SoundMaker::defaultThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 0;  // a web page without workers: plain calls between frames
#else
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 for an unknown count, which gives one worker, as a
    // single core does; 8 cores give 7, cut to 4.
    return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u));
#endif
}

SoundMaker::SoundMaker(int threads) {
    for (int i = 0, n = std::clamp(threads, 0, 8); i < n; ++i) workers_.emplace_back([this] { work(); });
}

SoundMaker::~SoundMaker() {
    {
        // Set under the lock, so a worker that has just found nothing to do cannot miss the
        // wake-up and leave join() waiting for ever.
        std::lock_guard hold(lock_);
        stopping_ = true;
        queue_.clear();
    }
    abandon_.store(true, std::memory_order_relaxed);
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

SoundMaker::Samples SoundMaker::make(const Key& key) const {
    const auto& [name, rate] = key;
    if (isMusicTrack(name)) return synthesizeMusic(name, rate, &abandon_);
    return synthesizeCue(name, rate);
}

SoundMaker::Key SoundMaker::keyOf(const std::string& name, int rate) {
    return {name, rate >= 8000 && rate <= 192000 ? rate : kCueSampleRate};
}

std::optional<SoundMaker::Samples> SoundMaker::find(const std::string& name, int rate) {
    Key key = keyOf(name, rate);
    {
        std::lock_guard hold(lock_);
        // The empty entry marks the key as asked for, so a second find() before the sound is ready
        // returns nothing without queueing it again.
        auto [it, asked] = sounds_.try_emplace(key);
        if (!asked) return it->second;
        queue_.push_back(std::move(key));
    }
    wake_.notify_one();
    return std::nullopt;
}

void SoundMaker::hurry(const std::string& name, int rate) {
    const Key key = keyOf(name, rate);
    std::lock_guard hold(lock_);
    auto it = std::find(queue_.begin(), queue_.end(), key);
    if (it == queue_.end() || it == queue_.begin()) return;
    queue_.erase(it);
    queue_.push_front(key);
}

void SoundMaker::work() {
#ifdef __linux__
    // Below the frame loop: on a busy or single core the window keeps its frames while sounds are made.
    const auto self = static_cast<id_t>(::gettid());
    // getpriority() can return -1 as a real niceness, so only errno tells a failure.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0 && nice < kWorkerNice) ::setpriority(PRIO_PROCESS, self, kWorkerNice);
#endif
    std::unique_lock hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Key key = std::move(queue_.front());
        queue_.pop_front();
        // Counted under the same lock as the pop, so pending() does not miss a sound that has left
        // the queue but is not stored yet.
        ++making_;
        hold.unlock();
        Samples made = make(key);
        hold.lock();
        sounds_[key] = std::move(made);
        --making_;
        madeOne_.notify_all();
    }
}

void SoundMaker::step() {
    if (!workers_.empty()) return;
    std::optional<Key> cue;
    {
        std::lock_guard hold(lock_);
        // A cue at the front of the queue goes before the track being made: each is made in
        // well under a millisecond, so a tap's click is heard at once.
        if (!queue_.empty() && (!isMusicTrack(queue_.front().first) || !track_)) {
            Key key = std::move(queue_.front());
            queue_.pop_front();
            ++making_;
            if (isMusicTrack(key.first))
                trackKey_ = std::move(key);
            else
                cue = std::move(key);
        } else if (!track_) {
            return;  // nothing asked for
        }
    }
    if (cue) {
        Samples made = make(*cue);
        std::lock_guard hold(lock_);
        sounds_[*cue] = std::move(made);
        --making_;
        return;
    }
    // making_ stays raised from the pop until the track's last step, so finish() keeps stepping
    // through a half-made track.
    if (!track_) track_ = std::make_unique<MusicSynthesis>(trackKey_.first, trackKey_.second);
    const auto until = std::chrono::steady_clock::now() + kStepTime;
    // The time is checked after each batch, so every call makes some progress and may overrun by
    // one batch.
    while (!track_->advance(kNotesAtATime))
        if (std::chrono::steady_clock::now() >= until) return;
    Samples made = track_->samples();
    track_.reset();
    std::lock_guard hold(lock_);
    sounds_[trackKey_] = std::move(made);
    --making_;
}

void SoundMaker::finish() {
    if (workers_.empty()) {
        while (pending() > 0) step();
        return;
    }
    std::unique_lock hold(lock_);
    madeOne_.wait(hold, [this] { return queue_.empty() && making_ == 0; });
}

size_t SoundMaker::pending() const {
    std::lock_guard hold(lock_);
    return queue_.size() + making_;
}

}  // namespace client
