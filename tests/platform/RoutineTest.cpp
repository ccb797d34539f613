// Timed routines, scheduled calls and the order of one frame.

#include <algorithm>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "WorldFixture.h"

using namespace engine;
using enginetest::Log;
using enginetest::WorldFixture;

namespace {

// Provides a routine that loops without end and two operations, registered under names so that
// tests can start them by string. The log is optional: without one, only the step count shows
// progress.
struct Walker : ComponentImpl<Walker, Behaviour> {
    Log* log = nullptr;
    int steps = 0;
    bool stopSelfAtStep2 = false;

    virtual Routine stateCoroutine() {
        for (;;) {
            ++steps;
            if (log) log->add("base " + std::to_string(steps));
            if (stopSelfAtStep2 && steps == 2) {
                // Stopping from inside does not cut the running step short; the coroutine is
                // dropped once it reaches its next wait, so the line after this call is still
                // logged.
                stopAllRoutines();
                if (log) log->add("after stop");  // the rest of this step still runs
            }
            co_await wait(0.5);
        }
    }
    void ping() {
        if (log) log->add("ping " + std::to_string(world().time().time));
    }
    void tick() {
        if (log) log->add("tick");
    }
    static void describe(ClassInfo::Builder<Walker>& b) {
        // The routine is registered as a pointer to a virtual member, so a start by name on a
        // derived object runs the derived override.
        b.routine("stateCoroutine", &Walker::stateCoroutine).op("ping", &Walker::ping).op("tick", &Walker::tick);
    }
};

// Registers nothing itself and relies on the name from its base. The long wait keeps the routine
// alive while the test asks whether it is running.
struct Runner : ComponentImpl<Runner, Walker> {
    Routine stateCoroutine() override {
        if (log) log->add("runner");
        co_await wait(10);
    }
};

}  // namespace

TEST(RoutineTest, FirstStepRunsAtOnceAndWaitsCountGameTime) {
    WorldFixture f;
    Log log;
    auto& w = f.world.createObject().addComponent<Walker>();
    w.log = &log;
    RoutineId id = w.startRoutine("stateCoroutine");
    EXPECT_TRUE(id);
    EXPECT_EQ(w.steps, 1);  // ran up to its first wait inside startRoutine
    // The second step is due at 0.5, so 0.45 must not reach it and 0.55 must. The third, due about
    // 1.0, comes with the 0.5 run after the freeze, at about 1.05 of game time.
    f.run(0.45);
    EXPECT_EQ(w.steps, 1);
    f.run(0.1);
    EXPECT_EQ(w.steps, 2);
    f.world.setTimeScale(0);
    f.run(5);
    EXPECT_EQ(w.steps, 2);  // frozen
    f.world.setTimeScale(1);
    f.run(0.5);
    EXPECT_EQ(w.steps, 3);
    EXPECT_EQ(f.world.routines().count(), 1u);
}

TEST(RoutineTest, StopInsideOwnStepLetsTheStepFinish) {
    WorldFixture f;
    Log log;
    auto& w = f.world.createObject().addComponent<Walker>();
    w.log = &log;
    w.stopSelfAtStep2 = true;
    w.startRoutine("stateCoroutine");
    // Long enough for several more steps, so the log would show a third one if the stop had not
    // held.
    f.run(3);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"base 1", "base 2", "after stop"}));
    EXPECT_EQ(f.world.routines().count(), 0u);
    EXPECT_FALSE(w.isRoutineRunning("stateCoroutine"));
}

TEST(RoutineTest, NamedStartReachesTheDerivedClassAndStopsByName) {
    WorldFixture f;
    Log log;
    // Held as a reference to the base on purpose: the start by name has to find the override
    // through the object and not through the static type.
    Walker& r = f.world.createObject().addComponent<Runner>();
    r.log = &log;
    r.startRoutine("stateCoroutine");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"runner"}));
    EXPECT_TRUE(r.isRoutineRunning("stateCoroutine"));
    r.stopRoutine("stateCoroutine");
    EXPECT_FALSE(r.isRoutineRunning("stateCoroutine"));
}

TEST(RoutineTest, RoutinesEndWithDeactivationAndDestructionAndAreRefusedWhileInactive) {
    WorldFixture f;
    GameObject& g = f.world.createObject();
    auto& w = g.addComponent<Walker>();
    w.startRoutine("stateCoroutine");
    g.setActive(false);
    EXPECT_EQ(f.world.routines().count(), 0u);
    // A refused start returns an id that tests false.
    EXPECT_FALSE(w.startRoutine("stateCoroutine"));
    g.setActive(true);
    w.startRoutine("stateCoroutine");
    // One and not two: activating the object again does not revive the routine that ended with its
    // deactivation.
    EXPECT_EQ(f.world.routines().count(), 1u);
    f.world.destroy(g);
    f.step();
    EXPECT_EQ(f.world.routines().count(), 0u);
}

TEST(RoutineTest, RoutineLocalsAreReleasedWhenDropped) {
    WorldFixture f;
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> weak = token;
    auto& w = f.world.createObject().addComponent<Walker>();
    // The token goes in as a parameter because parameters are moved into the coroutine's own
    // frame. A capture would stay in the lambda object, a temporary that is gone after this
    // statement. Once moved, the frame is the only owner, so the weak pointer shows when the frame
    // is destroyed.
    w.startRoutine([](std::shared_ptr<int> held) -> Routine {
        co_await wait(100);
        (void)held;
    }(std::move(token)));
    EXPECT_FALSE(weak.expired());
    w.stopAllRoutines();
    EXPECT_TRUE(weak.expired());
}

TEST(RoutineTest, NextFrameRunsEvenWhenTimeIsFrozen) {
    WorldFixture f;
    int frames = 0;
    auto& w = f.world.createObject().addComponent<Walker>();
    w.startRoutine([](int* n) -> Routine {
        for (;;) {
            ++*n;
            co_await nextFrame();
        }
    }(&frames));
    f.world.setTimeScale(0);
    f.step(3);
    // One step at once when the routine starts, then one for each of the three frames.
    EXPECT_EQ(frames, 4);
}

TEST(RoutineTest, ManyRoutinesWakeInWaitOrder) {
    // Hundreds of waits, many of them equally long: they end soonest first, and equal ones in the
    // order they began.
    WorldFixture f;
    std::vector<int> order;
    auto& w = f.world.createObject().addComponent<Walker>();
    std::vector<int> want;
    for (int i = 0; i < 600; ++i) {
        // The first three waits are 3, 2 and 1 steps long, the reverse of their start order. The
        // rest fall into 13 lengths from 0 to 12 steps, so ties are plentiful: i = 3 gives 111 %
        // 13 = 7, a wait of 0.35.
        const int k = i < 3 ? 3 - i : (i * 37) % 13;
        want.push_back(i);
        w.startRoutine([](std::vector<int>* out, int id, int steps) -> Routine {
            co_await wait(0.05 * steps);
            out->push_back(id);
        }(&order, i, k));
    }
    // The sort must be stable, since routines with equal waits are expected in the order they were
    // started. The length formula repeats the one above and has to change with it.
    std::stable_sort(want.begin(), want.end(), [](int a, int b) {
        auto len = [](int i) { return i < 3 ? 3 - i : (i * 37) % 13; };
        return len(a) < len(b);
    });
    // Covers the longest wait, 12 steps of 0.05 or 0.6 in all.
    f.run(1);
    EXPECT_EQ(order, want);
    EXPECT_EQ(f.world.routines().count(), 0u);
}

TEST(RoutineTest, RepeatedWaitsOfManyLengthsWakeAsOneQueueInOrderWould) {
    // Routines that keep waiting, in more lengths than the scheduler keeps lanes for (and
    // zero-length waits, which must hold until the next frame), some ending on the way: every
    // frame wakes exactly the waits that have ended, soonest end first, equal ends in the order
    // they began. The model below is that rule written out as one ordered queue.
    constexpr double kLengths[] = {0.5, 0.1, 0.0, 0.25, 1.0 / 3.0, 0.05, 0.7, 1.1, 0.017, 2.0, 0.3, 0.45};
    constexpr size_t kKinds = std::size(kLengths);
    // Spreads routines and steps over the 12 lengths: id 7 at step 1 gives 35 + 1 * 2 = 37, and 37
    // % 12 = 1 picks 0.1. The model calls the same function, so both sides wait equally long.
    auto lengthOf = [&](int id, int step) { return kLengths[static_cast<size_t>(id * 5 + step * (id % 3 + 1)) % kKinds]; };
    // Every seventh routine ends at step 4; the others get a limit that 240 frames cannot reach.
    auto lastStep = [](int id) { return id % 7 == 0 ? 4 : 1 << 20; };
    WorldFixture f;
    auto& w = f.world.createObject().addComponent<Walker>();
    std::vector<std::pair<uint64_t, int>> woke;  // frame, routine
    // A coroutine made from a capturing lambda refers back to the lambda object, so this must be a
    // named local that lives as long as the frames are run. The inline lambdas elsewhere capture
    // nothing and take parameters instead.
    auto body = [&](int id) -> Routine {
        for (int step = 0;; ++step) {
            woke.emplace_back(f.world.time().frameCount, id);
            if (step == lastStep(id)) co_return;
            co_await wait(lengthOf(id, step));
        }
    };

    struct Pending {
        double wake;
        uint64_t seq;
        int id, step;
        // The sequence number orders equal wake times by when the wait began. It also keeps the
        // entries distinct, since the set would otherwise drop a second one with the same wake
        // time.
        bool operator<(const Pending& o) const { return wake != o.wake ? wake < o.wake : seq < o.seq; }
    };
    std::set<Pending> model;
    std::vector<std::pair<uint64_t, int>> want;
    uint64_t seq = 0;
    // Mirrors one step of `body`: note the frame and the routine, then queue the next wait unless
    // this was the last step.
    auto begin = [&](int id, int step, double now) {
        want.emplace_back(f.world.time().frameCount, id);
        if (step != lastStep(id)) model.insert({now + lengthOf(id, step), seq++, id, step + 1});
    };
    for (int frame = 0; frame < 240; ++frame) {
        if (frame < 30)  // a few routines begin on each early frame
            for (int k = 0; k < 4; ++k) {
                const int id = frame * 4 + k;
                w.startRoutine(body(id));
                // Starting a routine runs its step 0 at once, so the model records it here too,
                // before the frame advances and with the same frame number.
                begin(id, 0, f.world.time().time);
            }
        f.step();
        const double now = f.world.time().time;
        // Waits begun during this frame get numbers from here up and are passed over below.
        // Without this limit, a zero-length wait would wake again and again within one frame.
        const uint64_t limit = seq;
        // The set is ordered by wake time, so the loop can stop at the first entry not yet due.
        // The small margin absorbs rounding in the summed times.
        for (auto it = model.begin(); it != model.end() && it->wake <= now + 1e-9;) {
            if (it->seq >= limit) {
                ++it;
                continue;
            }
            // Copied because the erase destroys the entry. The scan then starts over from the
            // front, as the step may have queued a new wait ahead of the others.
            const Pending p = *it;
            model.erase(it);
            begin(p.id, p.step, now);
            it = model.begin();
        }
    }
    // Guards against an empty success: two short lists could agree without having tested the
    // ordering.
    ASSERT_GT(want.size(), 900u);
    EXPECT_EQ(woke, want);
}

TEST(ScheduledCallTest, DelayRepeatCancelAndOrder) {
    WorldFixture f;
    Log log;
    auto& w = f.world.createObject().addComponent<Walker>();
    w.log = &log;
    w.invoke("tick", 0.5);
    // Scheduled second but due first, so the log order must follow the due times and not the order
    // of the calls.
    w.invoke("ping", 0.25);
    EXPECT_TRUE(w.isInvoking("tick"));
    f.run(0.6);
    ASSERT_EQ(log.lines.size(), 2u);
    // Only the word is compared, because the rest of the line holds the time of the call.
    EXPECT_EQ(log.lines[0].substr(0, 4), "ping");
    EXPECT_EQ(log.lines[1], "tick");
    EXPECT_FALSE(w.isInvoking("tick"));

    log.clear();
    w.invokeRepeating("tick", 1.0, 0.5);
    f.run(2.05);  // due at 1.0, 1.5, 2.0 after scheduling
    EXPECT_EQ(log.lines.size(), 3u);
    w.cancelInvoke("tick");
    f.run(2);
    EXPECT_EQ(log.lines.size(), 3u);

    // Scheduled calls wait while time is frozen, and die with their behaviour.
    log.clear();
    w.invoke("tick", 0.1);
    f.world.setTimeScale(0);
    f.run(1);
    EXPECT_TRUE(log.lines.empty());
    f.world.setTimeScale(1);
    // The call is still pending at this point, since frozen time did not bring it nearer. Only the
    // destruction keeps it from firing in the run that follows.
    f.world.destroy(w.gameObject());
    f.run(1);
    EXPECT_TRUE(log.lines.empty());
}

TEST(ScheduledCallTest, CallsSurviveDeactivationButNotCancelAll) {
    WorldFixture f;
    Log log;
    GameObject& g = f.world.createObject();
    auto& w = g.addComponent<Walker>();
    w.log = &log;
    w.invoke("tick", 0.1);
    // Unlike routines, which end when their object is switched off, a scheduled call still fires
    // on the inactive object.
    g.setActive(false);
    f.run(0.2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"tick"}));
    w.invoke("tick", 0.1);
    w.invoke("ping", 0.1);
    // Without a name it drops every pending call of this behaviour, both "tick" and "ping"; the
    // single line left in the log is from before.
    w.cancelInvoke();
    f.run(0.2);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(ScheduledCallTest, UnknownNamesAreProgrammingErrors) {
    World w;
    auto& b = w.createObject().addComponent<Walker>();
    // A direct call by an unknown name merely returns false in either build. Scheduling or
    // starting by such a name is treated as an error, and there the two builds differ.
    EXPECT_FALSE(b.callOp("nothing"));
#ifdef NDEBUG
    b.invoke("nothing", 1);  // reported on standard error, ignored
    EXPECT_FALSE(b.isInvoking("nothing"));
    EXPECT_FALSE(b.startRoutine("nothing"));
#else
    // Without NDEBUG the call ends the process, so the death test runs it in a child process and
    // matches the message it prints.
    EXPECT_DEATH(b.invoke("nothing", 1), "unknown operation");
    EXPECT_DEATH(b.startRoutine("nothing"), "unknown operation or routine");
#endif
}

namespace {
struct OrderProbe : ComponentImpl<OrderProbe, Behaviour> {
    Log* log = nullptr;
    bool first = true;
    void start() override {
        log->add("start");
        // The object is passed as a parameter so that the coroutine frame holds it after this
        // temporary lambda is gone.
        startRoutine([](OrderProbe* self) -> Routine {
            for (;;) {
                // Begun in start(), this wait ends in the routine stage of the same frame, because
                // that stage is still to come. Begun in the routine stage itself, it holds until
                // the next frame, so "routine" is logged once a frame.
                co_await wait(0.0);
                self->log->add("routine");
            }
        }(this));
    }
    void update() override {
        log->add("update");
        // Scheduled a single time with no delay, so "call" appears later in the first frame and in
        // no frame after it.
        if (first) invoke("call", 0);
        first = false;
    }
    void call() { log->add("call"); }
    void onApplicationFocus(bool focus) override { log->add(focus ? "focus" : "blur"); }
    static void describe(ClassInfo::Builder<OrderProbe>& b) { b.op("call", &OrderProbe::call); }
};
struct PhaseService : Service {
    explicit PhaseService(World&) {}
    Log* log = nullptr;
    void fixedStep(float) override {
        if (log) log->add("physics");
    }
    void frame(FramePhase p) override {
        if (!log) return;
        // Indexed by the value of the phase, so the names must stay in the order of the
        // enumeration.
        const char* names[] = {"input", "tweens", "navigation", "late"};
        log->add(names[static_cast<int>(p)]);
    }
};
}  // namespace

TEST(FrameOrderTest, OneFrameRunsItsStagesInTheDocumentedOrder) {
    WorldFixture f;
    f.dt = 0.02f;  // exactly one physics step per frame
    Log log;
    f.world.service<PhaseService>().log = &log;
    GameObject& g = f.world.createObject();
    g.addComponent<OrderProbe>().log = &log;
    // Delivered at the very start of the frame, so the probe hears of it even before its own
    // start() has run.
    f.world.postFocus(false);
    f.step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"blur", "input", "start", "physics", "update", "routine", "call",
                                                   "tweens", "navigation", "late"}));
    log.clear();
    // The destroyed object still takes part in this frame's update and routine stages. "start" is
    // missing because it already ran, and "call" because it was scheduled only once.
    f.world.destroy(g);
    f.step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"input", "physics", "update", "routine", "tweens", "navigation",
                                                   "late"}));
}

TEST(FrameOrderTest, ObjectsCreatedDuringAFrameStartInTheNext) {
    struct Spawner : ComponentImpl<Spawner, Behaviour> {
        Log* log = nullptr;
        bool done = false;
        void update() override {
            if (done) return;
            done = true;
            // The log can be set after the component is added because the probe's start(), the
            // first to use it, waits for the next frame.
            auto& p = world().createObject("spawned").addComponent<OrderProbe>();
            p.log = log;
            log->add("spawned");
        }
    };
    WorldFixture f;
    Log log;
    f.world.createObject().addComponent<Spawner>().log = &log;
    f.step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"spawned"}));
    f.step();
    // In its first full frame the new probe goes through all of its stages, in the same order as
    // an object made between frames.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"spawned", "start", "update", "routine", "call"}));
}

namespace {
struct Nester : ComponentImpl<Nester, Behaviour> {
    std::vector<std::string> log;
    std::shared_ptr<int> token = std::make_shared<int>(0);
    Routine inner(int n) {
        // Keeps a share of the token in this routine's frame, so a test can tell when that frame
        // is destroyed.
        auto held = token;
        log.push_back("inner start " + std::to_string(n));
        co_await wait(0.5);
        log.push_back("inner end " + std::to_string(n));
    }
    Routine outer() {
        for (int i = 0; i < 2; ++i) {
            co_await inner(i);
            log.push_back("outer after " + std::to_string(i));
        }
        co_await wait(0.25);
        log.push_back("outer done");
    }
};
}  // namespace

TEST(RoutineTest, AnAwaitedRoutineRunsAsAStepOfTheOuterOne) {
    WorldFixture f;
    auto& n = f.world.createObject().addComponent<Nester>();
    // Starts a ready-made routine object under a name of the caller's choosing, which is the name
    // that stopRoutine looks for later.
    n.startRoutine(n.outer(), "outer");
    EXPECT_EQ(n.log, (std::vector<std::string>{"inner start 0"}));
    f.run(0.55);
    // The end of the inner routine, the rest of the outer step and the start of the next inner one
    // all happen in one go, with no frame lost between them.
    EXPECT_EQ(n.log, (std::vector<std::string>{"inner start 0", "inner end 0", "outer after 0", "inner start 1"}));
    // The second inner wait ends near 1.0 and the final 0.25 follows, so all is done well before
    // 1.55.
    f.run(1);
    EXPECT_EQ(n.log.back(), "outer done");
    EXPECT_EQ(f.world.routines().count(), 0u);

    // Stopping the outer routine while the inner one waits drops both.
    n.log.clear();
    std::weak_ptr<int> weak = n.token;
    n.startRoutine(n.outer(), "outer");
    // Leaves the inner routine's frame as the only owner, so the token expires exactly when
    // stopping the outer routine destroys the inner one too.
    n.token.reset();
    EXPECT_FALSE(weak.expired());  // held by the inner routine's frame
    n.stopRoutine("outer");
    EXPECT_TRUE(weak.expired());
    f.run(2);
    EXPECT_EQ(n.log, (std::vector<std::string>{"inner start 0"}));
}
