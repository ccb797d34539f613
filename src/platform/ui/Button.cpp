#include "platform/ui/Button.h"

#include <cstdio>
#include <stdexcept>

namespace engine {

void Button::bind(Behaviour& target, std::string op) {
    if (!target.classInfo().findOp(op))
        throw std::invalid_argument("Button on \"" + gameObject().name() + "\": " + target.classInfo().name() +
                                    " has no operation named \"" + op + "\"");
    onClick.push_back(ButtonBinding{Ref<Behaviour>(&target), std::move(op)});
}

void Button::press() {
    if (!interactable || !isActiveAndEnabled()) return;
    if (takesClick && !takesClick()) return;
    // A binding may change this button's bindings (or close its popup); run a snapshot.
    std::vector<ButtonBinding> calls = onClick;
    std::function<void()> hook = onClickHook;
    const std::string where = gameObject().name();
    for (const ButtonBinding& b : calls) {
        Behaviour* target = b.target.get();
        if (!target) continue;  // its object has gone: nothing to tell
        if (!target->callOp(b.op))
            std::fprintf(stderr, "engine: Button on \"%s\": %s has no operation named \"%s\"\n",
                         where.c_str(), target->classInfo().name().c_str(), b.op.c_str());
    }
    if (hook) hook();
}

}  // namespace engine
