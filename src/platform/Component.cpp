/*
 * Resolves operation and routine names to member functions, and forwards a behaviour's routines,
 * scheduled calls and enabled changes to its world. Each ClassInfo points at its base's, so a
 * lookup begins with the object's most derived class and climbs to Behaviour, whose base is null.
 * The world holds the running routines and pending calls; nothing about them is stored here.
 * Starting a routine dereferences the owner, so the behaviour must be attached first.
 */
#include "platform/Component.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace engine {

// "engine::Unit" becomes "Unit", but a name with '<' stays whole, because its last "::" may lie
// inside the template arguments.
std::string demangledName(const char* mangled) {
    int status = 0;
    char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Copied before the free below, since __cxa_demangle allocates its result; on failure that is
    // null and the mangled text is kept.
    std::string name = (status == 0 && out) ? out : mangled;
    std::free(out);
    // Drop namespaces: messages read better with the bare class name.
    if (auto pos = name.rfind("::"); pos != std::string::npos && name.find('<') == std::string::npos)
        name = name.substr(pos + 2);
    return name;
}

// The nearest class wins, so a derived registration hides a base one of the same name; within one
// class the first registered wins.
ClassInfo::OpFn ClassInfo::findOp(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->base_)
        for (auto& [n, fn] : c->ops_)
            if (n == name) return fn;
    return nullptr;
}

ClassInfo::RoutineFn ClassInfo::findRoutine(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->base_)
        for (auto& [n, fn] : c->routines_)
            if (n == name) return fn;
    return nullptr;
}

namespace {
// An unknown name is a mistake in the code or the content: an assertion in debug builds,
// a message on standard error otherwise.
void unknownName(const Behaviour& b, std::string_view what, std::string_view name) {
    // The precision arguments are needed because a string_view need not end in a null byte.
    std::fprintf(stderr, "engine: %s has no %.*s named \"%.*s\"\n", b.classInfo().name().c_str(),
                 static_cast<int>(what.size()), what.data(), static_cast<int>(name.size()), name.data());
    assert(false && "unknown operation or routine name");
}
}  // namespace

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already updated when the world hears of it; an unattached component just stores
    // it.
    if (owner_) owner_->world().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

const ClassInfo& Behaviour::staticClassInfo() {
    static const ClassInfo info("Behaviour", nullptr);
    return info;
}

RoutineId Behaviour::startRoutine(std::string_view name) {
    ClassInfo::RoutineFn fn = classInfo().findRoutine(name);
    if (!fn) {
        unknownName(*this, "routine", name);
        return {};
    }
    // Tested before the member is called, so an inactive object never creates the routine. The
    // enabled flag plays no part.
    if (!gameObject().activeInHierarchy()) return {};
    return world().routines().start(*this, (this->*fn)(), name);
}

RoutineId Behaviour::startRoutine(Routine r, std::string_view name) {
    if (!gameObject().activeInHierarchy()) return {};
    return world().routines().start(*this, std::move(r), name);
}

void Behaviour::stopRoutine(std::string_view name) { world().routines().stopAll(*this, name); }
void Behaviour::stopRoutine(RoutineId id) { world().routines().stop(id); }
void Behaviour::stopAllRoutines() { world().routines().stopAll(*this); }
bool Behaviour::isRoutineRunning(std::string_view name) const { return world().routines().hasNamed(*this, name); }

// Period 0 marks a single call, so invokeRepeating with period 0 makes this same request.
void Behaviour::invoke(std::string_view name, double delay) { world().scheduleCall(*this, name, delay, 0); }
void Behaviour::invokeRepeating(std::string_view name, double firstDelay, double period) {
    world().scheduleCall(*this, name, firstDelay, period);
}
void Behaviour::cancelInvoke() { world().cancelCalls(*this); }
void Behaviour::cancelInvoke(std::string_view name) {
    // An empty name cancels nothing; cancelling everything takes the overload without arguments.
    if (!name.empty()) world().cancelCalls(*this, name);
}
bool Behaviour::isInvoking(std::string_view name) const { return world().hasPendingCall(*this, name); }

bool Behaviour::callOp(std::string_view name) {
    ClassInfo::OpFn fn = classInfo().findOp(name);
    // Unlike startRoutine, an unknown name is reported only through the result, with no message or
    // assertion.
    if (!fn) return false;
    (this->*fn)();
    return true;
}

}  // namespace engine
