/*
 * Puts a Limit's range into words.
 */
#include "platform/Fields.h"

#include <sstream>

namespace engine {

namespace {
std::string shortNumber(double v) {
    std::ostringstream out;
    // Default formatting keeps six significant digits: 100000 stays "100000", 2500000 becomes
    // "2.5e+06".
    out << v;
    return out.str();
}
}  // namespace

std::string Limit::describe() const {
    return (minExclusive ? "above " + shortNumber(min) + " and at most " : "from " + shortNumber(min) + " to ") +
           shortNumber(max);
}

}  // namespace engine
