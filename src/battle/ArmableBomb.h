#pragma once
// What the air strike needs of its bomb: the one team root whose units the blast may hurt.

namespace engine {
class GameObject;
}

namespace game {

struct Doer;

class ArmableBomb {
public:
    virtual ~ArmableBomb() = default;
    /// Only units under `teamRoot` are hurt by this bomb.
    virtual void setTargetRoot(engine::GameObject* teamRoot) = 0;
    /// The unit that called it in, for the battle's statistics.
    virtual void setDoer(const Doer& by) { (void)by; }
};

}  // namespace game
