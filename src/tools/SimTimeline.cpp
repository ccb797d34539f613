/*
 * Turns the events of one battle into a chart or a JSON file. writeTimeline has timelineOf fold
 * the events, in the order given, into a series of living counts and a list of marks; the path's
 * extension then picks writeJson or drawChart. Both take the armies or the outcome from the
 * battle's summary, which is JSON text. Side 1 is the player and side 0 the enemy, while a mark
 * may carry -1 for no known side. Event names are plain strings, so a name changed in timelineOf
 * has to be changed in the writers as well.
 */
#include "tools/SimTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/FileOutput.h"
#include "platform/Png.h"

#include "tools/SimCommon.h"
#include "tools/SimPicture.h"

namespace game::sim {

using json = nlohmann::ordered_json;

Timeline timelineOf(const std::vector<BattleEvent>& events) {
    Timeline tl;
    int alive[2] = {0, 0};
    std::map<uint64_t, int> sideOf;  // unit identity -> side, as last deployed or converted
    tl.series.push_back({0, {0, 0}});
    // Records the counts as they stand after an event. Several deaths at 12.5 s leave one point
    // with the last counts, as a point at the same time is overwritten. The comparison is with the
    // last point alone, so events need to arrive in time order.
    auto point = [&](double t) {
        if (!tl.series.empty() && tl.series.back().t == t) {
            tl.series.back().alive[0] = alive[0];
            tl.series.back().alive[1] = alive[1];
        } else {
            tl.series.push_back({t, {alive[0], alive[1]}});
        }
    };
    auto side = [&](uint64_t unit) {
        auto it = sideOf.find(unit);
        return it == sideOf.end() ? -1 : it->second;
    };
    for (const BattleEvent& e : events) {
        const int s = e.player ? 1 : 0;
        // Taken from every event, including kinds that leave neither point nor mark, so the curves
        // run on to the last thing that happened.
        tl.end = std::max(tl.end, e.time);
        switch (e.kind) {
            case BattleEvent::Kind::spawn:
                ++alive[s];
                sideOf[e.unit] = s;
                point(e.time);
                tl.marks.push_back({e.time, "spawn", s, e.kindName});
                break;
            case BattleEvent::Kind::death:
                // The floor at 0 keeps a death without a counted spawn from making the series
                // negative.
                alive[s] = std::max(0, alive[s] - 1);
                sideOf.erase(e.unit);
                point(e.time);
                break;
            case BattleEvent::Kind::convert: {
                // The event names the side being joined, so the side being left comes from the
                // record. A unit with no record, or one already on that side, moves no count.
                const int from = side(e.unit);
                if (from >= 0 && from != s) {
                    alive[from] = std::max(0, alive[from] - 1);
                    ++alive[s];
                }
                sideOf[e.unit] = s;
                point(e.time);
                tl.marks.push_back({e.time, "convert", s, sideName(e.player)});
                break;
            }
            case BattleEvent::Kind::line_removed:
                tl.marks.push_back({e.time, "line_removed", s, std::to_string(e.line)});
                break;
            case BattleEvent::Kind::alert: tl.marks.push_back({e.time, "alert", -1, ""}); break;
            // The side is looked up by unit and not read from the event, so a converted unit shows
            // under its new side. A unit no longer on record gets -1.
            case BattleEvent::Kind::freeze: tl.marks.push_back({e.time, "freeze", side(e.unit), ""}); break;
            case BattleEvent::Kind::heal: tl.marks.push_back({e.time, "heal", side(e.unit), ""}); break;
            case BattleEvent::Kind::game_over:
                tl.marks.push_back({e.time, "game_over", s, std::string(sideName(e.player)) + " wins"});
                break;
            case BattleEvent::Kind::popup:
            case BattleEvent::Kind::thaw:
            case BattleEvent::Kind::hazard: break;
        }
    }
    return tl;
}

void checkTimelinePath(const std::string& path) {
    // The match is exact, so .PNG is refused. writeTimeline draws a chart for whatever is not
    // .json and does not repeat this check.
    const auto ext = std::filesystem::path(path).extension().string();
    if (ext != ".png" && ext != ".json")
        throw ArgumentError{"--timeline: \"" + path + "\" must end in .png (a chart) or .json (the series)"};
    if (ext == ".png" && !engine::pngSupported())
        throw ArgumentError{"--timeline: \"" + path + "\": this build makes no PNG charts (it has no libpng); give a .json"};
}

namespace {

const Rgb kInk{34, 34, 40}, kFaint{130, 130, 138}, kPaper{255, 255, 255}, kRule{228, 228, 232};
const Rgb kPlayer{38, 92, 186}, kEnemy{196, 52, 44}, kNeutral{90, 90, 96};

Rgb sideColour(int side) { return side == 1 ? kPlayer : side == 0 ? kEnemy : kNeutral; }

// A round step giving at most `most` intervals over `span`.
double niceStep(double span, int most, std::initializer_list<double> steps) {
    // The first step that fits wins, so the steps must be in ascending order. A span of 95 with at
    // most 14 intervals gives 10, as 95 / 5 = 19 is too many. If even the largest is too small,
    // the result is a plain division rounded up: 12000 with steps up to 600 gives 858.
    for (double s : steps)
        if (span / s <= most) return s;
    return std::ceil(span / most);
}

std::string armyText(const json& side) {
    std::string s;
    for (const json& l : side["lines"]) {
        if (!s.empty()) s += ", ";
        s += l["kind"].get<std::string>() + " x" + std::to_string(l["count"].get<int>());
    }
    return s;
}

void drawChart(const std::filesystem::path& path, const Timeline& tl, const BattleResult& result) {
    const json summary = json::parse(result.summary);
    const int width = 1240, left = 200, right = 40, top = 110, plotH = 340;
    const int plotW = width - left - right;
    struct Lane {
        const char* label;
        const char* event;
        int side;  // -2: any side
    };
    // The event names must equal those written by timelineOf; an event without a lane is not drawn
    // here. game_over has none because it gets a line across the whole chart.
    const Lane lanes[] = {{"deployed", "spawn", 1},   {"deployed", "spawn", 0}, {"line retired", "line_removed", -2},
                          {"alert", "alert", -2},     {"freeze", "freeze", -2}, {"convert", "convert", -2},
                          {"heal", "heal", -2}};
    const int laneTop = top + plotH + 56, laneH = 26, nLanes = static_cast<int>(std::size(lanes));
    // The picture grows with the table of lanes: seven lanes give 506 + 7 x 26 + 60 = 748 pixels.
    const int height = laneTop + nLanes * laneH + 60;
    Picture p(width, height, kPaper);

    // The floors of 1 here and for `most` keep X and Y from dividing by zero when a battle has no
    // events or no units.
    const double end = std::max(1.0, tl.end);
    int most = 1;
    for (const auto& pt : tl.series) most = std::max({most, pt.alive[0], pt.alive[1]});
    const double xStep = niceStep(end, 14, {1, 2, 5, 10, 15, 20, 30, 60, 120, 300, 600});
    const double yStep = niceStep(most, 8, {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000});
    // Rounding up to a whole step puts the top of the plot on a grid line. A peak of 23 gives a
    // step of 5 and a yMax of 25, so a count of 10 lies 136 pixels above the axis, at y = 314.
    const double yMax = std::ceil(most / yStep) * yStep;
    auto X = [&](double t) { return left + t / end * plotW; };
    auto Y = [&](double n) { return top + plotH - n / yMax * plotH; };

    char buf[200];
    const bool over = !summary["winner"].is_null();
    // The temporary string behind c_str() lives until the end of this whole statement, so the
    // pointer is still valid while snprintf reads it.
    std::snprintf(buf, sizeof buf, "Battle timeline - battlefield %d, seed %llu: %s", summary["location"].get<int>(),
                  static_cast<unsigned long long>(result.seed),
                  over ? (summary["winner"].get<std::string>() + " wins at " +
                          std::to_string(static_cast<int>(std::lround(result.gameOverTime))) + " s")
                             .c_str()
                       : "no end within the time cap");
    p.text(24, 20, buf, kInk, 3);
    const std::string playerArmy = "player: " + armyText(summary["player"]);
    const std::string enemyArmy = "enemy: " + armyText(summary["enemy"]);
    p.text(24, 56, playerArmy, kPlayer, 2);
    p.text(24, 78, enemyArmy, kEnemy, 2);

    // Axes and grid.
    for (double n = 0; n <= yMax + 1e-9; n += yStep) {
        const auto y = static_cast<int>(std::lround(Y(n)));
        p.fill(left, y, plotW, 1, kRule);
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(n));
        p.text(left - 10 - Picture::textWidth(buf, 2), y - 7, buf, kInk, 2);
    }
    for (double t = 0; t <= end + 1e-9; t += xStep) {
        const auto x = static_cast<int>(std::lround(X(t)));
        p.fill(x, top, 1, plotH, kRule);
        p.fill(x, top + plotH, 1, 6, kInk);
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(t));
        p.text(x - Picture::textWidth(buf, 2) / 2, top + plotH + 10, buf, kInk, 2);
    }
    p.textUp(24, top + plotH / 2 + Picture::textWidth("units alive", 2) / 2, "units alive", kInk, 2);
    p.text(left + plotW - Picture::textWidth("game time (s)", 2), top + plotH + 30, "game time (s)", kInk, 2);
    p.fill(left, top + plotH, plotW, 2, kInk);
    p.fill(left, top, 2, plotH, kInk);

    // The two step lines.
    for (int side : {0, 1}) {
        for (size_t i = 0; i < tl.series.size(); ++i) {
            // A count holds until the next point and then jumps, so each point gives a level
            // stretch and an upright one. The last point has no successor and is held until
            // tl.end.
            const double t0 = tl.series[i].t, t1 = i + 1 < tl.series.size() ? tl.series[i + 1].t : tl.end;
            const double n0 = tl.series[i].alive[side];
            p.line(X(t0), Y(n0), X(t1), Y(n0), sideColour(side), 3);
            if (i + 1 < tl.series.size()) p.line(X(t1), Y(n0), X(t1), Y(tl.series[i + 1].alive[side]), sideColour(side), 3);
        }
    }
    const int legendX = left + plotW - 260;
    p.fill(legendX, top + 12, 26, 4, kPlayer);
    p.text(legendX + 34, top + 8, "player", kPlayer, 2);
    p.fill(legendX + 130, top + 12, 26, 4, kEnemy);
    p.text(legendX + 164, top + 8, "enemy", kEnemy, 2);

    // Lanes of marks, coloured by the side concerned.
    for (int i = 0; i < nLanes; ++i) {
        const Lane& lane = lanes[i];
        const int y = laneTop + i * laneH;
        p.fill(left, y + laneH - 1, plotW, 1, kRule);
        std::string label = lane.label;
        if (lane.side >= 0) label += lane.side == 1 ? " (P)" : " (E)";
        p.text(left - 10 - Picture::textWidth(label, 2), y + 6, label, lane.side >= 0 ? sideColour(lane.side) : kInk, 2);
        for (const Timeline::Mark& m : tl.marks) {
            if (m.event != lane.event || (lane.side >= 0 && m.side != lane.side)) continue;
            const auto x = static_cast<int>(std::lround(X(m.t)));
            p.fill(x - 1, y + 4, 3, laneH - 8, sideColour(m.side));
        }
    }
    // The end of the battle across the chart.
    for (const Timeline::Mark& m : tl.marks) {
        if (m.event != "game_over") continue;
        const auto x = static_cast<int>(std::lround(X(m.t)));
        for (int y = top; y < laneTop + nLanes * laneH; y += 10) p.fill(x - 1, y, 2, 6, kInk);
        const std::string label = "game over: " + m.detail;
        const int w = Picture::textWidth(label, 2);
        // The label sits left of the line but stays inside the plot: with a width of 200, a line
        // at x = 1200 puts it at 992, while one at x = 250 would give 42 and is moved to 204.
        const int lx = std::clamp(x - w - 8, left + 4, width - right - w);
        // Blank paper goes under the label so that curves and grid do not run through the text.
        p.fill(lx - 4, top + 36, w + 8, 22, kPaper);
        p.text(lx, top + 40, label, kInk, 2);
    }
    p.text(24, height - 36,
           "Marks: deployments, lines run out, enemy alerts; freezes, conversions and heals by the unit's side.",
           kFaint, 2);
    p.save(path);
}

void writeJson(const std::filesystem::path& path, const Timeline& tl, const BattleResult& result) {
    json series = json::array();
    for (const auto& pt : tl.series) series.push_back({{"t", tidy(pt.t)}, {"player", pt.alive[1]}, {"enemy", pt.alive[0]}});
    json marks = json::array();
    for (const auto& m : tl.marks) {
        json j{{"t", tidy(m.t)}, {"event", m.event}};
        j["side"] = m.side < 0 ? json(nullptr) : json(sideName(m.side == 1));
        if (m.event == "spawn") j["kind"] = m.detail;
        // timelineOf stored the line number as text in `detail`; here it becomes a JSON number
        // again.
        if (m.event == "line_removed") j["line"] = std::stoi(m.detail);
        marks.push_back(j);
    }
    // Parsing the summary nests it as an object; adding the text directly would give one long
    // quoted string.
    json out{{"battle", json::parse(result.summary)}, {"series", series}, {"marks", marks}};
    if (auto failure = engine::replaceFileAtomically(path, out.dump() + '\n'))
        throw std::runtime_error("--timeline: " + failure->message);
}

}  // namespace

void writeTimeline(const std::filesystem::path& path, const std::vector<BattleEvent>& events, const BattleResult& result) {
    const Timeline tl = timelineOf(events);
    if (path.extension() == ".json") {
        writeJson(path, tl, result);
        return;
    }
    // writeJson puts "--timeline: " before its own write error, so only the chart is wrapped here;
    // wrapping both would give the prefix twice.
    try {
        drawChart(path, tl, result);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("--timeline: ") + e.what());
    }
}

}  // namespace game::sim
