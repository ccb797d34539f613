/*
 * Lays out UI elements, finds the one under a point and delivers presses and releases to it.
 * Layout passes a Frame down from the canvas, one childFrame per object, and both hit testing and
 * the rectangle queries use it, so what is reported is also what is hit. Pointer events wait in a
 * queue until the Input phase, except for click(), which delivers at once. A press stores its
 * handler in pressed_, and the release that follows goes to that object wherever the pointer is by
 * then.
 */
#include "platform/ui/UiService.h"

#include "platform/Rendering.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/PointerReceiver.h"
#include "platform/ui/UiElements.h"

namespace engine {

namespace {

// Maps an element's local coordinates (origin at its pivot) onto reference units, together with
// the element's rectangle in those local coordinates.
struct Frame {
    Vec2 origin{0, 0};
    Vec2 scale{1, 1};
    Rect local{};
};

// A negative scale swaps the corners, so minimum and maximum are sorted out here and the size
// never comes out negative.
Rect toReference(const Frame& f) {
    Vec2 a = f.origin + f.scale.scaled(f.local.min());
    Vec2 b = f.origin + f.scale.scaled(f.local.min() + f.local.size());
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

// An object without a RectTransform is laid out as its parent (a plain grouping object).
Frame childFrame(const Frame& parent, const GameObject& child) {
    const RectTransform* rt = child.getComponent<RectTransform>();
    if (!rt) return parent;
    Vec2 pivotPos = rt->pivotIn(parent.local);
    Vec2 size = rt->sizeIn(parent.local);
    // A negative size delta may exceed the anchors' span; the element then collapses to zero size
    // rather than turning inside out.
    size = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
    const Vec3& s = child.localScale();
    Frame f;
    // The pivot position is in the parent's local coordinates, so only the parent's scale applies
    // to it. The child's own scale enters on the next line and therefore acts about its pivot.
    f.origin = parent.origin + parent.scale.scaled(pivotPos);
    f.scale = parent.scale.scaled({s.x, s.y});
    // Local zero is the pivot: a 100 x 40 element with pivot (0.5, 0) spans x from -50 to 50 and y
    // from 0 to 40.
    f.local = {-size.x * rt->pivot.x, -size.y * rt->pivot.y, size.x, size.y};
    return f;
}

bool isRaycastTarget(const GameObject& g) {
    for (const Image* i : g.getComponents<Image>())
        if (i->enabled() && i->raycastTarget) return true;
    for (const Text* t : g.getComponents<Text>())
        if (t->enabled() && t->raycastTarget) return true;
    for (const Button* b : g.getComponents<Button>())
        if (b->enabled()) return true;
    return false;
}

bool hasEnabled(const std::vector<Button*>& v) {
    return std::any_of(v.begin(), v.end(), [](const Button* b) { return b->enabled(); });
}

// The object that handles a pointer event aimed at `g`: the nearest with a button or receiver.
GameObject* handlerFor(GameObject* g) {
    for (GameObject* p = g; p; p = p->parent()) {
        // Only enabled() counts here, so a button that is not interactable still ends the search
        // and deliverDown can swallow the event.
        if (hasEnabled(p->getComponents<Button>())) return p;
        for (const PointerReceiver* r : p->getComponents<PointerReceiver>())
            if (r->enabled()) return p;
    }
    return nullptr;
}

Button* enabledButton(const GameObject& g) {
    for (Button* b : g.getComponents<Button>())
        if (b->enabled()) return b;
    return nullptr;
}

template <class Call>
void tellReceivers(GameObject& g, Call call) {
    // References are collected before the first call, because a receiver may destroy another one;
    // its reference then yields null and it is skipped.
    std::vector<Ref<PointerReceiver>> receivers;
    for (PointerReceiver* r : g.getComponents<PointerReceiver>())
        if (r->isActiveAndEnabled()) receivers.emplace_back(r);
    for (auto& r : receivers)
        if (PointerReceiver* p = r.get()) call(*p);
}

// Searches the subtree depth first in reverse drawing order, so the first match is the topmost. An
// inactive object hides everything under it, but children are tried even when the point is outside
// their parent's rectangle.
GameObject* hitIn(GameObject& g, const Frame& f, Vec2 p, bool isCanvas) {
    if (!g.activeInHierarchy()) return nullptr;
    const auto& kids = g.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (GameObject* h = hitIn(**it, childFrame(f, **it), p, false)) return h;
    // A plain grouping object carries its parent's frame and must not catch the pointer over that
    // whole area.
    bool laidOut = isCanvas || g.getComponent<RectTransform>();
    return laidOut && isRaycastTarget(g) && toReference(f).contains(p) ? &g : nullptr;
}

bool hasCanvasAbove(const GameObject& g) {
    for (const GameObject* p = g.parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return true;
    return false;
}

}  // namespace

UiService::UiService(World& world) : world_(world) {
    if (const Screen* screen = world.findService<Screen>()) setScreenSize(screen->width(), screen->height());
}

void UiService::setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("UiService::setScreenSize: width and height must be positive, got " +
                                    std::to_string(width) + " x " + std::to_string(height));
    screenWidth_ = width;
    screenHeight_ = height;
}

// The smaller ratio wins: 1080 x 2400 gives min(1, 1.25) = 1 and a canvas of 1080 x 2400 units,
// while 1920 x 1920 also gives 1 and a canvas 1920 units wide.
float UiService::scaleFactor() const {
    return std::min(static_cast<float>(screenWidth_) / kReferenceWidth,
                    static_cast<float>(screenHeight_) / kReferenceHeight);
}

Rect UiService::canvasRect() const {
    float s = scaleFactor();
    return {0, 0, static_cast<float>(screenWidth_) / s, static_cast<float>(screenHeight_) / s};
}

Rect UiService::referenceRect(const RectTransform& rt) const {
    std::vector<const GameObject*> chain;  // the element first, its root last
    for (const GameObject* g = &rt.gameObject(); g; g = g->parent()) chain.push_back(g);
    size_t top = chain.size();  // one past the first object laid out below the canvas
    // Scans from the root down, so the outermost canvas is the one that counts and a nested one is
    // laid out as an element. Without any canvas the whole chain is laid out in the screen's
    // rectangle.
    for (size_t i = chain.size(); i-- > 0;) {
        if (chain[i]->getComponent<Canvas>()) {
            top = i;
            break;
        }
    }
    Frame f{{0, 0}, {1, 1}, canvasRect()};
    for (size_t i = top; i-- > 0;) f = childFrame(f, *chain[i]);
    return toReference(f);
}

Rect UiService::screenRect(const RectTransform& rt) const {
    Rect r = referenceRect(rt);
    float s = scaleFactor();
    // The top edge in y-up units becomes the minimum y in pixels: on a 540 x 960 screen (scale
    // 0.5) an element from y 0 to 200 starts at 960 - 100 = 860.
    return {r.x * s, static_cast<float>(screenHeight_) - r.yMax() * s, r.width * s, r.height * s};
}

Vec2 UiService::screenToReference(Vec2 pixel) const {
    float s = scaleFactor();
    return {pixel.x / s, (static_cast<float>(screenHeight_) - pixel.y) / s};
}

std::vector<GameObject*> UiService::rootCanvasesTopFirst() const {
    std::vector<GameObject*> roots;
    for (Canvas* c : world_.findAllOfType<Canvas>())
        if (c->enabled() && !hasCanvasAbove(c->gameObject())) roots.push_back(&c->gameObject());
    std::reverse(roots.begin(), roots.end());  // later in the hierarchy draws on top
    // The sort must be stable to keep the reversed hierarchy order among equal sort orders.
    std::stable_sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) {
        return a->getComponent<Canvas>()->sortOrder > b->getComponent<Canvas>()->sortOrder;
    });
    return roots;
}

GameObject* UiService::hitTest(float x, float y) const {
    Vec2 p = screenToReference({x, y});
    Frame canvasFrame{{0, 0}, {1, 1}, canvasRect()};
    for (GameObject* canvas : rootCanvasesTopFirst())
        if (GameObject* h = hitIn(*canvas, canvasFrame, p, true)) return h;
    return nullptr;
}

Canvas* UiService::topCanvas() const {
    for (GameObject* g : rootCanvasesTopFirst())
        if (Canvas* c = g->getComponent<Canvas>(); c->hostsPopups) return c;
    return nullptr;
}

void UiService::pointerDown(float x, float y) { queue_.push_back({true, {x, y}}); }
void UiService::pointerUp(float x, float y) { queue_.push_back({false, {x, y}}); }
void UiService::pointerCancel(float x, float y) { queue_.push_back({false, {x, y}, false}); }

void UiService::click(float x, float y) {
    deliverDown({x, y});
    deliverUp({x, y}, true);
}

void UiService::frame(FramePhase phase) {
    if (phase != FramePhase::Input) return;
    // The queue is emptied before delivery, so events queued by a handler wait for the next Input
    // phase instead of changing the list being walked.
    std::vector<PointerEvent> events = std::move(queue_);
    queue_.clear();
    for (const PointerEvent& e : events) e.down ? deliverDown(e.pixel) : deliverUp(e.pixel, e.mayClick);
}

void UiService::deliverDown(Vec2 pixel) {
    if (pressed_) deliverUp(pointer_, false);  // a second press without a release ends the first, unclicked
    pointer_ = pixel;
    GameObject* handler = handlerFor(hitTest(pixel.x, pixel.y));
    if (!handler) return;
    // pressed_ stays empty here, so the matching release does nothing either.
    if (Button* b = enabledButton(*handler); b && !b->interactable) return;
    pressed_ = handler->ref();
    tellReceivers(*handler, [](PointerReceiver& r) { r.onPointerDown(); });
}

void UiService::deliverUp(Vec2 pixel, bool mayClick) {
    pointer_ = pixel;
    GameObject* pressed = pressed_.get();
    // Cleared before any receiver runs, so pressedObject() already reports the pointer as up and a
    // nested press does not end this one again.
    pressed_ = ObjectRef{};
    if (!pressed) return;
    ObjectRef keep = pressed->ref();
    tellReceivers(*pressed, [](PointerReceiver& r) { r.onPointerUp(); });
    pressed = keep.get();  // a receiver may have destroyed it at once
    // The hit test runs after the receivers, so it sees any change they made to the layout.
    // Sliding off the element and releasing elsewhere gives no click.
    if (!mayClick || !pressed || handlerFor(hitTest(pixel.x, pixel.y)) != pressed) return;
    if (Button* b = enabledButton(*pressed)) b->press();
}

}  // namespace engine
