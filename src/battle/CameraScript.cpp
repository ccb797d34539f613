#include "battle/CameraScript.h"

#include <algorithm>
#include <cmath>

#include "platform/Rendering.h"
#include "platform/World.h"

namespace game {

using engine::GameObject;

float CameraScript::fitSize(float xs, float ys, float width, float height) {
    float a = width / height;
    float t = xs / ys;
    return a >= t ? ys * 0.5f : (t / a) * ys * 0.5f;
}

void CameraScript::start() {
    engine::Camera* cam = engine::Camera::main(world());
    if (!cam) cam = gameObject().getComponent<engine::Camera>();
    if (!cam) return;
    engine::Screen& screen = engine::Screen::of(world());
    const GameObject* player = world().findWithTag("PlayerBase");
    const GameObject* enemy = world().findWithTag("EnemyBase");
    // A field whose bases lie farther apart than the usual 30 (the field for huge battles) is
    // seen whole, both bases with the usual margin round them.
    if (player && enemy) ySize = std::max(ySize, std::abs(enemy->position().z - player->position().z) + 4.5f);
    cam->orthographicSize =
        fitSize(xSize, ySize, static_cast<float>(screen.width()), static_cast<float>(screen.height()));
    // The battlefields lie where their zones need them: look at the middle between the two bases.
    if (!player || !enemy) return;
    const engine::Vec3 mid = (player->position() + enemy->position()) * 0.5f;
    GameObject& eye = cam->gameObject();
    eye.setPosition({mid.x, eye.position().y, mid.z});
}

}  // namespace game
