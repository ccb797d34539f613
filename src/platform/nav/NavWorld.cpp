#include "platform/nav/NavWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <numbers>
#include <sstream>

#include "platform/PortableMath.h"
#include "platform/Simd.h"
#include "platform/WorkerPool.h"
#include "platform/nav/AgentGrid.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavQuery.h"

namespace engine::nav {

namespace {

// A new target this close to the planned one keeps the plan: targets that jitter (a unit chasing a
// unit that shuffles in melee) then cost nothing.
constexpr float kRetargetEpsilon = 0.1f;
constexpr float kUnbounded = 1e30f;
// A path corner counts as passed this close; the agent then turns for the next one.
constexpr float kCornerReach = 0.2f;
constexpr float kLookAheadRange = 2.0f;
constexpr double kLookAheadInterval = 0.1;
// Arrival latches within this much of the stopping distance, and only unlatches when pushed more
// than kResumeSlack further away, so a crowd at the goal does not set arrived agents walking again.
// An agent also arrives when it presses against one that arrived at the same goal (or stands on
// it) after kGatherDelay without getting kGatherProgress closer.
constexpr float kArriveSlack = 0.01f;
constexpr float kResumeSlack = 0.25f;
constexpr float kGatherDelay = 0.5f;
constexpr float kGatherProgress = 0.3f;
// How much wider than a tightly packed disc a gathered crowd may grow.
constexpr float kLooseness = 1.3f;
// An agent that slid along a wall re-checks its line of sight at most this often.
constexpr double kRecheckInterval = 0.2;
// Path searches per update: at least kMinSearches, and enough that the queue, searched at an even
// rate, is empty by the time its oldest request has waited kPathWaitTarget. A burst of re-targets
// is spread over a few updates instead of landing on one, and no search waits longer than that.
constexpr int kMinSearches = 4;
constexpr double kPathWaitTarget = 0.1;
// Bodies closer than the sum of radii plus this margin are in contact: no walking into each other;
// the blocked part of the velocity turns, scaled by kSidestep, into a step around the other body.
constexpr float kContactMargin = 0.05f;
constexpr float kSidestep = 1.0f;
constexpr int kMaxTouches = 16;
constexpr int kMaxOverlaps = 6;  // overlaps averaged into one push, at most
// An overlapped agent moves by the average of the pushes out of each overlap (a sum would make a
// packed crowd shake), at most this fraction of its radius per update.
constexpr float kMaxPushFraction = 0.5f;
constexpr float kOwnPushFraction = 0.02f;
constexpr float kMovingSpeed = 0.1f;
// The pass over the agents is cut into parts of at least kMinAgentsPerPart for the worker threads.
// A world of fewer than kInlineBelow agents steps them inline: on an open field, waking the
// workers would cost it more than they save (measured: 1000 agents ran faster inline, 1500 on
// the workers; in a crush, where each agent hears more neighbours, the workers paid from 800).
constexpr uint32_t kMinAgentsPerPart = 128;
constexpr uint32_t kInlineBelow = 1200;
// Gathering the grid's picture does little per agent: it pays on the workers only in the biggest
// worlds (measured: 16000 agents' navigation took 0.87 of the time with it inline; 4000 lost).
constexpr uint32_t kMinGathersPerPart = 1024;
constexpr uint32_t kGatherInlineBelow = 8192;
constexpr float kPi = std::numbers::pi_v<float>;

float length(float x, float z) { return std::sqrt(x * x + z * z); }

// Two agents on exactly the same spot part along a direction drawn from both their slots: in a
// pile every member then gets a push of its own and the pile spreads instead of moving as a block
// (a direction set by one slot alone would push everyone the same way).
float splitAngle(uint32_t a, uint32_t b) {
    uint64_t h = (static_cast<uint64_t>(std::min(a, b)) << 32 | std::max(a, b)) + 0x9e3779b97f4a7c15ull;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
    h ^= h >> 31;
    return static_cast<float>(h >> 40) * (2 * kPi / static_cast<float>(1 << 24));
}

// Goals closer than a tenth of a unit count as the same goal when a crowd gathers.
uint64_t goalKey(const NavPoint& g) {
    const auto q = [](float v) {
        return static_cast<uint64_t>(static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 10))));
    };
    return q(g.x) << 32 | q(g.z);
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string checkParams(const AgentParams& p) {
    std::ostringstream out;
    auto need = [&](const char* name, float v, bool ok, const char* rule) {
        if (out.tellp() == 0 && (!std::isfinite(v) || !ok)) out << "AgentParams." << name << " (" << v << ") " << rule;
    };
    need("radius", p.radius, p.radius > 0 && p.radius <= 10, "must be in (0, 10]");
    need("height", p.height, p.height > 0, "must be > 0");
    need("speed", p.speed, p.speed >= 0, "must be >= 0");
    need("acceleration", p.acceleration, p.acceleration > 0, "must be > 0");
    need("stoppingDistance", p.stoppingDistance, p.stoppingDistance >= 0, "must be >= 0");
    return out.str();
}

void fail(std::string* error, const std::string& why) {
    if (error) *error = why;
}

AgentId refuse(std::string* error, const std::string& why) {
    fail(error, "addAgent: " + why);
    return {};
}

// What every pass over the agents reads comes first (the picture for the grid, the step, the
// write-back), what only planning reads last.
struct Agent {
    NavPoint at;
    float vx = 0, vz = 0;
    NavPoint goal;  // requested target snapped onto the mesh
    AgentParams params;
    bool hasDest = false;
    bool stopped = false;
    bool arrived = false;
    bool waiting = false;   // a path search is queued
    bool recheck = false;   // slid along a wall: look again whether the way ahead is open
    bool packed = false;    // had more overlaps than are heard at the last update
    float arrivedLeft = 0;  // distance to the stopping point when arrival latched
    float stalledFor = 0;   // seconds without getting kGatherProgress closer
    float stallLeft = 0;    // distance to the stopping point when that began
    uint32_t next = 0;                 // corner being walked to
    NavPath path;                      // a single corner (the goal) when the way is open
    std::vector<float> tail;           // path length from each corner to the last one
    double nextRecheck = 0;
    double nextLookAhead = 0;
    Vec3 requested;
    float plannedX = 0, plannedZ = 0;  // requested target the current plan was made for
    double waitSince = 0;

    bool holding() const { return stopped || params.speed <= 0; }
};

struct Step {
    float x = 0, z = 0, vx = 0, vz = 0;
    bool moves = false;
};

struct Contacts {
    float px = 0, pz = 0;       // push out of overlaps
    bool joinsArrived = false;  // touching an agent that arrived at the same goal
    bool packed = false;        // more overlaps than are heard
};

// Agents' steps are taken a few at a time, side by side: kBatches batches of kBatch (the lanes of
// one touch table) at once. Two batches give each stage twice the independent work to overlap
// (measured, one thread: 0.96x the navigation stage at 8000 a side, 0.97x at 2000, against one
// batch; four batches were no faster than two).
constexpr int kBatch = 4;
constexpr int kBatches = 2;

// The neighbours touching each of up to kBatch agents (up to kMaxTouches each), agent j's in lane
// j: touch k of agent j is at [k][j], so that the slide reads the same touch of four agents at
// once. Each agent's first count[j] touches are filled; past them, a lane holds what earlier
// agents left there (read by the slide, never used), zeros at first.
struct TouchLanes {
    int count[kBatch] = {};
    alignas(16) float nx[kMaxTouches][kBatch];       // from the neighbour towards the agent
    alignas(16) float nz[kMaxTouches][kBatch];
    alignas(16) float retreat[kMaxTouches][kBatch];  // how fast the neighbour moves away, units/s
    alignas(16) float reach[kMaxTouches][kBatch];    // sum of the radii
    alignas(16) float x[kMaxTouches][kBatch];        // where the neighbour stands
    alignas(16) float z[kMaxTouches][kBatch];
    alignas(16) float gx[kMaxTouches][kBatch];       // the neighbour's goal
    alignas(16) float gz[kMaxTouches][kBatch];
    alignas(16) uint32_t arrived[kMaxTouches][kBatch];  // all ones when it arrived at that goal, else 0

};

// x where `take`, else y: a select, never a branch (which way it goes follows the crowd, and a
// guess the processor gets wrong costs more than working out both).
inline float pick(bool take, float x, float y) {
    const uint32_t m = 0u - static_cast<uint32_t>(take);
    return std::bit_cast<float>((std::bit_cast<uint32_t>(x) & m) | (std::bit_cast<uint32_t>(y) & ~m));
}

// length(x, z) < r, with the square root taken only when the squares are too close to tell (a
// relative 2^-20 is far wider than the rounding of the squares and of the root; tiny r always
// takes the root, as its square may have lost precision).
inline bool shorterThan(float x, float z, float r) {
    const float d2 = x * x + z * z, r2 = r * r;
    const bool surelyShorter = d2 < r2 * (1 - 0x1p-20f), surelyLonger = d2 > r2 * (1 + 0x1p-20f);
    if (!(r2 > 1e-30f) || (!surelyShorter && !surelyLonger)) [[unlikely]]
        return std::sqrt(d2) < r;
    return surelyShorter;
}

// Whether touch k of lane j arrived at the same goal, or occupies the agent's goal.
inline bool gathered(const TouchLanes& t, int k, int j, float goalX, float goalZ) {
    const bool sameGoal = shorterThan(goalX - t.gx[k][j], goalZ - t.gz[k][j], t.reach[k][j]);
    const bool onGoal = shorterThan(goalX - t.x[k][j], goalZ - t.z[k][j], t.reach[k][j]);
    return (t.arrived[k][j] != 0 && sameGoal) | onGoal;
}

struct PathRequest {
    uint32_t slot = 0, generation = 0;
    double since = 0;
};

// What one part of a pass over the agents leaves behind, merged in part order after the pass:
// the path requests it queued (in slot order) and how many of its agents moved; for the gathering
// pass, where its bodies begin, the arrivals it found and its largest radius.
struct PartOut {
    std::vector<PathRequest> requests;
    int moving = 0;
    uint32_t firstBody = 0;
    std::vector<std::pair<uint64_t, int>> arrivals;
    float maxRadius = 0;
};

#if !defined(SL_SSE2)
// Keeps the velocity from running into touching neighbours faster than they move away, turning the
// blocked part into a sidestep around them (itself kept clear of every touch). The touches are
// taken in order, each against the velocity as the ones before it left it; one not run into
// (closing at least zero) leaves the velocity as it is.
bool slideAlong(const TouchLanes& t, int j, float goalX, float goalZ, float& vx, float& vz) {
    bool joins = false;
    float sideX = 0, sideZ = 0;
    for (int k = 0; k < t.count[j]; ++k) {
        const float nx = t.nx[k][j], nz = t.nz[k][j];
        const float c = vx * nx + vz * nz + t.retreat[k][j];
        const bool closes = !(c >= 0);  // a closing that is not a number counts as running in
        const float wx = vx - nx * c, wz = vz - nz * c;
        // The side already leaned to, a fixed one if none.
        const bool left = wx * -nz + wz * nx < 0;
        const float side = std::bit_cast<float>(std::bit_cast<uint32_t>(1.f) | static_cast<uint32_t>(left) << 31);
        const float tx = -nz * side, tz = nx * side;
        sideX = pick(closes, sideX - tx * c * kSidestep, sideX);
        sideZ = pick(closes, sideZ - tz * c * kSidestep, sideZ);
        vx = pick(closes, wx, vx), vz = pick(closes, wz, vz);
        joins |= closes & gathered(t, k, j, goalX, goalZ);
    }
    vx += sideX, vz += sideZ;
    for (int k = 0; k < t.count[j]; ++k) {
        const float c = vx * t.nx[k][j] + vz * t.nz[k][j] + t.retreat[k][j];
        const bool closes = c < 0;
        vx = pick(closes, vx - t.nx[k][j] * c, vx), vz = pick(closes, vz - t.nz[k][j] * c, vz);
    }
    return joins;
}
#endif

// An agent part-way through its step: steered towards its corner and its contacts found, waiting
// for the slide along them, which is worked out for a few agents at once.
struct Pending {
    uint32_t slot = 0;
    uint32_t self = 0;  // its place in the grid's cell order
    float left = 0;     // how far it may still go before its stopping point
    float vx = 0, vz = 0;  // the velocity it wants, then the one the slide leaves
    float goalX = 0, goalZ = 0;
    Contacts contacts;
};

// slideAlong for the agents p[0, n), n <= kBatch, whose touches are in lanes [0, n) of t: the
// sums are those of one agent alone, taken for four at once, so that the chain of touches one
// agent's velocity runs through is worked on beside the others' instead of waiting on itself.
void slideAlongEach(TouchLanes& t, Pending* p, int n) {
#if defined(SL_SSE2)
    alignas(16) float vx[kBatch] = {}, vz[kBatch] = {}, goalX[kBatch] = {}, goalZ[kBatch] = {};
    for (int j = n; j < kBatch; ++j) t.count[j] = 0;
    int most = 0;
    for (int j = 0; j < kBatch; ++j) most = std::max(most, t.count[j]);
    for (int j = 0; j < n; ++j) vx[j] = p[j].vx, vz[j] = p[j].vz, goalX[j] = p[j].goalX, goalZ[j] = p[j].goalZ;
    const __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.count));
    const __m128 zero = _mm_setzero_ps(), sign = _mm_set1_ps(-0.f), one = _mm_set1_ps(1.f);
    const __m128 sidestep = _mm_set1_ps(kSidestep), all = _mm_castsi128_ps(_mm_set1_epi32(-1));
    const __m128 below = _mm_set1_ps(1 - 0x1p-20f), above = _mm_set1_ps(1 + 0x1p-20f), tiny = _mm_set1_ps(1e-30f);
    const __m128 gx0 = _mm_load_ps(goalX), gz0 = _mm_load_ps(goalZ);
    const auto pick = [](__m128 take, __m128 x, __m128 y) { return _mm_or_ps(_mm_and_ps(take, x), _mm_andnot_ps(take, y)); };
    // shorterThan, four at once; the square root only when a lane is too close to tell.
    const auto shorter = [&](__m128 x, __m128 z, __m128 r) {
        const __m128 d2 = _mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(z, z)), r2 = _mm_mul_ps(r, r);
        const __m128 surelyShorter = _mm_cmplt_ps(d2, _mm_mul_ps(r2, below));
        const __m128 surelyLonger = _mm_cmpgt_ps(d2, _mm_mul_ps(r2, above));
        const __m128 unsure = _mm_or_ps(_mm_cmpngt_ps(r2, tiny), _mm_andnot_ps(_mm_or_ps(surelyShorter, surelyLonger), all));
        if (_mm_movemask_ps(unsure)) [[unlikely]]
            return pick(unsure, _mm_cmplt_ps(_mm_sqrt_ps(d2), r), surelyShorter);
        return surelyShorter;
    };
    __m128 bx = _mm_load_ps(vx), bz = _mm_load_ps(vz), sideX = zero, sideZ = zero, joins = zero;
    for (int k = 0; k < most; ++k) {
        const __m128 nx = _mm_load_ps(t.nx[k]), nz = _mm_load_ps(t.nz[k]), retreat = _mm_load_ps(t.retreat[k]);
        const __m128 active = _mm_castsi128_ps(_mm_cmpgt_epi32(counts, _mm_set1_epi32(k)));
        const __m128 c = _mm_add_ps(_mm_add_ps(_mm_mul_ps(bx, nx), _mm_mul_ps(bz, nz)), retreat);
        const __m128 closes = _mm_and_ps(active, _mm_cmpnge_ps(c, zero));
        const __m128 wx = _mm_sub_ps(bx, _mm_mul_ps(nx, c)), wz = _mm_sub_ps(bz, _mm_mul_ps(nz, c));
        const __m128 minusNz = _mm_xor_ps(nz, sign);
        const __m128 leans = _mm_cmplt_ps(_mm_add_ps(_mm_mul_ps(wx, minusNz), _mm_mul_ps(wz, nx)), zero);
        const __m128 side = _mm_or_ps(one, _mm_and_ps(leans, sign));
        const __m128 tx = _mm_mul_ps(minusNz, side), tz = _mm_mul_ps(nx, side);
        sideX = pick(closes, _mm_sub_ps(sideX, _mm_mul_ps(_mm_mul_ps(tx, c), sidestep)), sideX);
        sideZ = pick(closes, _mm_sub_ps(sideZ, _mm_mul_ps(_mm_mul_ps(tz, c), sidestep)), sideZ);
        bx = pick(closes, wx, bx), bz = pick(closes, wz, bz);
        const __m128 reach = _mm_load_ps(t.reach[k]);
        const __m128 sameGoal = shorter(_mm_sub_ps(gx0, _mm_load_ps(t.gx[k])), _mm_sub_ps(gz0, _mm_load_ps(t.gz[k])), reach);
        const __m128 onGoal = shorter(_mm_sub_ps(gx0, _mm_load_ps(t.x[k])), _mm_sub_ps(gz0, _mm_load_ps(t.z[k])), reach);
        const __m128 arrived = _mm_load_ps(reinterpret_cast<const float*>(t.arrived[k]));
        joins = _mm_or_ps(joins, _mm_and_ps(closes, _mm_or_ps(_mm_and_ps(arrived, sameGoal), onGoal)));
    }
    bx = _mm_add_ps(bx, sideX), bz = _mm_add_ps(bz, sideZ);
    for (int k = 0; k < most; ++k) {
        const __m128 nx = _mm_load_ps(t.nx[k]), nz = _mm_load_ps(t.nz[k]), retreat = _mm_load_ps(t.retreat[k]);
        const __m128 active = _mm_castsi128_ps(_mm_cmpgt_epi32(counts, _mm_set1_epi32(k)));
        const __m128 c = _mm_add_ps(_mm_add_ps(_mm_mul_ps(bx, nx), _mm_mul_ps(bz, nz)), retreat);
        const __m128 closes = _mm_and_ps(active, _mm_cmplt_ps(c, zero));
        bx = pick(closes, _mm_sub_ps(bx, _mm_mul_ps(nx, c)), bx);
        bz = pick(closes, _mm_sub_ps(bz, _mm_mul_ps(nz, c)), bz);
    }
    _mm_store_ps(vx, bx), _mm_store_ps(vz, bz);
    const int joined = _mm_movemask_ps(joins);
    for (int j = 0; j < n; ++j) {
        p[j].vx = vx[j], p[j].vz = vz[j];
        p[j].contacts.joinsArrived = (joined >> j) & 1;
    }
#else
    for (int j = 0; j < n; ++j)
        p[j].contacts.joinsArrived = slideAlong(t, j, p[j].goalX, p[j].goalZ, p[j].vx, p[j].vz);
#endif
}

}  // namespace

struct NavWorld::State {
    SharedNavMesh mesh;
    WorkerPool ownPool{1};  // every loop inline, until a pool is handed over
    WorkerPool* workers = &ownPool;
    NavQuery query;                // the calling thread's, and worker 0's in the parallel passes
    std::vector<NavQuery> helpers;  // workers 1, 2, ...: a Detour query must not be shared
    FieldDesc field;
    SlotTable<AgentId, Agent> agents;
    std::deque<PathRequest> requests;
    AgentGrid grid;
    float gridCell = 0;
    std::vector<GridBody> bodies;
    std::vector<std::pair<uint64_t, int>> arrivals;  // goal key -> agents arrived there, sorted
    std::vector<std::pair<float, float>> ownPush;  // per slot: cos and sin of splitAngle(slot, slot)
    std::vector<PartOut> parts;
    double clock = 0;
    int moving = 0;
    float peakWait = 0;
    long long searches = 0;

    Agent* get(AgentId id) { return agents.get(id); }
    const Agent* get(AgentId id) const { return agents.get(id); }

    // The query a worker uses during a parallel pass, and the requests its part queues.
    struct Lane {
        const NavQuery& query;
        std::vector<PathRequest>& requests;
    };

    void setDirect(Agent& a) const;
    void adoptPath(Agent& a, NavPath&& p);
    void plan(Agent& a, uint32_t slot);
    template <class Queue>
    void queuePath(Agent& a, uint32_t slot, Queue& to) const;
    void servePaths(float dt);
    void serve(Agent& a);
    void recheck(Agent& a, uint32_t slot, const Lane& lane) const;

    bool canCutCorner(Agent& a, const NavQuery& q) const;
    int arrivedAt(const NavPoint& goal) const;
    void gatherBodies(bool shared);
    float desiredVelocity(Agent& a, uint32_t slot, float dt, float& dvx, float& dvz, const Lane& lane) const;
    void findTouches(const Agent& a, uint32_t slot, uint32_t self, TouchLanes& touching, int lane, Contacts& out) const;
    bool gathers(Agent& a, bool touchingArrived, float left, float dt) const;
    void steerStart(Agent& a, float dt, const Lane& lane, Pending& p) const;
    Step steerEnd(Agent& a, Pending& p, float dt) const;
    bool commit(Agent& a, const Step& s, float dt, const NavQuery& q) const;

    // Makes a query for each of the pool's workers; false if one could not be made.
    bool workersReady(int threads);
    const NavQuery& queryOf(int worker) const { return worker == 0 ? query : helpers[static_cast<size_t>(worker - 1)]; }
};

// --- planning ---------------------------------------------------------------------------------

void NavWorld::State::setDirect(Agent& a) const {
    a.path.corners.assign(1, a.goal);
    a.path.reachesGoal = true;
    a.tail.assign(1, 0.f);
    a.next = 0;
}

void NavWorld::State::adoptPath(Agent& a, NavPath&& p) {
    a.path = std::move(p);
    const auto& c = a.path.corners;
    a.tail.assign(c.size(), 0.f);
    for (size_t k = c.size() - 1; k-- > 0;)
        a.tail[k] = a.tail[k + 1] + length(c[k + 1].x - c[k].x, c[k + 1].z - c[k].z);
    a.next = 0;
}

// Cheapest first: the open way, then re-aiming the last leg of the current path, then a search.
void NavWorld::State::plan(Agent& a, uint32_t slot) {
    if (query.clear(a.at, a.goal.x, a.goal.z)) return setDirect(a);
    auto& c = a.path.corners;
    if (c.size() >= 2 && a.next + 2 <= c.size() && a.path.reachesGoal &&
        query.clear(c[c.size() - 2], a.goal.x, a.goal.z)) {
        c.back() = a.goal;
        NavPath kept = std::move(a.path);
        const uint32_t next = a.next;
        adoptPath(a, std::move(kept));
        a.next = next;
        return;
    }
    queuePath(a, slot, requests);
}

template <class Queue>
void NavWorld::State::queuePath(Agent& a, uint32_t slot, Queue& to) const {
    if (a.waiting) return;  // the queued search will use the newest goal
    a.waiting = true;
    a.waitSince = clock;
    to.push_back({slot, agents.idAt(slot).generation, clock});
    if (a.path.corners.empty()) setDirect(a);  // head that way meanwhile; walls slide it along
}

void NavWorld::State::serve(Agent& a) {
    a.waiting = false;
    peakWait = std::max(peakWait, static_cast<float>(clock - a.waitSince));
    a.arrived = false;
    if (query.clear(a.at, a.goal.x, a.goal.z)) return setDirect(a);
    NavPath p;
    ++searches;
    if (query.findPath(a.at, a.goal, p))
        adoptPath(a, std::move(p));
    else
        setDirect(a);
}

void NavWorld::State::servePaths(float dt) {
    while (!requests.empty() && !get({requests.front().slot, requests.front().generation})) requests.pop_front();
    if (requests.empty()) return;
    const double timeLeft = kPathWaitTarget - (clock - requests.front().since);
    const double updatesLeft = std::max(1.0, std::floor(timeLeft / dt));
    const size_t budget = std::max<size_t>(
        kMinSearches, static_cast<size_t>(std::ceil(static_cast<double>(requests.size()) / updatesLeft)));
    for (size_t served = 0; served < budget && !requests.empty();) {
        const PathRequest r = requests.front();
        requests.pop_front();
        Agent* a = get({r.slot, r.generation});
        if (!a || !a->waiting) continue;
        serve(*a);
        ++served;
    }
}

void NavWorld::State::recheck(Agent& a, uint32_t slot, const Lane& lane) const {
    a.recheck = false;
    if (a.waiting || !a.hasDest || a.path.corners.empty()) return;
    const bool direct = a.path.corners.size() == 1;
    if (lane.query.clear(a.at, a.goal.x, a.goal.z)) {
        if (!direct) setDirect(a);
        return;
    }
    const NavPoint& c = a.path.corners[a.next];
    if (direct || !lane.query.clear(a.at, c.x, c.z)) queuePath(a, slot, lane.requests);
}

// --- stepping ---------------------------------------------------------------------------------

// Near a corner, a crowd rarely lets everyone touch it; turn for the next one as soon as it is in
// sight (checked at most every kLookAheadInterval per agent).
bool NavWorld::State::canCutCorner(Agent& a, const NavQuery& q) const {
    if (clock < a.nextLookAhead) return false;
    a.nextLookAhead = clock + kLookAheadInterval;
    const NavPoint& after = a.path.corners[a.next + 1];
    return q.clear(a.at, after.x, after.z);
}

int NavWorld::State::arrivedAt(const NavPoint& goal) const {
    const uint64_t key = goalKey(goal);
    auto it = std::lower_bound(arrivals.begin(), arrivals.end(), std::pair<uint64_t, int>{key, 0});
    return it != arrivals.end() && it->first == key ? it->second : 0;
}

void NavWorld::State::gatherBodies(bool shared) {
    WorkerPool& pool = *workers;
    // The bodies are the live agents in slot order; on the workers, each part writes its own
    // slots' bodies, which begin after the live slots of the parts before it.
    const uint32_t n = agents.size();
    const uint32_t count = shared && n >= kGatherInlineBelow ? pool.partsFor(n, kMinGathersPerPart) : 1;
    if (parts.size() < count) parts.resize(count);
    auto run = [&](auto&& part) {
        if (count > 1)
            pool.run(n, count, part);
        else
            part(0, 0, n, 0);
    };
    if (count == 1 || agents.liveCount() == n) {
        for (uint32_t p = 0; p < count; ++p) parts[p].firstBody = static_cast<uint32_t>(uint64_t{n} * p / count);
    } else {
        // Counted here: a pass over the live flags costs less than a round on the workers.
        for (uint32_t p = 0, before = 0; p < count; ++p) {
            parts[p].firstBody = before;
            const auto begin = static_cast<uint32_t>(uint64_t{n} * p / count);
            const auto end = static_cast<uint32_t>(uint64_t{n} * (p + 1) / count);
            for (uint32_t i = begin; i < end; ++i) before += agents.live(i);
        }
    }
    bodies.resize(agents.liveCount());
    run([this](uint32_t part, uint32_t begin, uint32_t end, int) noexcept {
        PartOut& out = parts[part];
        out.arrivals.clear();
        float maxRadius = 0;
        GridBody* body = bodies.data() + out.firstBody;
        for (uint32_t i = begin; i < end; ++i) {
            if (!agents.live(i)) continue;
            const Agent& a = agents[i];
            if (a.hasDest && a.arrived) out.arrivals.push_back({goalKey(a.goal), 1});
            *body++ = {a.at.x, a.at.z, a.vx, a.vz, a.goal.x, a.goal.z, a.params.radius, i, a.holding(), a.hasDest && a.arrived};
            maxRadius = std::max(maxRadius, a.params.radius);
        }
        out.maxRadius = maxRadius;
    });
    arrivals.clear();
    float maxRadius = 0;
    for (uint32_t p = 0; p < count; ++p) {
        arrivals.insert(arrivals.end(), parts[p].arrivals.begin(), parts[p].arrivals.end());
        maxRadius = std::max(maxRadius, parts[p].maxRadius);
    }
    std::sort(arrivals.begin(), arrivals.end());
    size_t kept = 0;
    for (size_t i = 0; i < arrivals.size(); ++i) {
        if (kept > 0 && arrivals[kept - 1].first == arrivals[i].first)
            ++arrivals[kept - 1].second;
        else
            arrivals[kept++] = arrivals[i];
    }
    arrivals.resize(kept);
    const float cell = std::max(2 * maxRadius + kContactMargin, 0.25f);
    if (cell != gridCell) {
        gridCell = cell;
        grid.configure(field.minX, field.maxX, field.minZ, field.maxZ, cell);
    }
    grid.build(bodies, *workers);
}

// Aims at the current corner and returns how far the agent may still go before its stopping
// point (unbounded when the path does not end at the goal; 0 once arrived).
float NavWorld::State::desiredVelocity(Agent& a, uint32_t slot, float dt, float& dvx, float& dvz,
                                       const Lane& lane) const {
    dvx = dvz = 0;
    if (!a.hasDest || a.path.corners.empty()) return 0;
    const auto& c = a.path.corners;
    float dx = 0, dz = 0, d = 0;
    for (;;) {
        dx = c[a.next].x - a.at.x;
        dz = c[a.next].z - a.at.z;
        d = length(dx, dz);
        if (a.next + 1 >= c.size()) break;
        if (d < kCornerReach || (d < kLookAheadRange && canCutCorner(a, lane.query)))
            ++a.next;
        else
            break;
    }
    float speed = a.params.speed;
    float left = kUnbounded;
    if (a.path.reachesGoal) {
        left = d + a.tail[a.next] - a.params.stoppingDistance;
        if (a.arrived && left <= a.arrivedLeft + kResumeSlack) return 0;
        a.arrived = left <= kArriveSlack;
        a.arrivedLeft = 0;
        if (a.arrived) return 0;
        // Brake along v = sqrt(2 b d) with b half the acceleration, so steering keeps up with it.
        speed = std::min({speed, std::sqrt(a.params.acceleration * left), left / dt});
    } else if (d < kCornerReach) {
        queuePath(a, slot, lane.requests);  // the search was cut short here; continue it
    }
    if (d > 1e-6f) {
        dvx = dx / d * speed;
        dvz = dz / d * speed;
    }
    return left;
}

// Collects the neighbours touching a (up to kMaxTouches) and the average push out of overlaps.
void NavWorld::State::findTouches(const Agent& a, uint32_t asking, uint32_t self, TouchLanes& touching, int column,
                                   Contacts& out) const {
    const float r = a.params.radius;
    int touches = 0, overlaps = 0;
    // The grid has worked out each hit's distance and direction already. The sums and counts are
    // carried in locals through a block: the lane stores could alias them, and kept in `out` and
    // the captured counts they went through memory on every hit.
    auto visit = [&](const GridHits& h) __attribute__((always_inline)) {
        float px = out.px, pz = out.pz;
        int found = touches, overlapping = overlaps;
        const int lane = column;  // read once: a store into the table could alias the captured one
        const uint32_t slot = asking;
        bool more = true;
        for (uint32_t i = 0; i < h.count; ++i) {
            const uint32_t j = h.at[i], k = h.first + j;
            const GridInfo& b = grid.info(k);
            const float d = h.d[j], reach = h.reach[j];
            float nx, nz;
            if (d > 1e-5f) {
                nx = h.nx[j], nz = h.nz[j];
            } else {  // exactly on top of each other: split along a direction of this pair's own
                const float angle = splitAngle(slot, b.slot);
                const float sign = slot < b.slot ? -1.f : 1.f;
                nx = sign * portable::cos(angle), nz = sign * portable::sin(angle);
            }
            if (found < kMaxTouches) {
                const int t = found++;
                touching.nx[t][lane] = nx, touching.nz[t][lane] = nz;
                touching.retreat[t][lane] = std::max(0.f, -(b.vx * nx + b.vz * nz));
                touching.reach[t][lane] = reach;
                touching.x[t][lane] = grid.x(k), touching.z[t][lane] = grid.z(k);
                touching.gx[t][lane] = b.gx, touching.gz[t][lane] = b.gz;
                touching.arrived[t][lane] = b.arrived ? ~0u : 0u;
            }
            const bool overlap = d < reach;
            const float share = (b.holding ? 1.f : 0.5f) * (reach - d);
            px = pick(overlap, px + nx * share, px), pz = pick(overlap, pz + nz * share, pz);
            overlapping += overlap;
            // In a crowd packed tighter than bodies fit, a bounded number of contacts decides the
            // step; looking at more would only make the cost grow with the square of the crowd.
            if (overlapping >= kMaxOverlaps) {
                more = false;
                break;
            }
        }
        out.px = px, out.pz = pz;
        touches = found, overlaps = overlapping;
        return more;
    };
    // Where the first contacts in cell order decide, they lie towards -x and -z: heard that way, a
    // packed crowd drifts as a whole and piles up against the field's edge. A packed agent listens
    // starting from the nearest cells instead, which favours no side. One packed at the last
    // update starts that way; one that finds itself packed now listens again.
    if (a.packed) {
        grid.forEachNearNearestFirst(a.at.x, a.at.z, r, kContactMargin, visit, self);
    } else {
        grid.forEachNear(a.at.x, a.at.z, r, kContactMargin, visit, self);
        if (overlaps >= kMaxOverlaps) {
            touches = overlaps = 0;
            out = {};
            grid.forEachNearNearestFirst(a.at.x, a.at.z, r, kContactMargin, visit, self);
        }
    }
    out.packed = overlaps >= kMaxOverlaps;
    if (overlaps > 0) {
        const float k = 1.f / static_cast<float>(overlaps);
        out.px *= k, out.pz *= k;
        if (overlaps >= kMaxOverlaps) {
            // Two agents on one spot that both heard only others would get the same push and stay
            // together for good; a slight push of each agent's own tells them apart.
            const float j = kOwnPushFraction * r;
            out.px += j * ownPush[asking].first, out.pz += j * ownPush[asking].second;
        }
        // Most pushes are well within the bound: the root is taken only for those that may not be.
        const float maxPush = kMaxPushFraction * r;
        if (!shorterThan(out.px, out.pz, maxPush)) {
            const float push = length(out.px, out.pz);
            if (push > maxPush) out.px *= maxPush / push, out.pz *= maxPush / push;
        }
    }
    touching.count[column] = touches;
}

// An agent that has got no closer for a while (sidestepping round the crowd's edge found no gap)
// and is pressed against one that arrived at the same goal, or that stands on its goal, has
// arrived too. The crowd grows no wider than the disc its members fill (plus a ring), so a stream
// still coming in behind it does not freeze into a tail.
bool NavWorld::State::gathers(Agent& a, bool touchingArrived, float left, float dt) const {
    if (!a.hasDest || a.arrived || left >= kUnbounded || left < a.stallLeft - kGatherProgress) {
        a.stalledFor = 0;
        a.stallLeft = left;
        return false;
    }
    a.stalledFor += dt;
    if (!touchingArrived || a.stalledFor < kGatherDelay) return false;
    const float crowd = static_cast<float>(arrivedAt(a.goal));
    const float disc = a.params.stoppingDistance + 2 * a.params.radius * (std::sqrt(crowd / kPi) * kLooseness + 1);
    if (length(a.goal.x - a.at.x, a.goal.z - a.at.z) > disc) return false;
    a.arrived = true;
    a.arrivedLeft = left;
    return true;
}

// An agent's step up to finding its contacts: the velocity it wants.
void NavWorld::State::steerStart(Agent& a, float dt, const Lane& lane, Pending& p) const {
    const uint32_t slot = p.slot;
    if (a.recheck) recheck(a, slot, lane);
    float dvx, dvz;
    p.left = desiredVelocity(a, slot, dt, dvx, dvz, lane);
    float ax = dvx - a.vx, az = dvz - a.vz;
    const float change = length(ax, az), maxChange = a.params.acceleration * dt;
    if (change > maxChange) ax *= maxChange / change, az *= maxChange / change;
    p.vx = a.vx + ax, p.vz = a.vz + az;
    p.goalX = a.goal.x, p.goalZ = a.goal.z;
    p.contacts = {};
}

// The rest of the step, once slideAlongEach has left its velocity.
Step NavWorld::State::steerEnd(Agent& a, Pending& p, float dt) const {
    float vx = p.vx, vz = p.vz, left = p.left;
    const float v = length(vx, vz);
    if (v > a.params.speed) vx *= a.params.speed / v, vz *= a.params.speed / v;
    const Contacts& c = p.contacts;
    a.packed = c.packed;
    if (gathers(a, c.joinsArrived, left, dt)) left = 0;
    const float stepLen = length(vx, vz) * dt;
    if (a.hasDest && stepLen > std::max(left, 0.f)) {  // never overshoot the stopping point
        const float k = std::max(left, 0.f) / stepLen;
        vx *= k, vz *= k;
    }
    return {a.at.x + vx * dt + c.px, a.at.z + vz * dt + c.pz, vx, vz, true};
}

// Takes the step (sliding along walls); returns whether the agent moved faster than kMovingSpeed.
bool NavWorld::State::commit(Agent& a, const Step& s, float dt, const NavQuery& q) const {
    if (!s.moves) return false;
    a.vx = s.vx, a.vz = s.vz;
    const float wantX = s.x - a.at.x, wantZ = s.z - a.at.z;
    if (wantX * wantX + wantZ * wantZ < 1e-12f) return false;
    const NavPoint to = q.move(a.at, s.x, s.z);
    const float gotX = to.x - a.at.x, gotZ = to.z - a.at.z;
    const bool moved = length(gotX, gotZ) > kMovingSpeed * dt;
    a.at = to;
    if (length(to.x - s.x, to.z - s.z) < 1e-4f) return moved;
    // Held back by a wall: report the motion that happened, and look again at the way ahead soon.
    a.vx = gotX / dt, a.vz = gotZ / dt;
    if (a.hasDest && !a.arrived && !a.waiting && clock >= a.nextRecheck) {
        a.recheck = true;
        a.nextRecheck = clock + kRecheckInterval;
    }
    return moved;
}

bool NavWorld::State::workersReady(int threads) {
    while (static_cast<int>(helpers.size()) + 1 < threads) {
        NavQuery q;
        if (!q.initLike(query)) return false;
        helpers.push_back(std::move(q));
    }
    return true;
}

// --- public -----------------------------------------------------------------------------------

NavWorld::NavWorld() : s_(std::make_unique<State>()) {}
NavWorld::~NavWorld() = default;

void NavWorld::setWorkers(WorkerPool* pool) { s_->workers = pool ? pool : &s_->ownPool; }
NavWorld::NavWorld(NavWorld&&) noexcept = default;
NavWorld& NavWorld::operator=(NavWorld&&) noexcept = default;

bool NavWorld::build(const FieldDesc& field, std::string* error) {
    State& s = *s_;
    for (uint32_t i = 0; i < s.agents.size(); ++i)
        if (s.agents.live(i)) removeAgent(s.agents.idAt(i));
    s.agents.restartOrder();  // agents are stepped in slot order: a new field's start as in a fresh world
    s.requests.clear();
    s.helpers.clear();
    s.query = NavQuery{};
    s.mesh.reset();
    s.clock = 0, s.moving = 0, s.peakWait = 0, s.searches = 0, s.gridCell = 0;
    SharedNavMesh mesh = sharedNavMesh(field, error);
    if (!mesh) return false;
    NavQuery query;
    if (!query.init(*mesh, field.minX, field.maxX, field.minZ, field.maxZ)) {
        fail(error, "navmesh build: Detour could not set up queries on the mesh");
        return false;
    }
    s.mesh = std::move(mesh);
    s.query = std::move(query);
    s.field = field;
    return true;
}

bool NavWorld::built() const { return s_->mesh != nullptr; }

AgentId NavWorld::addAgent(const Vec3& position, const AgentParams& params, std::string* error) {
    State& s = *s_;
    if (!s.mesh) return refuse(error, "no navmesh (build() has not succeeded)");
    if (!finite(position)) return refuse(error, "position is not finite");
    if (std::string bad = checkParams(params); !bad.empty()) return refuse(error, bad);
    const NavPoint at = s.query.snap(position.x, position.z);
    if (!at.poly) return refuse(error, "no walkable ground near the position");
    Agent a;
    a.at = at;
    a.params = params;
    return s.agents.add(std::move(a));
}

void NavWorld::removeAgent(AgentId id) {
    Agent* a = s_->get(id);
    if (!a) return;
    *a = Agent{};
    s_->agents.remove(id.index);
}

bool NavWorld::valid(AgentId id) const { return s_->get(id) != nullptr; }

void NavWorld::setDestination(AgentId id, const Vec3& target) {
    Agent* a = s_->get(id);
    if (!a || !finite(target)) return;
    a->requested = target;
    if (a->hasDest && length(target.x - a->plannedX, target.z - a->plannedZ) <= kRetargetEpsilon) return;
    const NavPoint goal = s_->query.snap(target.x, target.z);
    if (!goal.poly) return;
    a->hasDest = true;
    a->plannedX = target.x, a->plannedZ = target.z;
    a->goal = goal;
    a->arrived = false;
    s_->plan(*a, id.index);
}

void NavWorld::clearDestination(AgentId id) {
    Agent* a = s_->get(id);
    if (!a) return;
    a->hasDest = a->arrived = a->waiting = false;
    a->path.corners.clear();
    a->tail.clear();
    a->requested = {};
}

Vec3 NavWorld::destination(AgentId id) const {
    const Agent* a = s_->get(id);
    return a && a->hasDest ? a->requested : Vec3{};
}

bool NavWorld::hasDestination(AgentId id) const {
    const Agent* a = s_->get(id);
    return a && a->hasDest;
}

void NavWorld::setSpeed(AgentId id, float unitsPerSecond) {
    Agent* a = s_->get(id);
    if (!a || std::isnan(unitsPerSecond)) return;
    a->params.speed = std::clamp(unitsPerSecond, 0.f, 1e6f);
}

float NavWorld::speed(AgentId id) const {
    const Agent* a = s_->get(id);
    return a ? a->params.speed : 0.f;
}

void NavWorld::setStopped(AgentId id, bool stopped) {
    if (Agent* a = s_->get(id)) a->stopped = stopped;
}

bool NavWorld::stopped(AgentId id) const {
    const Agent* a = s_->get(id);
    return a && a->stopped;
}

void NavWorld::setStoppingDistance(AgentId id, float units) {
    Agent* a = s_->get(id);
    if (!a || std::isnan(units)) return;
    a->params.stoppingDistance = std::clamp(units, 0.f, 1e6f);
    a->arrived = false;  // re-judged at the next update
}

float NavWorld::stoppingDistance(AgentId id) const {
    const Agent* a = s_->get(id);
    return a ? a->params.stoppingDistance : 0.f;
}

void NavWorld::warp(AgentId id, const Vec3& position) {
    Agent* a = s_->get(id);
    if (!a || !finite(position)) return;
    const NavPoint at = s_->query.snap(position.x, position.z);
    if (!at.poly) return;
    a->at = at;
    a->vx = a->vz = 0;
    a->arrived = false;
    if (a->hasDest) {
        a->path.corners.clear();
        s_->plan(*a, id.index);
    }
}

void NavWorld::resume(AgentId id) {
    Agent* a = s_->get(id);
    if (a && a->arrived && a->arrivedLeft > kArriveSlack) a->arrived = false;
}

Vec3 NavWorld::position(AgentId id) const {
    const Agent* a = s_->get(id);
    return a ? Vec3{a->at.x, 0, a->at.z} : Vec3{};
}

Vec3 NavWorld::velocity(AgentId id) const {
    const Agent* a = s_->get(id);
    return a ? Vec3{a->vx, 0, a->vz} : Vec3{};
}

void NavWorld::motions(const AgentId* ids, size_t n, Vec3* at, float* vx, float* vz) const {
    for (size_t i = 0; i < n; ++i) {
        const Agent* a = s_->get(ids[i]);
        at[i] = a ? Vec3{a->at.x, 0, a->at.z} : Vec3{};
        vx[i] = a ? a->vx : 0.f;
        vz[i] = a ? a->vz : 0.f;
    }
}

float NavWorld::remainingDistance(AgentId id) const {
    const Agent* a = s_->get(id);
    if (!a || !a->hasDest) return 0;
    if (a->path.corners.empty()) return length(a->goal.x - a->at.x, a->goal.z - a->at.z);
    const NavPoint& c = a->path.corners[a->next];
    return length(c.x - a->at.x, c.z - a->at.z) + a->tail[a->next];
}

bool NavWorld::pathPending(AgentId id) const {
    const Agent* a = s_->get(id);
    return a && a->waiting;
}

void NavWorld::update(float dt) {
    State& s = *s_;
    if (!(dt > 0) || !std::isfinite(dt) || !s.mesh) return;
    WorkerPool& pool = *s.workers;
    const uint32_t n = s.agents.size();
    const bool shared = n >= kInlineBelow && pool.threads() > 1 && s.workersReady(pool.threads());
    s.servePaths(dt);
    s.gatherBodies(shared);
    for (uint32_t i = static_cast<uint32_t>(s.ownPush.size()); i < s.agents.size(); ++i) {
        const float angle = splitAngle(i, i);
        s.ownPush.emplace_back(portable::cos(angle), portable::sin(angle));
    }
    // Each agent is steered and takes its step in one go: steering reads only the agent itself
    // and the picture gathered above, never another agent's record, so this is the same as
    // steering all and then stepping all. The pass runs in parts on the worker threads; an
    // agent's turn writes only that agent, and the path requests a part queues wait in the part's
    // own list and join the queue in part order. The queue is then the one a single loop in slot
    // order makes, whatever the thread count and whichever thread ran which part.
    const uint32_t bodies = s.grid.size();
    const uint32_t parts = shared ? pool.partsFor(bodies, kMinAgentsPerPart) : 1;
    if (s.parts.size() < parts) s.parts.resize(parts);
    auto stepPart = [&s, dt](uint32_t part, uint32_t begin, uint32_t end, int worker) noexcept {
        const State::Lane lane{s.queryOf(worker), s.parts[part].requests};
        int moving = 0;
        constexpr uint32_t kAhead = 8;
        Pending batch[kBatches * kBatch];
        TouchLanes touching[kBatches] = {};
        Step steps[kBatches * kBatch];
        int waiting = 0;
        // A few agents' steps side by side, a stage at a time: the stages of one agent wait on each
        // other, those of different agents do not, and the processor works on them together. Agent
        // j's touches are in lane j % kBatch of table j / kBatch.
        auto finish = [&] {
            for (int j = 0; j < waiting; ++j) s.steerStart(s.agents[batch[j].slot], dt, lane, batch[j]);
            for (int j = 0; j < waiting; ++j)
                s.findTouches(s.agents[batch[j].slot], batch[j].slot, batch[j].self, touching[j / kBatch], j % kBatch,
                              batch[j].contacts);
            for (int b = 0; b * kBatch < waiting; ++b)
                slideAlongEach(touching[b], batch + b * kBatch, std::min(kBatch, waiting - b * kBatch));
            for (int j = 0; j < waiting; ++j) steps[j] = s.steerEnd(s.agents[batch[j].slot], batch[j], dt);
            for (int j = 0; j < waiting; ++j)
                if (s.commit(s.agents[batch[j].slot], steps[j], dt, lane.query)) ++moving;
            waiting = 0;
        };
        for (uint32_t k = begin; k < end; ++k) {
            if (k + kAhead < end) s.agents.prefetch(s.grid.info(k + kAhead).slot);
            if (k + kAhead / 2 < end) {
                const Agent& ahead = s.agents[s.grid.info(k + kAhead / 2).slot];
                if (!ahead.path.corners.empty()) {
                    __builtin_prefetch(ahead.path.corners.data() + ahead.next);
                    __builtin_prefetch(ahead.tail.data() + ahead.next);
                }
            }
            const uint32_t i = s.grid.info(k).slot;
            Agent& a = s.agents[i];
            if (a.holding()) {  // holds its place: its step is to stay where it is
                a.vx = a.vz = 0;
                continue;
            }
            batch[waiting].slot = i, batch[waiting].self = k;
            if (++waiting == kBatches * kBatch) finish();
        }
        finish();
        s.parts[part].moving = moving;
    };
    if (parts > 1)
        pool.run(bodies, parts, stepPart);
    else
        stepPart(0, 0, bodies, 0);
    s.moving = 0;
    const size_t queued = s.requests.size();
    for (uint32_t p = 0; p < parts; ++p) {
        s.moving += s.parts[p].moving;
        for (const PathRequest& r : s.parts[p].requests) s.requests.push_back(r);
        s.parts[p].requests.clear();
    }
    std::sort(s.requests.begin() + static_cast<std::ptrdiff_t>(queued), s.requests.end(),
              [](const PathRequest& a, const PathRequest& b) { return a.slot < b.slot; });
    s.clock += dt;
}

NavWorld::Stats NavWorld::stats() const {
    const State& s = *s_;
    Stats out;
    for (uint32_t i = 0; i < s.agents.size(); ++i) {
        if (!s.agents.live(i)) continue;
        const Agent& a = s.agents[i];
        ++out.agents;
        if (!a.waiting) continue;
        ++out.waitingForPath;
        out.maxPathWaitSeconds = std::max(out.maxPathWaitSeconds, static_cast<float>(s.clock - a.waitSince));
    }
    out.moving = s.moving;
    out.peakPathWaitSeconds = std::max(s.peakWait, out.maxPathWaitSeconds);
    out.pathSearches = s.searches;
    return out;
}

bool NavWorld::raycastClear(const Vec3& a, const Vec3& b) const {
    if (!s_->mesh || !finite(a) || !finite(b)) return false;
    const NavPoint from = s_->query.snap(a.x, a.z);
    return from.poly && s_->query.clear(from, b.x, b.z);
}

}  // namespace engine::nav
