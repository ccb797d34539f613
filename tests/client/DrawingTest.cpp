// What the battlefield drawing shows: a figure of its own for every kind, poses that move it,
// frost, and the projectiles, hazards and pooled effects told apart by class and name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/ShippedContent.h"
#include "battle/BattleView.h"
#include "battle/GameManager.h"
#include "client/BattleDrawer.h"
#include "client/DrawBench.h"
#include "client/Effects.h"
#include "client/Figures.h"
#include "client/Offscreen.h"
#include "session/Session.h"
#include "client/SpriteCache.h"
#include "client/View.h"
#include "content/GameContent.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "setup/UnitsData.h"
#include "units/LandMine.h"
#include "units/VortexHole.h"
#include "units/agonyHole.h"
#include "units/FreezerBall.h"
#include "units/ThunderBall.h"
#include "units/smokeBall.h"
#include "units/ArtileryProjectile.h"
#include "battle/particleManager.h"

using client::Rgba;

namespace {

// Mask treats a pixel as lit as soon as one colour channel is non-zero, so this has to stay pure
// black: any other colour would light the whole mask and make its counts meaningless.
constexpr Rgba kBackground{0, 0, 0, 255};

// Which pixels of a frame differ from the plain background.
struct Mask {
    std::vector<bool> on;
    int w = 0, h = 0;
    int count() const { return static_cast<int>(std::count(on.begin(), on.end(), true)); }
    // Walks this mask's size and indexes the other with it, so both must have the same dimensions;
    // the masks compared here come from the same 160 x 160 canvas.
    int differences(const Mask& o) const {
        int n = 0;
        for (size_t i = 0; i < on.size(); ++i) n += on[i] != o.on[i];
        return n;
    }
    // Width and height of the lit area.
    std::pair<int, int> extent() const {
        // The bounds start inside out, so the first lit pixel sets both ends of each axis. Lit
        // columns 40 to 99 give 99 - 40 + 1 = 60. A mask with nothing lit keeps the start values
        // and yields a negative size, -w by -h.
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (on[static_cast<size_t>(y * w + x)]) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        return {x1 - x0 + 1, y1 - y0 + 1};
    }
};

// Keeps one target and one batch across renders. The pixels are those of the latest render, which
// matters to average().
struct Canvas {
    client::OffscreenTarget target{160, 160};
    client::TriangleBatch batch;

    // Clears first so nothing of the previous figure remains, lets the callback fill the batch,
    // then flushes before reading: until the flush, the shapes sit in the batch and not in the
    // target.
    template <class Draw>
    Mask render(Draw&& draw) {
        SDL_SetRenderDrawColor(target.renderer(), kBackground.r, kBackground.g, kBackground.b, 255);
        SDL_RenderClear(target.renderer());
        draw(batch);
        batch.flush(target.renderer());
        Mask m{std::vector<bool>(160 * 160), 160, 160};
        std::vector<uint8_t> px = target.pixels();
        // Four bytes a pixel, colour first. Alpha is left out of the test because the opaque
        // background has it set as well.
        for (size_t i = 0; i < m.on.size(); ++i) m.on[i] = px[i * 4] || px[i * 4 + 1] || px[i * 4 + 2];
        return m;
    }
    // Reads the target afresh instead of taking pixels from the mask, so the mask must be from the
    // render just made; after another render it would pick out the wrong pixels.
    Rgba average(const Mask& m) {
        std::vector<uint8_t> px = target.pixels();
        long r = 0, g = 0, b = 0, n = 0;
        for (size_t i = 0; i < m.on.size(); ++i)
            if (m.on[i]) r += px[i * 4], g += px[i * 4 + 1], b += px[i * 4 + 2], ++n;
        // An empty mask would divide by zero; with n raised to 1 it averages to black.
        n = std::max(n, 1L);
        return {static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n), static_cast<uint8_t>(b / n), 255};
    }
};

Mask figure(Canvas& c, int kind, const client::Pose& pose, bool frozen = false) {
    client::FigureStyle st;
    st.body = {150, 110, 80, 255};  // one colour for all: the shapes must tell the kinds apart
    // The blue marker is part of what is drawn, so it counts in the mask and pulls the average
    // colour towards blue. Being the same for every kind, it does not help to tell them apart.
    st.markerCount = 1;
    st.markers[0] = {40, 100, 255, 255};
    st.frozen = frozen;
    return c.render([&](client::TriangleBatch& b) { client::drawFigure(b, kind, {80, 130}, 90, true, pose, st); });
}

const game::GameContent& content() { return testctx::shippedContent(); }

// A studio battle of one karate a side on `location`, one frame in.
void startDuel(game::Session& s, int location) {
    game::LaunchOptions o;
    o.player = "karate:1";
    o.enemy = "karate:1";
    o.location = location;
    s.startBattle(o);
    s.world().step(1.0f / 60.0f);
}

}  // namespace

TEST(FigureTest, EveryKindHasASilhouetteOfItsOwn) {
    // Turns each kind's name back into its number, so the names the game uses and the numbers the
    // drawer uses cannot drift apart. This loop runs to the game's kind count, the one below to
    // the drawer's.
    for (int id = 0; id < game::UnitsData::kKindCount; ++id)
        EXPECT_EQ(client::kindOfMesh(game::UnitsData::kindName(static_cast<game::unitIdentification>(id))), id);
    // A mesh name that is no kind gives -1, which cannot be mistaken for kind 0.
    EXPECT_EQ(client::kindOfMesh("capsule"), -1);

    Canvas c;
    std::vector<Mask> masks;
    for (int kind = 0; kind < client::kKindCount; ++kind) {
        masks.push_back(figure(c, kind, {}));
        EXPECT_GT(masks.back().count(), 300) << "kind " << kind << " draws something";
    }
    // Takes each unordered pair once. As the masks hold lit or unlit and no colour, the more than
    // 60 differing pixels asked for must come from the outline.
    for (size_t a = 0; a < masks.size(); ++a)
        for (size_t b = a + 1; b < masks.size(); ++b)
            EXPECT_GT(masks[a].differences(masks[b]), 60) << "kinds " << a << " and " << b << " look alike";
}

// The kinds side by side as the battle shows them at the default zoom (a figure about 46 px
// tall in the 540 x 960 window), each in its own colours, no side outline: every pair must
// differ in shape or colour over a good part of the pixels either covers.
TEST(FigureTest, NoTwoKindsCanBeConfusedAtTheDefaultZoom) {
    constexpr int kSize = 72;
    constexpr Rgba kGround{96, 120, 84, 255};
    client::OffscreenTarget target(kSize, kSize);
    client::TriangleBatch batch;
    std::vector<std::vector<uint8_t>> shots;
    for (int kind = 0; kind < client::kKindCount; ++kind) {
        SDL_SetRenderDrawColor(target.renderer(), kGround.r, kGround.g, kGround.b, 255);
        SDL_RenderClear(target.renderer());
        client::FigureStyle st;
        st.body = client::kindColor(kind);
        // The anchor is 10 px above the bottom edge, at y = 62, which leaves room over it for a
        // figure 46 px tall.
        client::drawFigure(batch, kind, {kSize / 2.0f, kSize - 10.0f}, 46, true, {}, st);
        batch.flush(target.renderer());
        shots.push_back(target.pixels());
    }
    // Adds up the three channel differences and ignores alpha. The bytes widen to int before the
    // subtraction, so a negative difference survives until abs. A pixel of (100, 120, 84) is 4
    // away from the ground colour and counts as ground at a limit of 24.
    auto differs = [](const uint8_t* a, const uint8_t* b, int by) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > by;
    };
    const uint8_t ground[4] = {kGround.r, kGround.g, kGround.b, 255};
    // Starts at the largest share possible. If no pair falls below 1, the pair printed at the end
    // stays 0 and 0.
    double closest = 1;
    std::pair<int, int> closestPair;
    for (int a = 0; a < client::kKindCount; ++a)
        for (int b = a + 1; b < client::kKindCount; ++b) {
            int covered = 0, unlike = 0;
            for (size_t i = 0; i < shots[a].size(); i += 4) {
                const uint8_t* pa = &shots[a][i];
                const uint8_t* pb = &shots[b][i];
                // A pixel is skipped when both shots show ground there. Without this the empty
                // surroundings, alike in every shot, would enter the total and push each share
                // down.
                if (!differs(pa, ground, 24) && !differs(pb, ground, 24)) continue;
                ++covered;
                unlike += differs(pa, pb, 90);
            }
            // With 500 covered pixels, 250 unlike ones give 0.5 and pass, while 200 give exactly
            // 0.4 and fail, as the limit is strict. Two kinds that both drew nothing get 0 / 1 = 0
            // and fail too, instead of dividing by zero.
            const double share = static_cast<double>(unlike) / std::max(covered, 1);
            if (share < closest) closest = share, closestPair = {a, b};
            EXPECT_GT(share, 0.4) << game::UnitsData::kindName(static_cast<game::unitIdentification>(a)) << " and "
                                  << game::UnitsData::kindName(static_cast<game::unitIdentification>(b))
                                  << " look alike: " << share;
        }
    // Printed on passing runs as well, so it shows how much room is left above the 0.4 limit when
    // figures or colours change.
    std::printf("closest kinds: %d and %d, %.2f of their pixels differ\n", closestPair.first, closestPair.second, closest);
}

TEST(FigureTest, PosesMoveTheFigureAndTheDeadLieDown) {
    Canvas c;
    using A = client::Pose::Action;
    // A sample of kinds, each compared with its own idle pose, so a state that fell back to idle
    // drawing would show up as too few changed pixels.
    for (int kind : {0, 5, 7, 13, 18}) {
        Mask idle = figure(c, kind, client::poseFor("Idle", 0.3f, 1.0f));
        for (const char* state : {"Running", "Attacking", "Block", "Die", "Win", "Crouch"})
            EXPECT_GT(figure(c, kind, client::poseFor(state, 0.35f, 1.0f)).differences(idle), 40)
                << "kind " << kind << " " << state;
        // Kind 18 must still change shape in every state above, but its width against its height
        // when dead is not checked.
        if (kind != 18) {
            auto [w, h] = figure(c, kind, client::poseFor("Die", 1.0f, 1.0f)).extent();
            EXPECT_GT(w, h) << "kind " << kind << " lies down when dead";
        }
    }
    EXPECT_EQ(client::poseFor("Attacking", 0.45f, 0.9f).action, A::Attack);
    // Progress is the time over the length of the state: 0.45 / 0.9 = 0.5.
    EXPECT_FLOAT_EQ(client::poseFor("Attacking", 0.45f, 0.9f).progress, 0.5f);
    // A state name the drawer does not know falls back to the idle action.
    EXPECT_EQ(client::poseFor("Dance", 1, 1).action, A::Idle);
    // Quantised poses stay within their action and keep few distinct frames.
    std::set<int> frames;
    // Samples about 300 moments, a little over four runs of a 0.7 length, and collects the
    // distinct frame numbers. The upper limit below keeps the number of sprites small; the lower
    // one keeps the run from freezing into too few poses.
    for (float t = 0; t < 3; t += 0.01f) frames.insert(client::frameIndex(client::quantized(client::poseFor("Running", t, 0.7f))));
    EXPECT_LE(frames.size(), 10u);
    EXPECT_GE(frames.size(), 6u);
}

TEST(FigureTest, AFrozenUnitIsTintedIcyBlue) {
    Canvas c;
    client::Pose idle;
    // figure() renders before average() reads the target, so mask and pixels belong together. The
    // same holds for the next line, which overwrites this picture.
    Rgba warm = c.average(figure(c, 3, idle));
    Rgba icy = c.average(figure(c, 3, idle, true));
    EXPECT_GT(warm.r, warm.b);
    EXPECT_GT(icy.b, icy.r + 20);
}

TEST(BattleDrawerTest, HazardsAndEffectsAreDrawnByClassAndName) {
    game::Session s(content(), 9, 540, 960);
    startDuel(s, 2);
    client::OffscreenTarget target(540, 960);
    client::BattleDrawer drawer;
    client::TriangleBatch batch;
    client::SpriteCache sprites(target.renderer());
    // The drawer's counts describe its latest draw, so they are checked straight after a frame.
    auto frame = [&] {
        drawer.draw(s.world(), client::ObliqueView::of(s.world()), batch, target.renderer(), &sprites);
        batch.flush(target.renderer());
        return target.pixels();
    };
    // The field before anything is placed; the busy frame is later compared with it pixel by
    // pixel.
    const std::vector<uint8_t> plain = frame();
    EXPECT_EQ(drawer.counts().hazards, 0);
    EXPECT_EQ(drawer.counts().grounds, 1);
    EXPECT_EQ(drawer.counts().bases, 2);

    // One of each hazard class on the field, apart from one another, and a pooled effect of each name.
    engine::World& w = s.world();
    float z = -12;
    std::vector<engine::Vec3> spots;
    auto place = [&](const char* name) -> engine::GameObject& {
        engine::GameObject& g = w.createObject(name);
        // Alternates sides while z moves on by 2.2: the first lands at (-3, -12), the second at
        // (3, -9.8), the seventh at (-3, 1.2). The spacing keeps one hazard's pixels from passing
        // for its neighbour's.
        g.setPosition({(spots.size() % 2) ? 3.0f : -3.0f, 0, z});
        spots.push_back(g.position());
        z += 2.2f;
        g.addComponent<engine::SphereCollider>().radius = 1.2f;
        return g;
    };
    place("shell").addComponent<game::ArtileryProjectile>();
    place("gas").addComponent<game::smokeBall>();
    place("bolt").addComponent<game::ThunderBall>();
    place("ice").addComponent<game::FreezerBall>();
    place("frost").addComponent<game::agonyHole>();
    place("hole").addComponent<game::VortexHole>();
    place("mine").addComponent<game::LandMine>();
    game::particleManager* fx = game::particleManager::instance(s.world()).get();
    ASSERT_NE(fx, nullptr);
    for (engine::GameObject* e : {fx->getBloodEffect(), fx->getHitEffect(), fx->getSkulleffect(), fx->getDeatheffect(),
                                  fx->getGrenadeffect(), fx->getMagicPoofeffect()}) {
        ASSERT_NE(e, nullptr);
        // z carries on from the hazards, so the effects stand on the centre line from 3.4 to 10.9,
        // beyond the last hazard.
        game::playEffectAt(e, {0, 0, z});
        z += 1.5f;
    }
    frame();  // hazards grow from nothing: give them a moment on screen
    // Twelve steps move the world on by 0.2 seconds between the first sight of the hazards and the
    // frame that is judged.
    for (int i = 0; i < 12; ++i) w.step(1.0f / 60.0f);
    const std::vector<uint8_t> busy = frame();
    EXPECT_EQ(drawer.counts().hazards, 7);
    EXPECT_EQ(drawer.counts().effects, 7) << "six pooled effects and the lightning's own flash";
    client::ObliqueView view = client::ObliqueView::of(w);
    for (const engine::Vec3& p : spots) {
        engine::Vec2 at = view.toScreen(p);
        int changed = 0;
        // Probes 15 rows by 17 columns, 255 points three pixels apart, reaching further up than
        // down.
        for (int dy = -30; dy <= 12; dy += 3)  // around the spot and above it (clouds and balls stand up)
            for (int dx = -24; dx <= 24; dx += 3) {
                // Row times the 540 px width plus column, times four bytes. There is no range
                // check, so a spot must project far enough inside the frame for the whole window
                // to fit.
                size_t i = (static_cast<size_t>(at.y + static_cast<float>(dy)) * 540 + static_cast<size_t>(at.x + static_cast<float>(dx))) * 4;
                changed += busy[i] != plain[i] || busy[i + 1] != plain[i + 1] || busy[i + 2] != plain[i + 2];
            }
        EXPECT_GT(changed, 10) << "something is drawn at " << p.x << ", " << p.z;
    }
}

TEST(SpriteCacheTest, ASpriteIsMadeOnceAndCopiedAtItsAnchor) {
    client::OffscreenTarget target(100, 100);
    client::SpriteCache cache(target.renderer());
    int painted = 0;
    // Coordinates are relative to the anchor, so the same painting serves wherever the sprite is
    // copied.
    auto paint = [&](client::TriangleBatch& under, client::TriangleBatch& over) {
        ++painted;
        under.rect(-10, -10, 20, 20, {0, 0, 255, 128});
        over.rect(-4, -4, 8, 8, {255, 0, 0, 255});
    };
    SDL_SetRenderDrawColor(target.renderer(), 0, 0, 0, 255);
    SDL_RenderClear(target.renderer());
    cache.draw({1}, {30, 30}, paint);
    cache.draw({1}, {70, 70}, paint);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(cache.size(), 1u);
    // Looks at the second copy, the one that was not painted, so it shows that the cached picture
    // itself is right.
    EXPECT_EQ(target.pixel(70, 70), (Rgba{255, 0, 0, 255}));
    // Eight pixels up and left of the anchor: inside the blue square (60 to 80) but outside the
    // red one (66 to 74). Blue at alpha 128 over black gives about 128.
    Rgba half = target.pixel(62, 62);
    EXPECT_NEAR(half.b, 128, 3) << "a translucent underlay stays translucent in the sprite";
    // Lies between the copies, which end at 40 and begin at 60, so the sprite must not bring an
    // opaque border with it.
    EXPECT_EQ(target.pixel(50, 50), (Rgba{0, 0, 0, 255}));
    // Runs kKeepFrames + 1 times, one frame past the time an unused sprite is kept.
    for (uint64_t i = 0; i <= client::SpriteCache::kKeepFrames; ++i) cache.endFrame();
    EXPECT_EQ(cache.size(), 0u) << "unused sprites are dropped";
}

TEST(BattleDrawerTest, ACrowdChangingPoseAtOnceMakesNoMoreThanItsShareOfSpritesAFrame) {
    game::Session s(content(), 5, 540, 960);
    startDuel(s, 3);
    client::populateField(s, 400, true);
    client::OffscreenTarget target(540, 960);
    client::BattleDrawer drawer;
    client::TriangleBatch batch;
    client::SpriteCache sprites(target.renderer());
    auto frame = [&] {
        // made() is a running total, so the difference across the draw is what this frame added.
        const uint64_t before = sprites.made();
        drawer.draw(s.world(), client::ObliqueView::of(s.world()), batch, target.renderer(), &sprites);
        batch.flush(target.renderer());
        sprites.endFrame();
        return sprites.made() - before;
    };
    // On first sight there is no older sprite to show in a unit's place, so the share does not
    // hold this frame back.
    EXPECT_GT(frame(), uint64_t{client::BattleDrawer::kSpritesMadePerFrame}) << "the first sight of each unit is drawn";
    // Records whether the limit was ever reached. Without it the check in the loop would also pass
    // for a crowd that hardly needed new sprites.
    bool held = false;
    for (int i = 0; i < 90; ++i) {
        s.world().step(1.0f / 60.0f);
        const uint64_t made = frame();
        EXPECT_LE(made, uint64_t{client::BattleDrawer::kSpritesMadePerFrame}) << "frame " << i;
        held = held || made == uint64_t{client::BattleDrawer::kSpritesMadePerFrame};
    }
    EXPECT_TRUE(held) << "the marching crowd wanted more new sprites than a frame's share";
    EXPECT_EQ(drawer.counts().units, 400);
}

// A zoom changes every unit's sprite at once: a frame still makes only its share, and shows the
// rest as their old sprites scaled to the new size, in their places, so the frame looks nearly
// as a frame with every sprite made afresh does; once the zoom holds, the sprites catch up.
TEST(BattleDrawerTest, DuringAZoomUnitsShowTheirOldSpritesScaledUntilTheirNewOnesAreMade) {
    game::Session s(content(), 5, 540, 960);
    client::startCrowdBattle(s, 120, true);
    s.world().step(1.0f / 60.0f);
    client::OffscreenTarget target(540, 960), fresh(540, 960);
    client::BattleDrawer drawer;
    client::TriangleBatch batch;
    client::SpriteCache sprites(target.renderer());
    const client::ObliqueView base = client::ObliqueView::of(s.world());
    auto viewAt = [&](float zoom) {  // on the player's crowd at its base
        // Pins world point (0, 0, -14) to the middle of the window, so zooming changes the size
        // around a fixed point.
        return client::ObliqueView(540, 960, base.pixelsPerUnit() * zoom, {270, 480}, {0, 0, -14}, false);
    };
    auto frame = [&](client::BattleDrawer& d, client::OffscreenTarget& t, client::SpriteCache& c, float zoom) {
        const uint64_t before = c.made();
        d.draw(s.world(), viewAt(zoom), batch, t.renderer(), &c);
        batch.flush(t.renderer());
        c.endFrame();
        return c.made() - before;
    };
    // Fills the cache at zoom 1. The world is not stepped from here on, so the zoom alone accounts
    // for new sprites.
    frame(drawer, target, sprites, 1.0f);
    for (int i = 1; i <= 8; ++i)
        EXPECT_LE(frame(drawer, target, sprites, 1.0f + 0.1f * static_cast<float>(i)),
                  uint64_t{client::BattleDrawer::kSpritesMadePerFrame}) << "zoom step " << i;
    // The last zoom step against a drawer that makes every sprite at that size.
    client::BattleDrawer freshDrawer;
    client::SpriteCache freshSprites(fresh.renderer());
    // Its first frame, with an empty cache, gives the picture the scaled sprites are measured
    // against.
    frame(freshDrawer, fresh, freshSprites, 1.8f);
    auto differing = [&] {
        int n = 0, all = 0;
        // Every third pixel both ways gives 320 x 180 = 57600 samples, so the 0.08 limit allows
        // fewer than 4608 to differ.
        for (int y = 0; y < 960; y += 3)
            for (int x = 0; x < 540; x += 3, ++all) {
                const Rgba a = target.pixel(x, y), b = fresh.pixel(x, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++n;
            }
        return static_cast<double>(n) / all;
    };
    // About 5 % of the pixels differ (scaling's rounding); old sprites unscaled differ in 15 %,
    // none drawn in 17 %.
    EXPECT_LT(differing(), 0.08) << "the scaled stand-ins stand where the units are, at their size";
    // Held still, every unit gets its own sprite at the new size within a few frames.
    int frames = 0;
    while (frame(drawer, target, sprites, 1.8f) > 0 && frames < 60) ++frames;
    // The loop ends at the first frame that makes nothing new; its cap of 60 turns a cache that
    // never settles into a failure here instead of an endless loop.
    EXPECT_LT(frames, 20);
    // Means no sampled pixel is more than 60 apart, which is looser than equal bytes.
    EXPECT_EQ(differing(), 0.0);
    EXPECT_EQ(drawer.counts().units, 120);
}

// The drawer keeps what it found of each object from frame to frame; whatever changes in the
// scene, what it draws must be what a drawer seeing the scene for the first time draws.
TEST(BattleDrawerTest, ADrawerThatKeepsWhatItFoundDrawsWhatAFreshOneDraws) {
    game::Session s(content(), 5, 540, 960);
    startDuel(s, 3);
    client::populateField(s, 8, true);
    engine::World& w = s.world();
    client::OffscreenTarget keptTarget(540, 960);
    // Lives through all the changes below, so whatever it remembers from before a change is put to
    // the test.
    client::BattleDrawer kept;
    client::TriangleBatch keptBatch;
    client::SpriteCache keptSprites(keptTarget.renderer());
    auto draw = [&](client::BattleDrawer& d, client::OffscreenTarget& t, client::TriangleBatch& b, client::SpriteCache& c) {
        d.draw(w, client::ObliqueView::of(w), b, t.renderer(), &c);
        b.flush(t.renderer());
        c.endFrame();
        return t.pixels();
    };
    // The units standing on the field that wear a team marker, in scene order.
    auto units = [&] {
        std::vector<engine::GameObject*> out;
        std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& g) {
            if (!g.activeInHierarchy()) return;
            // Stops at a unit and does not search below it. Markers are matched by tag alone,
            // without asking whether they are active, so hiding a marker does not by itself take
            // its unit off the list.
            if (game::BattleView::of(w).unit(g)) {
                for (engine::GameObject* ch : g.children())
                    if (ch->compareTag("TeamMarker")) {
                        out.push_back(&g);
                        break;
                    }
                return;
            }
            for (engine::GameObject* ch : g.children()) walk(*ch);
        };
        for (engine::GameObject* g : w.rootObjects()) walk(*g);
        // The changes index up to units()[5], so fewer than six must stop the test here.
        if (out.size() < 6) throw std::runtime_error("too few units with markers on the field");
        return out;
    };
    auto marker = [](engine::GameObject& unit, size_t i) {
        // n goes up only when the tag matches, so i counts markers and not children; 0 gives the
        // first marker.
        size_t n = 0;
        for (engine::GameObject* ch : unit.children())
            if (ch->compareTag("TeamMarker") && n++ == i) return ch;
        throw std::runtime_error("no such marker");
    };
    auto colour = [](engine::GameObject& g, engine::Color c) { g.getComponent<engine::Renderer>()->material.color = c; };
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const engine::Color green{0.1f, 0.9f, 0.2f, 1};
    // The changes add up: each acts on the world the earlier ones left, and looks its units up
    // again when it runs. Different indices spread the first changes over different units.
    const std::vector<Change> changes = {
        {"nothing but a frame", [] {}},
        {"a marker recoloured", [&] { colour(*marker(*units()[0], 0), green); }},
        {"a marker hidden", [&] { marker(*units()[1], 0)->setActive(false); }},
        {"a body's renderer hidden", [&] { units()[2]->getComponent<engine::Renderer>()->visible = false; }},
        {"a body's renderer removed", [&] { w.destroyImmediate(*units()[3]->getComponent<engine::Renderer>()); }},
        {"a marker's renderer replaced",
         [&] {
             engine::GameObject& m = *marker(*units()[4], 0);
             // A copy by value, because the original is gone after the next line and the new
             // renderer is built from it.
             engine::Renderer old = *m.getComponent<engine::Renderer>();
             w.destroyImmediate(*m.getComponent<engine::Renderer>());
             engine::Renderer& r = m.addComponent<engine::Renderer>(old);
             r.material.color = green;
         }},
        {"a marker added",
         [&] {
             engine::GameObject& u = *units()[5];
             engine::GameObject& m = w.createObject("TeamMarker9", &u);
             m.setTag("TeamMarker");
             m.setLocalPosition({0, 2.4f, 0});
             engine::Renderer& r = m.addComponent<engine::Renderer>(*marker(u, 0)->getComponent<engine::Renderer>());
             r.material.color = green;
         }},
        {"units gone and plain objects in their slots",
         [&] {
             // The list is taken in full before anything is destroyed, since each call to units()
             // walks the scene as it then is.
             std::vector<engine::GameObject*> gone = units();
             gone.resize(2);
             for (engine::GameObject* u : gone) {
                 // Copied out first: the unit must not be touched once it is destroyed.
                 const engine::Vec3 at = u->position();
                 w.destroyImmediate(*u);
                 engine::GameObject& g = w.createObject("crate");
                 g.setPosition(at);
                 engine::Renderer& r = g.addComponent<engine::Renderer>();
                 r.mesh = "crate";
                 r.material.color = green;
             }
         }},
    };
    draw(kept, keptTarget, keptBatch, keptSprites);
    for (const Change& c : changes) {
        // Lets the kept drawer draw the scene for a few frames before the change. No step follows
        // the change, so both drawers see the same world.
        for (int i = 0; i < 3; ++i) {
            w.step(1.0f / 60.0f);
            draw(kept, keptTarget, keptBatch, keptSprites);
        }
        c.make();
        const std::vector<uint8_t> keptFrame = draw(kept, keptTarget, keptBatch, keptSprites);
        // Built anew for each change, so nothing found in an earlier round can reach the
        // comparison.
        client::OffscreenTarget freshTarget(540, 960);
        client::BattleDrawer fresh;
        client::TriangleBatch freshBatch;
        client::SpriteCache freshSprites(freshTarget.renderer());
        // Compares the whole frame byte for byte, 540 x 960 x 4 = 2073600 bytes, with no
        // tolerance.
        EXPECT_TRUE(keptFrame == draw(fresh, freshTarget, freshBatch, freshSprites)) << c.what;
        EXPECT_EQ(kept.counts().units, fresh.counts().units) << c.what;
    }
}

TEST(SpriteCacheTest, AHeldSpriteGoesStaleWhenItsSlotIsDroppedOrTakenByAnother) {
    client::OffscreenTarget target(100, 100);
    client::SpriteCache cache(target.renderer());
    int painted = 0;
    auto square = [&](Rgba col) {
        // The colour is captured by value because the returned painter outlives this call; the
        // counter is shared by reference so that all painters add to it.
        return [&painted, col](client::TriangleBatch& under, client::TriangleBatch&) {
            ++painted;
            under.rect(-5, -5, 10, 10, col);
        };
    };
    // An empty handle makes the cache go by the key; what comes back is the handle for later
    // draws.
    const client::HeldSprite red = cache.draw({1}, {}, {20, 20}, square({255, 0, 0, 255}));
    EXPECT_TRUE(cache.holds(red));
    EXPECT_EQ(cache.draw({1}, red, {50, 50}, square({255, 0, 0, 255})).slot, red.slot);
    EXPECT_EQ(painted, 1) << "drawn again through what was held";
    EXPECT_EQ(target.pixel(50, 50), (Rgba{255, 0, 0, 255}));
    for (uint64_t i = 0; i <= client::SpriteCache::kKeepFrames; ++i) cache.endFrame();
    EXPECT_FALSE(cache.holds(red)) << "dropped";
    // Passes the stale red handle with a new key: the cache must paint the blue square and not
    // trust the handle.
    const client::HeldSprite blue = cache.draw({2}, red, {20, 20}, square({0, 0, 255, 255}));
    EXPECT_EQ(blue.slot, red.slot) << "the free slot is reused";
    EXPECT_EQ(painted, 2);
    // The old handle names the slot the blue square now holds: the red one is made anew.
    cache.draw({1}, red, {80, 80}, square({255, 0, 0, 255}));
    EXPECT_EQ(painted, 3);
    EXPECT_EQ(target.pixel(80, 80), (Rgba{255, 0, 0, 255}));
    // A handle whose slot now holds another key is not taken for that key's sprite.
    cache.draw({2}, cache.draw({1}, {}, {0, 0}, square({255, 0, 0, 255})), {80, 80}, square({0, 0, 255, 255}));
    // Key 1 is still cached, so the inner draw paints nothing. Its handle is valid but belongs to
    // another key, so the outer draw must find the blue sprite by key 2, again without painting.
    EXPECT_EQ(painted, 3);
    // This spot was red a few lines up, so blue here proves that the right sprite was copied over
    // it.
    EXPECT_EQ(target.pixel(80, 80), (Rgba{0, 0, 255, 255}));
}
