#pragma once
// The field lists of components. A class lists its fields once, in `fields(V& v)`:
//
//   v("lives", lives, Limit::positive(100000));  // a content value: a number and its allowed range
//   v("isEvil", isEvil, Content{});              // a content value with no range (flag, colour)
//   v("currentTarget", currentTarget);           // state or a reference: not content
//
// The same list drives cloning (references into a template are remapped), the content loader
// (every content value is read, checked against its limit) and the catalogue printer. A class
// that adds fields calls its base's list first.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace engine {

class GameObject;

/// Allowed values of a number field.
struct Limit {
    double min = 0;
    double max = 0;
    bool minExclusive = false;  ///< the value must be above `min` rather than at least `min`

    /// [lo, hi].
    static constexpr Limit closed(double lo, double hi) { return {lo, hi, false}; }
    /// (0, hi]: a positive value.
    static constexpr Limit positive(double hi) { return {0, hi, true}; }
    constexpr bool contains(double v) const { return (minExclusive ? v > min : v >= min) && v <= max; }
    /// "from 0 to 10" or "above 0 and at most 10".
    std::string describe() const;
};

/// Marks a content value that has no range (a flag, a colour).
struct Content {};

/// A field-list visitor reached through a virtual call (Component::visitFields). Override what
/// you need; the rest are ignored.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void number(std::string_view name, float& v, const Limit& limit) { (void)name, (void)v, (void)limit; }
    virtual void integer(std::string_view name, int32_t& v, const Limit& limit) { (void)name, (void)v, (void)limit; }
    virtual void flag(std::string_view name, bool& v) { (void)name, (void)v; }
    virtual void color(std::string_view name, Color& v) { (void)name, (void)v; }
    /// A reference to a scene object (a template, a child).
    virtual void object(std::string_view name, Ref<GameObject>& v) { (void)name, (void)v; }

    // The protocol of fields(V&).
    void operator()(std::string_view n, float& v, const Limit& l) { number(n, v, l); }
    void operator()(std::string_view n, int32_t& v, const Limit& l) { integer(n, v, l); }
    void operator()(std::string_view n, bool& v, Content) { flag(n, v); }
    void operator()(std::string_view n, Color& v, Content) { color(n, v); }
    void operator()(std::string_view n, Ref<GameObject>& v) { object(n, v); }
    template <class T>
    void operator()(std::string_view, T&) {}  // other state
};

}  // namespace engine
