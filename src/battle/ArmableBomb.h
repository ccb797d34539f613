#pragma once
// What the air strike needs of its bomb: the one team root whose units the blast may hurt.

namespace engine {
class GameObject;
}

namespace game {

class ArmableBomb {
public:
    virtual ~ArmableBomb() = default;
    /// Only units under `teamRoot` are hurt by this bomb.
    virtual void setTargetRoot(engine::GameObject* teamRoot) = 0;
};

}  // namespace game
