// battle-sim balance: every kind against every kind at equal cost, as a JSON matrix and a heatmap.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "content/BattleScene.h"
#include "flow/Campaign.h"
#include "platform/FileOutput.h"
#include "platform/Png.h"
#include "platform/WorkerPool.h"
#include "setup/LaunchArguments.h"
#include "tools/SimCommon.h"
#include "tools/SimOdds.h"
#include "tools/SimPicture.h"
#include "tools/SimStats.h"

namespace game::sim {

using json = nlohmann::ordered_json;

namespace {

// Filled in stages by runBalance: identity, price and count before the battles, the three tallies
// after them, then the score, and last the rank, which needs every score.
struct KindRow {
    unitIdentification id;
    int price = 0, count = 0;
    uint64_t wins = 0, losses = 0, unfinished = 0;  // against the other kinds, on either side
    double score = 0;
    int rank = 0;
};

// Both matrices are indexed by position in kinds, not by identifier value or rank. winRate first
// collects plain win counts and becomes a rate only after the division by the runs per pair.
struct Report {
    std::vector<KindRow> kinds;                  // by identifier
    std::vector<std::vector<double>> winRate;    // [player kind][enemy kind]: the player's win rate
    std::vector<std::vector<uint64_t>> open;     // unfinished battles per pair
};

// Red where the row kind loses, pale in the even middle, blue where it wins.
Rgb heat(double rate) {
    const Rgb lose{196, 52, 44}, even{246, 244, 238}, win{38, 92, 186};
    // Each half of the range is stretched to 0..1 for its own blend, so 0.25 lies halfway between
    // lose and even, and 0.5 is exactly even.
    return rate < 0.5 ? Rgb::mix(lose, even, rate / 0.5) : Rgb::mix(even, win, (rate - 0.5) / 0.5);
}

// Weighted brightness on a 0..255 scale, used to pick the text colour. The full losing red gives
// about 94 and takes white text; the pale middle gives about 244 and takes dark text.
bool dark(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b < 140; }

// Glyphs are 7 pixels high per unit of scale, so text at scale 2 is 14 high and starts 15 pixels
// down in a 44 pixel cell.
void centred(Picture& p, int x, int y, int w, int h, const std::string& s, Rgb c, int scale) {
    p.text(x + (w - Picture::textWidth(s, scale)) / 2, y + (h - 7 * scale) / 2, s, c, scale);
}

void drawHeatmap(const Report& r, const BalanceOptions& o, const std::string& path) {
    std::vector<size_t> order(r.kinds.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // order maps a drawn position to an index in kinds. runBalance gives out each rank once, so
    // there are no ties and the sort need not be stable.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return r.kinds[a].rank < r.kinds[b].rank; });
    const auto n = static_cast<int>(order.size());

    const Rgb ink{34, 34, 40}, faint{120, 120, 128}, paper{255, 255, 255}, grid{255, 255, 255};
    const int cell = 44, margin = 24, labelW = 210, colLabelH = 132, titleH = 96, scoreW = 230, legendH = 120;
    const int gridX = margin + labelW, gridY = margin + titleH + colLabelH;
    // Wide enough for the grid and for the longest line of text (the title and the notes).
    const int width = std::max(gridX + n * cell + 24 + scoreW + margin, margin * 2 + 105 * 12);
    // With 22 kinds the picture is 1480 by 1364 pixels. Up to 18 kinds the text decides the width,
    // 1308; from 19 on the grid does.
    const int height = gridY + n * cell + legendH + margin;
    Picture p(width, height, paper);

    // One buffer serves all the formatted labels, so each must be drawn before the next snprintf
    // overwrites it.
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s at equal cost (%d per side)",
                  o.kinds.empty() ? "Every kind against every kind" : "These kinds against each other", o.budget);
    p.text(margin, margin, buf, ink, 3);
    p.text(margin, margin + 36, "Cell: how often the row kind (player side) beat the column kind (enemy side), in %.", faint, 2);
    std::snprintf(buf, sizeof buf,
                  "%llu battles per cell over the 8 battlefields; xN: units the budget buys; rows and columns by rank.",
                  static_cast<unsigned long long>(o.runs));
    p.text(margin, margin + 58, buf, faint, 2);

    for (int i = 0; i < n; ++i) {
        const KindRow& k = r.kinds[order[static_cast<size_t>(i)]];
        const std::string name(UnitsData::kindName(k.id));
        // Row labels: rank, kind and how many units the budget buys.
        std::snprintf(buf, sizeof buf, "%2d", k.rank);
        const int y = gridY + i * cell + (cell - 14) / 2;
        p.text(margin, y, buf, faint, 2);
        p.text(margin + 36, y, name, ink, 2);
        std::snprintf(buf, sizeof buf, "x%d", k.count);
        // Right-aligned: the measured width is subtracted so that the text ends 10 pixels before
        // the grid.
        p.text(gridX - 10 - Picture::textWidth(buf, 2), y, buf, faint, 2);
        // Column labels read upwards.
        p.textUp(gridX + i * cell + (cell - 14) / 2, gridY - 10, name, ink, 2);
    }
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            // Rows and columns are drawn by rank while the matrices are stored by identifier, so
            // both positions go through order first.
            const size_t a = order[static_cast<size_t>(row)], b = order[static_cast<size_t>(col)];
            const double rate = r.winRate[a][b];
            const Rgb c = heat(rate);
            const int x = gridX + col * cell, y = gridY + row * cell;
            p.fill(x, y, cell, cell, c);
            const uint64_t open = r.open[a][b];
            // With no battle ended the rate is 0, which heat would paint as a total loss for the
            // row kind; grey keeps the two cases apart.
            if (open == o.runs) {
                // No battle of the pair ended: neither side can finish the other.
                p.fill(x, y, cell, cell, {200, 200, 204});
                centred(p, x, y, cell, cell, "-", ink, 2);
            } else {
                // The rate is wins over all runs, so an unfinished battle lowers it as much as a
                // loss: 5 wins, 3 losses and 2 unfinished show 50.
                std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::lround(rate * 100)));
                centred(p, x, y, cell, cell, buf, dark(c) ? paper : ink, 2);
                if (open > 0) p.fill(x + cell - 8, y + 4, 4, 4, dark(c) ? paper : ink);  // some did not end
            }
            if (a == b) {  // a kind against itself: framed
                p.fill(x, y, cell, 2, ink);
                p.fill(x, y + cell - 2, cell, 2, ink);
                p.fill(x, y, 2, cell, ink);
                p.fill(x + cell - 2, y, 2, cell, ink);
            }
        }
    // Drawn after the cells, each line covering one pixel on either side of a boundary. One pixel
    // of the two-pixel diagonal frames stays visible. The loop runs to n inclusive to close the
    // far edges.
    for (int i = 0; i <= n; ++i) {
        p.fill(gridX + i * cell - 1, gridY, 2, n * cell, grid);
        p.fill(gridX, gridY + i * cell - 1, n * cell, 2, grid);
    }

    // The score column: points per battle against the other kinds (a win 1, unfinished 1/2).
    const int sx = gridX + n * cell + 24, barW = scoreW - 70;
    p.text(sx, gridY - 28, "score", ink, 2);
    for (int i = 0; i < n; ++i) {
        const KindRow& k = r.kinds[order[static_cast<size_t>(i)]];
        const int y = gridY + i * cell;
        p.fill(sx, y + 8, barW, cell - 16, {236, 236, 236});
        // The bar is 160 pixels wide at full score, so 0.75 fills 120; the thin mark drawn next
        // stands at the even score, 80.
        p.fill(sx, y + 8, static_cast<int>(std::lround(barW * k.score)), cell - 16, heat(k.score));
        p.fill(sx + barW / 2, y + 4, 1, cell - 8, faint);
        std::snprintf(buf, sizeof buf, "%.2f", k.score);
        p.text(sx + barW + 8, y + (cell - 14) / 2, buf, ink, 2);
    }

    // Colour scale.
    const int ly = gridY + n * cell + 30, lx = gridX, lw = 10 * cell;
    // Dividing by lw - 1 makes the last of the 440 columns reach exactly 1, the full winning
    // colour.
    for (int x = 0; x < lw; ++x) p.fill(lx + x, ly, 1, 22, heat(static_cast<double>(x) / (lw - 1)));
    for (int t = 0; t <= 4; ++t) {
        // Multiplying before the integer division keeps the ticks even: offsets 0, 109, 219, 329
        // and 439.
        const int x = lx + (lw - 1) * t / 4;
        p.fill(x, ly + 22, 1, 6, ink);
        std::snprintf(buf, sizeof buf, "%d%%", t * 25);
        p.text(x - Picture::textWidth(buf, 2) / 2, ly + 32, buf, ink, 2);
    }
    p.text(lx + lw + 24, ly + 4, "row kind loses  <-  even  ->  row kind wins", faint, 2);
    p.text(margin, ly + 62, "-: no battle of the pair ended in time; corner dot: some of them did not.", faint, 2);
    p.text(margin, ly + 84,
           "Score: points per battle against the other kinds, on either side (a win 1, an unended battle 1/2).", faint,
           2);
    p.save(path);
}

}  // namespace

// Cuts the list at commas and looks each piece up, throwing ArgumentError on an unknown or
// repeated kind or on fewer than atLeast. The result is sorted, so the order in which the kinds
// were typed does not matter.
std::vector<unitIdentification> parseKindList(const std::string& list, size_t atLeast) {
    std::vector<unitIdentification> ids;
    // The <= lets the piece after a trailing comma be looked up too, as an empty name. After the
    // last piece pos is size + 1, which ends the loop.
    for (size_t pos = 0; pos <= list.size();) {
        // find returns npos when no comma is left; min turns that into the end of the list.
        const size_t comma = std::min(list.find(',', pos), list.size());
        const std::string name = list.substr(pos, comma - pos);
        unitIdentification id{};
        if (!UnitsData::kindFromName(name, id)) throw ArgumentError{"--kinds: unknown kind \"" + name + "\" (expected kinds joined by commas)"};
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) throw ArgumentError{"--kinds: kind " + name + " named twice"};
        ids.push_back(id);
        pos = comma + 1;
    }
    if (ids.size() < atLeast) throw ArgumentError{"--kinds: name at least " + std::to_string(atLeast) + " kinds"};
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Checks the options, plays every ordered pair of kinds, tallies and ranks the outcomes, then
// draws the picture if asked and writes one line of JSON. The picture comes first, so a failed
// save throws before anything is written to out.
void runBalance(const GameContent& content, const BalanceOptions& o, std::ostream& out, std::ostream* progress) {
    if (o.budget < 200 || o.budget > 100000) throw ArgumentError{"--budget: must be 200 to 100000"};
    if (o.runs < 1 || o.runs > kMaxBalanceRuns) throw ArgumentError{"--runs: must be 1 to 10000 per pair"};
    checkedRange(o.maxTime, "--max-time", 1.0, kMaxGameTime);
    const int jobs = workersFor(o.jobs, progress);

    std::vector<unitIdentification> ids;
    if (o.kinds.empty()) {
        for (int k = 0; k < 22; ++k) ids.push_back(static_cast<unitIdentification>(k));
    } else {
        // Two kinds at least, because the score divides by the battles against other kinds, and a
        // lone kind has none.
        ids = parseKindList(o.kinds, 2);
    }
    const size_t kKinds = ids.size();
    if (o.png) {  // refused before the battles run: a folder, device, FIFO or socket given as the picture, or no folder for it
        if (!engine::pngSupported()) throw ArgumentError{"--png: this build makes no pictures (it has no libpng)"};
        if (auto bad = engine::unwritablePath(*o.png)) throw ArgumentError{"--png: " + bad->message};
    }
    Report r;
    for (unitIdentification id : ids) {
        KindRow row;
        row.id = id;
        row.price = Campaign::getUnitPrice(row.id);
        // Whole units only, so costs are equal up to a remainder: a budget of 1000 buys 3 units at
        // 300. A unit dearer than the budget is still fielded once.
        row.count = std::max(1, o.budget / row.price);
        r.kinds.push_back(row);
    }
    auto spec = [&](size_t k) {
        return std::string(UnitsData::kindName(r.kinds[k].id)) + ":" + std::to_string(r.kinds[k].count);
    };
    // Pairs are ordered, so A against B and B against A are both played, and each kind meets
    // itself: 22 kinds make 484 pairs.
    const uint64_t pairs = kKinds * kKinds, count = pairs * o.runs;
    prepareBattlefieldNavMeshes(content);  // once here, not in every worker
    // The battles themselves are what runs side by side: each one's loops stay on its own thread.
    engine::WorkerPool oneThread(1);
    const auto start = std::chrono::steady_clock::now();
    auto outcomes = runMany(count, jobs, [&](uint64_t i) {
        // The battle's setup follows from i alone, whichever worker takes it. With 3 kinds and 10
        // runs, i = 57 is pair 5 and run 7: kind 1 as player, kind 2 as enemy, location 8.
        const size_t pair = static_cast<size_t>(i / o.runs);
        const uint64_t j = i % o.runs;
        RunOptions ro;
        ro.workers = &oneThread;
        ro.player = spec(pair / kKinds);
        ro.enemy = spec(pair % kKinds);
        // Locations 1 to 8 take turns; only a multiple of 8 runs gives each the same share.
        ro.location = 1 + static_cast<int>(j % 8);
        // Seeded from the index over all battles, not the run within the pair, so changing the
        // kinds or the runs shifts the index a pair's battles get.
        ro.seed = battleSeed(o.seed, i);
        ro.maxTime = o.maxTime;
        BattleResult b = simulateBattle(content, ro);
        BattleOutcome done;
        // 1 is a player win, 0 an enemy win and -1 a battle without a result; the tally below
        // relies on these codes.
        done.winner = b.playerWon ? (*b.playerWon ? 1 : 0) : -1;
        done.time = b.gameOverTime;
        return done;
    }, progress, "balance");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    r.winRate.assign(kKinds, std::vector<double>(kKinds, 0));
    r.open.assign(kKinds, std::vector<uint64_t>(kKinds, 0));
    for (uint64_t i = 0; i < count; ++i) {
        // Must split the index just as the battle lambda does, or results would land on the wrong
        // pair.
        const size_t pair = static_cast<size_t>(i / o.runs), a = pair / kKinds, b = pair % kKinds;
        const int8_t w = outcomes[static_cast<size_t>(i)].winner;
        if (w == 1) r.winRate[a][b] += 1;
        if (w < 0) ++r.open[a][b];
        // A kind against itself counts in the matrix but not in the tallies, where it would add a
        // win and a loss to the same row.
        if (a == b) continue;
        if (w < 0) {
            ++r.kinds[a].unfinished;
            ++r.kinds[b].unfinished;
        } else {
            ++(w == 1 ? r.kinds[a].wins : r.kinds[a].losses);
            ++(w == 0 ? r.kinds[b].wins : r.kinds[b].losses);
        }
    }
    // Turns win counts into rates, rounded to six decimals: 1 win in 3 runs becomes 0.333333.
    for (auto& row : r.winRate)
        for (double& v : row) v = std::round(v / static_cast<double>(o.runs) * 1e6) / 1e6;
    for (KindRow& k : r.kinds) {
        // Never zero: there are at least two kinds and one run, and each kind plays 2 * (kinds -
        // 1) * runs battles here.
        const double battles = static_cast<double>(k.wins + k.losses + k.unfinished);
        // For example, 30 wins, 10 losses and 20 unfinished give (30 + 10) / 60 = 0.666667.
        k.score = std::round((static_cast<double>(k.wins) + 0.5 * static_cast<double>(k.unfinished)) / battles * 1e6) / 1e6;
    }
    std::vector<size_t> order(r.kinds.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Highest score first; being stable, the sort leaves equal scores in identifier order, so
    // ranks run from 1 without ties or gaps.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return r.kinds[a].score > r.kinds[b].score; });
    for (size_t i = 0; i < order.size(); ++i) r.kinds[order[i]].rank = static_cast<int>(i) + 1;

    json kinds = json::array();
    for (const KindRow& k : r.kinds)
        kinds.push_back({{"kind", UnitsData::kindName(k.id)}, {"price", k.price}, {"count", k.count},
                         {"score", k.score}, {"rank", k.rank}, {"wins", k.wins}, {"losses", k.losses},
                         {"unfinished", k.unfinished}});
    json names = json::array();
    for (const KindRow& k : r.kinds) names.push_back(UnitsData::kindName(k.id));
    json j;
    j["budget"] = o.budget;
    j["runs_per_pair"] = o.runs;
    j["seed"] = o.seed;
    j["kinds"] = kinds;
    // "order" names the rows and columns of both matrices, which stay in identifier order; rank is
    // only a field of each kind.
    j["matrix"] = {{"rows", "player kind"}, {"columns", "enemy kind"}, {"order", names},
                   {"win_rate", r.winRate}, {"unfinished", r.open}};
    j["wall"] = {{"jobs", workersUsed(count, jobs)}, {"seconds", tidy(wall)},
                 {"battles_per_second", wall > 0 ? tidy(static_cast<double>(count) / wall) : 0.0}};
    if (o.png) {
        try {
            drawHeatmap(r, o, *o.png);
        } catch (const std::runtime_error& e) {
            // Rethrown with the option's name in front, so that the message tells which argument
            // the failure belongs to.
            throw std::runtime_error(std::string("--png: ") + e.what());
        }
    }
    out << j.dump() << '\n';
}

}  // namespace game::sim
