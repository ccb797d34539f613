#pragma once
// Records a battle's events and checks the battle contract on them: one game over at most, deaths
// only of units that came onto the field (deployed, or placed by the test) and each only once, and
// the end popup only after the game over, once. Battle fixtures check it when they end.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/BattleEvents.h"

namespace testctx {

class BattleRecorder {
public:
    using Kind = game::BattleEvent::Kind;

    std::vector<game::BattleEvent> events;

    /// Makes this recorder the world's battle event sink.
    void listen(engine::World& w) {
        w.service<game::BattleEvents>().setSink([this](const game::BattleEvent& e) { events.push_back(e); });
    }
    /// A unit the test put on the field itself (it has no spawn event).
    void placed(uint64_t unit) { placed_.insert(unit); }

    int count(Kind k) const {
        int n = 0;
        for (const auto& e : events) n += e.kind == k;
        return n;
    }
    void clear() { events.clear(); }

    /// What breaks the contract in the events so far; empty when nothing does.
    std::string contractBreaches() const {
        std::ostringstream out;
        std::set<uint64_t> onField = placed_, dead;
        int gameOvers = 0, popups = 0;
        for (const auto& e : events) {
            switch (e.kind) {
                case Kind::spawn: onField.insert(e.unit); break;
                case Kind::death:
                    if (!onField.count(e.unit)) out << "t=" << e.time << ": death of unit " << e.unit << " that never came on the field\n";
                    if (!dead.insert(e.unit).second) out << "t=" << e.time << ": unit " << e.unit << " died twice\n";
                    break;
                case Kind::game_over:
                    if (++gameOvers == 2) out << "t=" << e.time << ": a second game over\n";
                    break;
                case Kind::popup:
                    if (gameOvers == 0) out << "t=" << e.time << ": end popup before any game over\n";
                    if (++popups == 2) out << "t=" << e.time << ": a second end popup\n";
                    break;
                default: break;
            }
        }
        return out.str();
    }
    void expectContract() const {
        const std::string breaches = contractBreaches();
        EXPECT_TRUE(breaches.empty()) << "battle contract broken:\n" << breaches;
    }

private:
    std::set<uint64_t> placed_;
};

/// Checks the recorder's contract when it goes (a fixture member declared after the recorder).
struct ContractCheck {
    const BattleRecorder& recorder;
    ~ContractCheck() { recorder.expectContract(); }
};

}  // namespace testctx
